#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Orlek
{
namespace DSI
{

// An identifier argument (the statement's metadata-id attribute is on): the
// text between the first two identifier quotes, or else the right-trimmed
// argument, compared with the row's value without regard to case.
class IDMetadataFilter : public StringMetadataFilter
{
public:
    IDMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                     const Support::orlek_wstring& in_identifierQuoteChar, DSIOutputMetadataColumnTag in_tag,
                     bool in_isWide);

    DSIMetadataFilter* Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const override;
    void GetStringFilterValue(Support::orlek_wstring& out_value) const override;

private:
    struct AlreadyProcessed
    {
    };
    IDMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_identifier,
                     AlreadyProcessed, DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    static Support::orlek_wstring ProcessFilter(const Support::orlek_wstring& in_filterValue,
                                                const Support::orlek_wstring& in_identifierQuoteChar);

    Support::orlek_wstring m_identifier;
};

}  // namespace DSI
}  // namespace Orlek
