/*
 * Matches a row's text against a LIKE pattern. The constructor converts pattern and escape text to
 * the encoding of the base class's cell and has the default collation build a matcher from them;
 * Filter then only hands the cell's bytes to that matcher. A null pattern gives no matcher, and
 * such a filter passes every row. Pattern and escape text do not change after construction, so the
 * matcher is built once.
 */
#include "DSI/Client/PVMetadataFilter.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/ICollation.h"
#include "DSI/Client/MetadataFilterLogging.h"
#include "Support/OrlekAbort.h"
#include "Support/SharedPtr.h"

namespace Orlek
{
namespace DSI
{

namespace
{
const Support::orlek_wstring& Underscore()
{
    static const Support::orlek_wstring s_value("_");
    return s_value;
}

const Support::orlek_wstring& Percent()
{
    static const Support::orlek_wstring s_value("%");
    return s_value;
}
}  // namespace

PVMetadataFilter::PVMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                                   const Support::orlek_wstring& in_escapeChar,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide),
      m_filterValue(in_filterValue),
      m_escapeChar(in_escapeChar)
{
    // The base constructor has already set m_encoding, which the conversion needs.
    CreateLikeMatcher();
    if (m_filterValue.IsNull() != m_likeMatcher.IsNull())
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                    "m_filterValue.IsNull() == m_likeMatcher.IsNull()");
    }
}

PVMetadataFilter::~PVMetadataFilter() {}

void PVMetadataFilter::CreateLikeMatcher()
{
    if (m_filterValue.IsNull())
    {
        return;
    }
    Support::IWStringConverter* converter = GetPlatformConverter();
    std::vector<std::uint8_t> pattern;
    ConvertToEncoding(m_filterValue, m_encoding, converter, pattern);
    std::vector<std::uint8_t> escape;
    // A null or empty escape text means no escape: the byte list stays empty and the length passed
    // is 0.
    if (!m_escapeChar.IsNull() && !m_escapeChar.IsEmpty())
    {
        ConvertToEncoding(m_escapeChar, m_encoding, converter, escape);
    }
    static const std::uint8_t s_noBytes = 0;
    Support::SharedPtr<ICollation> collation = DSIColumnMetadata::GetDefaultCollation();
    ORLEK_ASSERT(!collation.IsNull());
    // An empty vector's data() may be null, so a static byte takes its place and the matcher gets
    // a valid pointer with length 0.
    m_likeMatcher.Attach(collation->CreateLikeMatcher(
        pattern.empty() ? &s_noBytes : pattern.data(), static_cast<std::uint32_t>(pattern.size()),
        escape.empty() ? &s_noBytes : escape.data(), static_cast<std::uint32_t>(escape.size()), m_encoding));
}

DSIMetadataFilter* PVMetadataFilter::Clone() const
{
    // The copy builds its own matcher and cell from the same arguments; the caller owns it.
    return new PVMetadataFilter(m_connection, m_filterValue, m_escapeChar, GetTag(), IsWide());
}

bool PVMetadataFilter::Filter() const
{
    if (m_likeMatcher.IsNull())
    {
        return true;
    }
    // A NULL cell arrives as zero bytes, so the matcher judges it as empty text.
    std::uint32_t length = 0;
    const void* bytes = GetCellBytes(length);
    return m_likeMatcher->Match(bytes, length);
}

bool PVMetadataFilter::HasSearchPattern() const
{
    if (m_filterValue.IsNull())
    {
        return false;
    }
    // The escape text counts wherever it stands: with escape "!", both "A!_B" and "A!B" give true,
    // while "AB" gives false.
    if (-1 != m_filterValue.Find(Underscore()) || -1 != m_filterValue.Find(Percent()))
    {
        return true;
    }
    return !m_escapeChar.IsNull() && !m_escapeChar.IsEmpty() && -1 != m_filterValue.Find(m_escapeChar);
}

void PVMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogMetadataFilter(in_log, "PVMetadataFilter", "Filter string (in UTF-8) is ",
                      [this]() { return FilterTextForLog(m_filterValue); });
}

void PVMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const
{
    ORLEK_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}

void PVMetadataFilter::GetStringFilterValue(Support::orlek_wstring& out_value) const
{
    out_value = m_filterValue;
}

}  // namespace DSI
}  // namespace Orlek
