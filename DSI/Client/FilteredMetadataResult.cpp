/*
 * Presents a metadata source as a result set, dropping rows that fail its filters. Move pulls rows
 * from the source until one passes, and RetrieveData then reads that row, mapping each column
 * position to a source tag, a derived value or a custom column. The object owns the output
 * columns, filters and custom columns, and releases them through one routine used by both the
 * destructor and a failed constructor.
 */
#include "DSI/Client/FilteredMetadataResult.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/SqlData.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{
[[noreturn]] void ThrowInvalidColumnNumber(std::uint16_t in_column)
{
    ORLEK_THROW(BadColumnException(MSG_KEY("InvalidColumnNum"),
                                   {Support::NumberConverter::ConvertUInt16ToWString(in_column)}));
}
}  // namespace

FilteredMetadataResult::FilteredMetadataResult(DSIMetadataSource* in_source,
                                               std::vector<DSIOutputMetadataColumn*>& io_columns,
                                               std::vector<DSIMetadataFilter*>& io_filters,
                                               Support::ILogger* /*in_log*/, bool in_filterRows)
    : m_columns(nullptr), m_filterRows(in_filterRows)
{
    // This check comes before anything is taken over, so after this exception the columns and
    // filters still belong to the caller.
    if (nullptr == in_source)
    {
        ORLEK_THROW(DSIException(MSG_KEY("MetadataSourceNotFound")));
    }
    m_rawData.Attach(in_source);
    try
    {
        if (m_filterRows)
        {
            // The source sees the filters while they are still in the caller's vector; if this
            // call throws, the caller keeps both the filters and the output columns.
            m_rawData->PassdownFilters(io_filters);
        }
        // Swapping cannot fail partway, so ownership moves in one step and the caller's vectors
        // end up empty. From here on, any exception makes this object delete the columns and
        // filters.
        m_outputColumns.swap(io_columns);
        m_filters.swap(io_filters);
        io_columns.clear();
        io_filters.clear();
        m_rawData->GetCustomColumns(m_customColumns);
        m_columns = new DSIMetadataColumns(m_outputColumns, m_customColumns);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to be done here.
        DeleteOwned();
        throw;
    }
}

FilteredMetadataResult::~FilteredMetadataResult()
{
    DeleteOwned();
}

void FilteredMetadataResult::DeleteOwned()
{
    // The column list goes first because it was built from the output and custom columns deleted
    // below. Pointers are nulled and vectors cleared so that a second call finds nothing to
    // delete.
    delete m_columns;
    m_columns = nullptr;
    for (DSIMetadataFilter* filter : m_filters)
    {
        delete filter;
    }
    m_filters.clear();
    for (DSIOutputMetadataColumn* column : m_outputColumns)
    {
        delete column;
    }
    m_outputColumns.clear();
    m_rawData.Attach(nullptr);
    for (DSICustomMetadataColumn* column : m_customColumns)
    {
        delete column;
    }
    m_customColumns.clear();
}

bool FilteredMetadataResult::PassesFilters()
{
    for (DSIMetadataFilter* filter : m_filters)
    {
        Support::SqlData* cell = filter->GetSqlData();
        if (nullptr != cell)
        {
            // Sources only mark NULL values; a value left NULL by an earlier
            // row must not hide this row's value.
            cell->SetNull(false);
        }
        // Each filter has its own cell, which is filled from the source's current row under the
        // filter's tag before the filter judges it.
        m_rawData->GetMetadata(filter->GetTag(), cell, 0, RETRIEVE_ALL_DATA);
        if (!filter->Filter())
        {
            // Filters combine as a logical AND: the first one to refuse ends the check, and with
            // no filters every row passes.
            return false;
        }
    }
    return true;
}

bool FilteredMetadataResult::Move(DSIDirection in_direction, std::int64_t in_offset)
{
    bool hasRow = m_rawData->Move(in_direction, in_offset);
    if (!m_filterRows)
    {
        return hasRow;
    }
    // Rejected rows are skipped by repeating the same move, so one call may advance the source
    // several times. If rows 1 and 2 fail and row 3 passes, the caller sees a single move onto row
    // 3.
    while (hasRow)
    {
        if (PassesFilters())
        {
            return true;
        }
        hasRow = m_rawData->Move(in_direction, in_offset);
    }
    return false;
}

