#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Orlek
{
namespace DSI
{

class ILikeMatcher;

// A search pattern ("%", "_" and an escape text), matched against the row's
// value by the default collation's LIKE matcher.
class PVMetadataFilter : public StringMetadataFilter
{
public:
    PVMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                     const Support::orlek_wstring& in_escapeChar, DSIOutputMetadataColumnTag in_tag,
                     bool in_isWide);
    ~PVMetadataFilter() override;

    DSIMetadataFilter* Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const override;
    void GetStringFilterValue(Support::orlek_wstring& out_value) const override;

    // Whether the pattern holds "%", "_" or the escape text anywhere.
    virtual bool HasSearchPattern() const;

private:
    void CreateLikeMatcher();

    Support::orlek_wstring m_filterValue;
    Support::orlek_wstring m_escapeChar;
    Support::AutoPtr<ILikeMatcher> m_likeMatcher;
};

}  // namespace DSI
}  // namespace Orlek
