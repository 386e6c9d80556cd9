/*
 * Implements results that carry no rows, in two layers. The base class answers the type and
 * capability queries and throws for fetching, cursor and cell operations, while the simple class
 * adds a stored count and a flag telling whether that count is known. Constructor and setters keep
 * the two together, and the getters rely on the flag alone.
 */
#include "DSI/Client/DSIRowCountResult.h"

#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <limits>

namespace Orlek
{
namespace DSI
{

namespace
{

// Being noreturn lets the bool methods below end with this call and still need no return
// statement.
[[noreturn]] void ThrowNotOnRowCount()
{
    ORLEK_THROW(DSIException(MSG_KEY("CannotPerformCursorOrDataRetrievalOperationOnRowCountResult")));
}

// The largest 64-bit value stands for an unknown count; a count of 0 is therefore a known one.
const std::uint64_t UNKNOWN_ROW_COUNT = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::uint64_t DSIRowCountResult::BulkFetch(std::uint64_t, const std::vector<IBulkProcessor*>&)
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

void DSIRowCountResult::CloseCursor()
{
    ThrowNotOnRowCount();
}

void DSIRowCountResult::SetDataNeeded(std::uint16_t, bool)
{
    ThrowNotOnRowCount();
}

bool DSIRowCountResult::GetDataNeeded(std::uint16_t)
{
    ThrowNotOnRowCount();
}

bool DSIRowCountResult::RetrieveData(std::uint16_t, Support::SqlData*, std::int64_t, std::int64_t)
{
    ThrowNotOnRowCount();
}

void DSIRowCountResult::MarkCell(std::uint16_t)
{
    ORLEK_THROW(DSIException(MSG_KEY("CellmarkingNotSupported")));
}

DSIResultType DSIRowCountResult::GetResultType()
{
    return ROW_COUNT;
}

IColumns* DSIRowCountResult::GetSelectColumns()
{
    // There are no columns to describe, so callers must check for null before using the list.
    return nullptr;
}

bool DSIRowCountResult::IsBulkFetchSupported(std::set<std::uint32_t>&)
{
    return false;
}

void DSIRowCountResult::SetCursorType(DSICursorType)
{
    ThrowNotOnRowCount();
}

void DSIRowCountResult::SetFetchRowsetSize(std::uint64_t)
{
    ThrowNotOnRowCount();
}

bool DSIRowCountResult::Move(DSIDirection, std::int64_t)
{
    ThrowNotOnRowCount();
}

DSISimpleRowCountResult::DSISimpleRowCountResult(std::uint64_t in_rowCount)
    : m_rowCount(in_rowCount), m_hasRowCount(UNKNOWN_ROW_COUNT != in_rowCount)
{
}

bool DSISimpleRowCountResult::HasRowCount()
{
    return m_hasRowCount;
}

bool DSISimpleRowCountResult::GetRowCount(std::uint64_t& out_rowCount)
{
    // When the count is unknown the output argument is left untouched, so it must not be read
    // after a false return.
    if (!m_hasRowCount)
    {
        return false;
    }
    out_rowCount = m_rowCount;
    return true;
}

void DSISimpleRowCountResult::SetRowCount(std::uint64_t in_rowCount)
{
    // Passing the all-bits-set value here turns a known count back into an unknown one.
    SetRowCount(in_rowCount, UNKNOWN_ROW_COUNT != in_rowCount);
}

void DSISimpleRowCountResult::SetRowCount(std::uint64_t in_rowCount, bool in_hasRowCount)
{
    // The flag is taken as given, not derived from the value, so a caller can mark any number as
    // known or unknown.
    m_rowCount = in_rowCount;
    m_hasRowCount = in_hasRowCount;
}

}  // namespace DSI
}  // namespace Orlek
