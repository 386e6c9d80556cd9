#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Orlek
{
namespace DSI
{

// An ordinary argument: a name taken literally and compared byte for byte
// (so case-sensitively, without trimming) with the row's value.
class OAMetadataFilter : public StringMetadataFilter
{
public:
    OAMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                     DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    DSIMetadataFilter* Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const override;
    void GetStringFilterValue(Support::orlek_wstring& out_value) const override;

private:
    Support::orlek_wstring m_filterValue;
    // The value in the cell's encoding, made once.
    std::vector<std::uint8_t> m_encodedValue;
};

}  // namespace DSI
}  // namespace Orlek
