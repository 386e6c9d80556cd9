/*
 * Supplies the common behaviour of a forward-only row set and hands the real work to virtual
 * hooks. Move checks the direction and then calls MoveToNextRow, CloseCursor calls DoCloseCursor,
 * and BulkFetch calls DoBulkFetch, which throws unless overridden. The only state kept here is a
 * flag per column telling whether its data is needed.
 */
#include "DSI/Client/DSISimpleResultSet.h"

#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSISimpleResultSet::DSISimpleResultSet() {}

std::uint64_t DSISimpleResultSet::BulkFetch(std::uint64_t in_rowsetSize,
                                            const std::vector<IBulkProcessor*>& in_processors)
{
    return DoBulkFetch(in_rowsetSize, in_processors);
}

std::uint64_t DSISimpleResultSet::DoBulkFetch(std::uint64_t, const std::vector<IBulkProcessor*>&)
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

void DSISimpleResultSet::CloseCursor()
{
    DoCloseCursor();
}

void DSISimpleResultSet::SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded)
{
    // The flags are sized on first use, not in the constructor, since the columns come from the
    // derived class through a virtual call. With four columns, a first call for column 2 creates
    // four zero flags and sets the third; a call for column 4 asks for the count again, still
    // finds four, and ends in the abort.
    if (in_column >= m_dataNeededColumns.size())
    {
        IColumns* columns = GetSelectColumns();
        m_dataNeededColumns.resize((nullptr == columns) ? 0 : columns->GetColumnCount(), 0);
        if (in_column >= m_dataNeededColumns.size())
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                          "m_dataNeededColumns.size() > in_column");
        }
    }
    m_dataNeededColumns[in_column] = in_dataNeeded ? 1 : 0;
}

bool DSISimpleResultSet::GetDataNeeded(std::uint16_t in_column)
{
    // A column that was never flagged, or lies beyond the flags, reads as not needed instead of
    // failing.
    return (in_column < m_dataNeededColumns.size()) && (0 != m_dataNeededColumns[in_column]);
}

void DSISimpleResultSet::MarkCell(std::uint16_t)
{
    ORLEK_THROW(DSIException(MSG_KEY("CellmarkingNotSupported")));
}

DSIResultType DSISimpleResultSet::GetResultType()
{
    return RESULT_SET;
}

bool DSISimpleResultSet::IsBulkFetchSupported(std::set<std::uint32_t>&)
{
    return false;
}

void DSISimpleResultSet::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        ORLEK_THROW(DSIException(
            MSG_KEY("CursorTypeNotSupported"),
            {Support::NumberConverter::ConvertInt32ToWString(static_cast<std::int32_t>(in_cursorType))}));
    }
}

// The rowset size is accepted and ignored, because Move advances one row at a time.
void DSISimpleResultSet::SetFetchRowsetSize(std::uint64_t) {}

bool DSISimpleResultSet::Move(DSIDirection in_direction, std::int64_t)
{
    if (DSI_DIR_NEXT != in_direction)
    {
        ORLEK_THROW(DSIException(
            MSG_KEY("ResultSetTraverseDirNotSupported"),
            {Support::NumberConverter::ConvertInt32ToWString(static_cast<std::int32_t>(in_direction))}));
    }
    // The offset is not looked at: each successful call means one step forward.
    return MoveToNextRow();
}

}  // namespace DSI
}  // namespace Orlek
