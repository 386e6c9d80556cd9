#pragma once

#include "DSI/Client/StringMetadataFilter.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

// A comma-separated list of values (the table types of SQLTables). A row
// passes when its value equals any entry without regard to case; a null text
// or "%" passes every row, an empty or blank text none.
class VLMetadataFilter : public StringMetadataFilter
{
public:
    VLMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                     const Support::orlek_wstring& in_identifierQuoteChar, DSIOutputMetadataColumnTag in_tag,
                     bool in_isWide);

    // From an already parsed list; nothing is parsed again.
    VLMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                     const std::vector<Support::orlek_wstring>& in_values, bool in_matchNothing,
                     DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    DSIMetadataFilter* Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const override;
    // The unparsed text.
    void GetStringFilterValue(Support::orlek_wstring& out_value) const override;

    const std::vector<Support::orlek_wstring>& GetFilterValues() const { return m_values; }

private:
    void ParseFilter(const Support::orlek_wstring& in_identifierQuoteChar);

    // False when the text means all table types.
    static bool TrimBlanksAndParseCommaSeparatedStringForTableType(
        const Support::orlek_wstring& in_text, std::vector<Support::orlek_wstring>& out_values);

    static bool StripQuotes(Support::orlek_wstring& io_value, const Support::orlek_wstring& in_quote);

    Support::orlek_wstring m_filterValue;
    std::vector<Support::orlek_wstring> m_values;
    bool m_matchNothing;
};

}  // namespace DSI
}  // namespace Orlek