bool FilteredMetadataResult::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                          std::int64_t in_offset, std::int64_t in_maxSize)
{
    if (in_column < m_outputColumns.size())
    {
        const DSIOutputMetadataColumn* column = m_outputColumns[in_column];
        if (DSI_NOT_DERIVED == column->m_derivedColumnId)
        {
            if (nullptr != io_data)
            {
                // Clears a NULL mark left in the caller's buffer by an earlier row, for the same
                // reason as in PassesFilters.
                io_data->SetNull(false);
            }
            return m_rawData->GetMetadata(column->m_tag, io_data, in_offset, in_maxSize);
        }
        return GetDerivedMetadata(column->m_derivedColumnId, io_data, in_offset, in_maxSize);
    }
    // Custom columns are numbered after the output columns: with 18 output columns, position 19
    // gives custom index 1. The subtraction cannot wrap, since smaller positions have returned
    // above.
    const std::size_t customIndex = in_column - m_outputColumns.size();
    if (customIndex < m_customColumns.size())
    {
        return m_rawData->GetCustomMetadata(m_customColumns[customIndex]->GetCustomMetadataColumnTag(),
                                            io_data, in_offset, in_maxSize);
    }
    ThrowInvalidColumnNumber(in_column);
}

bool FilteredMetadataResult::GetDerivedMetadata(DSIDerivedMetadataColumnID in_derivedColumnId,
                                                Support::SqlData* io_data, std::int64_t, std::int64_t)
{
    // NULL is the only derived value handled here; any other derived id throws.
    if (DSI_DERIVED_NULL != in_derivedColumnId)
    {
        ORLEK_THROW(DSIException(MSG_KEY("InvalidDerivedColumnID")));
    }
    if (nullptr != io_data)
    {
        io_data->SetNull(true);
    }
    return false;
}

void FilteredMetadataResult::CloseCursor()
{
    m_rawData->CloseCursor();
}

bool FilteredMetadataResult::GetRowCount(std::uint64_t& out_rowCount)
{
    // The source's count would include rows that the filters drop, so no count is given while
    // filtering is active. Without filters, or with filtering turned off, the source's count
    // stands.
    if (m_filterRows && !m_filters.empty())
    {
        return false;
    }
    const std::int64_t count = m_rawData->GetRowCount();
    out_rowCount = static_cast<std::uint64_t>(count);
    // A count of -1 from the source means unknown. The output has been written by then, so callers
    // must go by the return value.
    return -1 != count;
}

bool FilteredMetadataResult::HasRowCount()
{
    std::uint64_t scratch = 0;
    return GetRowCount(scratch);
}

IColumns* FilteredMetadataResult::GetSelectColumns()
{
    return m_columns;
}

DSIResultType FilteredMetadataResult::GetResultType()
{
    return RESULT_SET;
}

void FilteredMetadataResult::SetCursorType(DSICursorType in_cursorType)
{
    if (DSI_FORWARD_ONLY != in_cursorType)
    {
        ORLEK_THROW(DSIException(MSG_KEY("CursorTypeNotSupported"),
                                 {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)}));
    }
}

void FilteredMetadataResult::SetFetchRowsetSize(std::uint64_t) {}

void FilteredMetadataResult::SetDataNeeded(std::uint16_t in_column, bool in_dataNeeded)
{
    if (in_column >= m_dataNeeded.size())
    {
        // The flags grow to fit the position, with zeros filling the gap: setting column 5 first
        // creates six flags. The position is not compared with the actual number of columns.
        m_dataNeeded.resize(static_cast<std::size_t>(in_column) + 1, 0);
    }
    m_dataNeeded[in_column] = in_dataNeeded ? 1 : 0;
}

bool FilteredMetadataResult::GetDataNeeded(std::uint16_t in_column)
{
    return in_column < m_dataNeeded.size() && 0 != m_dataNeeded[in_column];
}

void FilteredMetadataResult::MarkCell(std::uint16_t)
{
    ORLEK_THROW(DSIException(MSG_KEY("CellmarkingNotSupported")));
}

bool FilteredMetadataResult::IsBulkFetchSupported(std::set<std::uint32_t>&)
{
    return false;
}

std::uint64_t FilteredMetadataResult::BulkFetch(std::uint64_t, const std::vector<IBulkProcessor*>&)
{
    ORLEK_THROW(DSIException(MSG_KEY("FuncNotSupported")));
}

}  // namespace DSI
}  // namespace Orlek
