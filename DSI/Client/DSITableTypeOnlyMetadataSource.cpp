/*
 * Serves a list of table types as rows with a single readable column. The cursor starts before the
 * first row, so Move must be called before GetMetadata gives a value, and closing it puts it back
 * there. A started flag and an index together tell the three states apart: before the rows, on a
 * row, and past the end.
 */
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"

#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSITableTypeOnlyMetadataSource::DSITableTypeOnlyMetadataSource(
    const DSIMetadataRestrictions& in_restrictions, const std::vector<Support::orlek_wstring>& in_tableTypes)
    : DSIMetadataSource(in_restrictions), m_tableTypes(in_tableTypes), m_isStarted(false), m_current(0)
{
}

DSITableTypeOnlyMetadataSource::~DSITableTypeOnlyMetadataSource() {}

void DSITableTypeOnlyMetadataSource::CloseCursor()
{
    // Clearing the flag makes the next Move land on the first row again, so the list can be read
    // repeatedly.
    m_isStarted = false;
    m_current = 0;
}

bool DSITableTypeOnlyMetadataSource::Move(DSIDirection in_direction, std::int64_t)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        ORLEK_THROW(DSIException(MSG_KEY("ResultSetTraverseDirNotSupported"),
                                 {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
    }
    // The first move lands on index 0 instead of stepping past it. With two types, successive
    // moves give index 0, 1 and then 2, where the result is false; the index then stays at 2. An
    // empty list returns false at once.
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_current = 0;
    }
    else if (m_current < m_tableTypes.size())
    {
        ++m_current;
    }
    return m_current < m_tableTypes.size();
}

bool DSITableTypeOnlyMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                                 std::int64_t in_offset, std::int64_t in_maxSize)
{
    if (DSI_TAG_TABLE_TYPE != in_tag)
    {
        ORLEK_THROW(BadColumnException(MSG_KEY("InvalidColumnNum"),
                                       {Support::NumberConverter::ConvertInt32ToWString(in_tag)}));
    }
    // Read only while on a row; off the rows the value is NULL.
    const Support::orlek_wstring* tableType =
        (m_isStarted && m_current < m_tableTypes.size()) ? &m_tableTypes[m_current] : nullptr;
    return DSITypeUtilities::OutputWVarCharStringData(tableType, io_data, in_offset, in_maxSize);
}

}  // namespace DSI
}  // namespace Orlek
