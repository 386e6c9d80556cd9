/*
 * Passes rows whose text equals an entry of a comma-separated list. The text is split, unquoted
 * and trimmed once, in the first constructor; Filter then compares the cell's text with the
 * entries. Clone uses the second constructor to hand over the finished list. An empty list alone
 * is ambiguous, so m_matchNothing tells a text that restricts nothing from one that no row can
 * match.
 */
#include "DSI/Client/VLMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/MetadataFilterLogging.h"
#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{
const Support::orlek_wstring& AllTableTypes()
{
    static const Support::orlek_wstring s_value("%");
    return s_value;
}

const Support::orlek_wstring& Comma()
{
    static const Support::orlek_wstring s_value(",");
    return s_value;
}

const Support::orlek_wstring& CommaWithSpace()
{
    static const Support::orlek_wstring s_value(", ");
    return s_value;
}

const Support::orlek_wstring& SingleQuote()
{
    static const Support::orlek_wstring s_value("'");
    return s_value;
}
}  // namespace

VLMetadataFilter::VLMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                                   const Support::orlek_wstring& in_identifierQuoteChar,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide),
      m_filterValue(in_filterValue),
      m_matchNothing(false)
{
    ParseFilter(in_identifierQuoteChar);
}

VLMetadataFilter::VLMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                                   const std::vector<Support::orlek_wstring>& in_values, bool in_matchNothing,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide),
      m_filterValue(in_filterValue),
      m_values(in_values),
      m_matchNothing(in_matchNothing)
{
}

bool VLMetadataFilter::TrimBlanksAndParseCommaSeparatedStringForTableType(
    const Support::orlek_wstring& in_text, std::vector<Support::orlek_wstring>& out_values)
{
    out_values.clear();
    // The list is empty here as it is for blank text, but the false result tells ParseFilter that
    // nothing is restricted.
    if (in_text.IsNull() || in_text == AllTableTypes())
    {
        return false;
    }
    Support::orlek_wstring text(in_text);
    text.Trim();
    if (text.IsEmpty())
    {
        return true;
    }
    // One trailing comma is dropped, so "TABLE,VIEW," is read as "TABLE,VIEW".
    if (text.Substr(text.GetLength() - 1) == Comma())
    {
        text = text.Substr(0, text.GetLength() - 1);
    }
    std::int32_t position = 0;
    // Tokenize moves position on, and -1 ends the loop. The entries may still carry quotes and
    // blanks, which ParseFilter removes.
    while (-1 != position)
    {
        out_values.push_back(text.Tokenize(position, Comma()));
    }
    return true;
}

bool VLMetadataFilter::StripQuotes(Support::orlek_wstring& io_value, const Support::orlek_wstring& in_quote)
{
    // For 'VIEW' first is 0 and second is 5, so Substr(1, 4) leaves VIEW. Text outside the pair is
    // dropped, and without two quotes the value stays as it was. The offsets count the quote as
    // one character.
    const std::int32_t first = io_value.Find(in_quote);
    if (-1 == first)
    {
        return false;
    }
    const std::int32_t second = io_value.Find(in_quote, first + 1);
    if (-1 == second || second <= first)
    {
        return false;
    }
    io_value = io_value.Substr(first + 1, second - first - 1);
    return true;
}

void VLMetadataFilter::ParseFilter(const Support::orlek_wstring& in_identifierQuoteChar)
{
    const bool isRestricted = TrimBlanksAndParseCommaSeparatedStringForTableType(m_filterValue, m_values);
    m_matchNothing = isRestricted && m_values.empty();
    if (m_matchNothing)
    {
        return;
    }
    const bool hasQuote = !in_identifierQuoteChar.IsNull() && !in_identifierQuoteChar.IsEmpty();
    for (Support::orlek_wstring& value : m_values)
    {
        if (value.IsNull())
        {
            ORLEK_THROW(DSIException(MSG_KEY("InvalidFilterVal")));
        }
        // Single quotes are tried only when there is no identifier quote or the value lacks a pair
        // of them, so at most one kind is removed.
        if (!(hasQuote && StripQuotes(value, in_identifierQuoteChar)))
        {
            StripQuotes(value, SingleQuote());
        }
        // Trimming comes after unquoting, so blanks inside the quotes go too: ' VIEW ' ends up as
        // VIEW.
        value.Trim();
    }
}

DSIMetadataFilter* VLMetadataFilter::Clone() const
{
    // Parsing m_filterValue again would need the identifier quote, which is not kept.
    return new VLMetadataFilter(m_connection, m_filterValue, m_values, m_matchNothing, GetTag(), IsWide());
}

bool VLMetadataFilter::Filter() const
{
    if (m_matchNothing)
    {
        return false;
    }
    // m_matchNothing was ruled out above, so an empty list here means no restriction.
    if (m_values.empty())
    {
        return true;
    }
    // Converted once for all entries. A NULL cell reads as empty text and so can equal only an
    // empty entry.
    const Support::orlek_wstring cellText = GetCellText();
    for (const Support::orlek_wstring& value : m_values)
    {
        if (value.IsEqual(cellText, false))
        {
            return true;
        }
    }
    return false;
}

void VLMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogMetadataFilter(in_log, "VLMetadataFilter", "Filter strings are (in UTF-8): ",
                      [this]()
                      {
                          // Logs the parsed entries, not the raw text that GetStringFilterValue
                          // returns.
                          return FilterTextForLog(Support::orlek_wstring::Join(
                              m_values.begin(), m_values.end(), CommaWithSpace()));
                      });
}

void VLMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const
{
    ORLEK_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}

void VLMetadataFilter::GetStringFilterValue(Support::orlek_wstring& out_value) const
{
    out_value = m_filterValue;
}

}  // namespace DSI
}  // namespace Orlek
