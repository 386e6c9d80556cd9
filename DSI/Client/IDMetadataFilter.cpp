/*
 * Tests catalog rows against one identifier argument. The public constructor reduces the argument
 * once through ProcessFilter, and matching, logging and the restriction generator's view all work
 * from that stored text. Clone hands the reduced text to the private constructor, so the copy
 * skips the reduction.
 */
#include "DSI/Client/IDMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/MetadataFilterLogging.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

IDMetadataFilter::IDMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                                   const Support::orlek_wstring& in_identifierQuoteChar,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide),
      m_identifier(ProcessFilter(in_filterValue, in_identifierQuoteChar))
{
}

IDMetadataFilter::IDMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_identifier,
                                   AlreadyProcessed, DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_identifier(in_identifier)
{
}

Support::orlek_wstring IDMetadataFilter::ProcessFilter(const Support::orlek_wstring& in_filterValue,
                                                       const Support::orlek_wstring& in_identifierQuoteChar)
{
    // A null argument stays null rather than becoming empty, because Filter reads null as "no
    // restriction".
    if (in_filterValue.IsNull())
    {
        return Support::orlek_wstring();
    }
    if (!in_identifierQuoteChar.IsNull() && !in_identifierQuoteChar.IsEmpty())
    {
        const std::int32_t first = in_filterValue.Find(in_identifierQuoteChar);
        if (-1 != first)
        {
            // With the quote " the argument "My Tab"x gives first 0 and second 7, so Substr(1, 6)
            // yields My Tab. The offsets count the quote as one character. With fewer than two
            // quotes the trimming below applies instead.
            const std::int32_t second = in_filterValue.Find(in_identifierQuoteChar, first + 1);
            if (-1 != second && second > first)
            {
                return in_filterValue.Substr(first + 1, second - first - 1);
            }
        }
    }
    Support::orlek_wstring trimmed(in_filterValue);
    trimmed.RTrim();
    return trimmed;
}

DSIMetadataFilter* IDMetadataFilter::Clone() const
{
    // Reducing twice could change the text: a quoted "a " keeps its trailing space the first time,
    // but a second pass would trim it.
    return new IDMetadataFilter(m_connection, m_identifier, AlreadyProcessed(), GetTag(), IsWide());
}

bool IDMetadataFilter::Filter() const
{
    // Without an argument each row passes, whatever its cell holds.
    if (m_identifier.IsNull())
    {
        return true;
    }
    return m_identifier.IsEqual(GetCellText(), false);
}

void IDMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogMetadataFilter(in_log, "IDMetadataFilter", "Filter string (in UTF-8) is ",
                      [this]() { return FilterTextForLog(m_identifier); });
}

void IDMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const
{
    ORLEK_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}

void IDMetadataFilter::GetStringFilterValue(Support::orlek_wstring& out_value) const
{
    out_value = m_identifier;
}

}  // namespace DSI
}  // namespace Orlek
