/*
 * Tests catalog rows against a literal argument by comparing raw bytes. The constructor encodes
 * the argument once into the cell's encoding, so Filter needs no conversion for each row. The
 * original text is kept beside the bytes for cloning, logging and the restriction generator.
 */
#include "DSI/Client/OAMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/MetadataFilterLogging.h"
#include "Support/OrlekAbort.h"

#include <cstring>

namespace Orlek
{
namespace DSI
{

OAMetadataFilter::OAMetadataFilter(IConnection& in_connection, const Support::orlek_wstring& in_filterValue,
                                   DSIOutputMetadataColumnTag in_tag, bool in_isWide)
    : StringMetadataFilter(in_connection, in_tag, in_isWide), m_filterValue(in_filterValue)
{
    // A null argument is left unencoded; Filter returns before it would look at the bytes.
    if (!m_filterValue.IsNull())
    {
        ConvertToEncoding(m_filterValue, m_encoding, GetPlatformConverter(), m_encodedValue);
    }
}

DSIMetadataFilter* OAMetadataFilter::Clone() const
{
    // The copy encodes the text again from the original value.
    return new OAMetadataFilter(m_connection, m_filterValue, GetTag(), IsWide());
}

bool OAMetadataFilter::Filter() const
{
    if (m_filterValue.IsNull())
    {
        return true;
    }
    // With no cell data to compare, a real argument cannot match.
    if (nullptr == GetSqlData())
    {
        return false;
    }
    std::uint32_t length = 0;
    const void* bytes = GetCellBytes(length);
    // Comparing sizes first bounds the memcmp below and makes trailing spaces count: "AB" and "AB
    // " differ here.
    if (length != m_encodedValue.size())
    {
        return false;
    }
    // Two zero-length values are equal without calling memcmp, whose pointers must be valid even
    // for a length of zero.
    return (0 == length) || (0 == std::memcmp(bytes, m_encodedValue.data(), length));
}

void OAMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogMetadataFilter(in_log, "OAMetadataFilter", "Filter string (in UTF-8) is ",
                      [this]() { return FilterTextForLog(m_filterValue); });
}

void OAMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const
{
    ORLEK_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}

void OAMetadataFilter::GetStringFilterValue(Support::orlek_wstring& out_value) const
{
    out_value = m_filterValue;
}

}  // namespace DSI
}  // namespace Orlek
