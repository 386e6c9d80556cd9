// The forward-only cursor: row limits, truncation batches and the column-at-a-time path.
#include "ODBC/Cursor/ForwardOnlyCursor.h"

#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IColumn.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/DescriptorHeader.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <set>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Takes the caller's __LINE__ so that the abort names the broken check, not this helper. It
// doesn't return, so callers go on to use the pointer or index they tested without a way out of
// their own.
[[noreturn]] void Broken(int in_line, const char* in_condition)
{
    ::orlek_abort("ForwardOnlyCursor", "Cursor/ForwardOnlyCursor", in_line, "Assertion Failed: %s", in_condition);
}

// The row count pointer is optional for the application, so a null slot just drops the value.
void StoreIfGiven(std::uint64_t* io_slot, std::uint64_t in_value)
{
    if (nullptr != io_slot)
    {
        *io_slot = in_value;
    }
}

// Entries in_from to in_to - 1 of a status array, when one is given, are no rows.
void MarkNoRows(std::uint16_t* out_rowStatusArray, std::uint64_t in_from, std::uint64_t in_to)
{
    if (nullptr == out_rowStatusArray)
    {
        return;
    }
    // The range is zero-based and half open: with 10 rows asked for and 4 left under the limit,
    // entries 4 to 9 are marked. Equal bounds write nothing.
    for (std::uint64_t r = in_from; r < in_to; ++r)
    {
        out_rowStatusArray[r] = SQL_ROW_NOROW;
    }
}

DSI::ODBCSemantics* Semantics()
{
    Driver* driver = Driver::GetDriver();
    return (nullptr == driver) ? nullptr : driver->GetSemantics();
}

// Moves a pointer by bytes, whatever T is. A null pointer stays null: adding a bind offset to it
// would turn "no length buffer bound" into an address that gets written to.
template <typename T>
T* Offset(T* in_pointer, std::int64_t in_bytes)
{
    return (nullptr == in_pointer)
               ? nullptr
               : reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(in_pointer) + in_bytes);
}

}  // namespace

// Settles the row limit for the cursor's whole life. Zero means no limit on either side, and the
// smaller nonzero limit wins: a statement maximum of 100 and a semantics limit of 50 give 50. At
// equal values the statement's own maximum counts as the source, so OnRowLimitReached is not
// called for it.
ForwardOnlyCursor::ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr,
                                     bool in_useBookmarks, bool in_restrictGetDataOrder)
    : Cursor(in_statement, in_result, in_diagMgr, in_useBookmarks, in_restrictGetDataOrder),
      m_truncatedCells(),
      m_truncatedCellCount(0),
      m_rowCount(1),
      m_maxRows(0),
      m_lastRowsetSize(0),
      m_isBulkFetchEnabled(false),
      m_bindingsChanged(true),
      m_limitFromSemantics(false),
      m_convertersPending(false)
{
    m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
    DSI::IStatement& dsiStatement = in_statement.GetDSIStatement();
    const Support::AttributeValue maxRowsValue = dsiStatement.GetProperty(DSI::DSI_STMT_MAX_ROWS);
    const std::uint64_t maxRows = (nullptr == maxRowsValue) ? 0 : maxRowsValue->GetUIntNativeValue();
    DSI::ODBCSemantics* semantics = Semantics();
    const std::uint64_t limit = (nullptr == semantics) ? 0 : semantics->GetRowLimit(&dsiStatement);
    if ((0 != limit) && ((0 == maxRows) || (limit < maxRows)))
    {
        m_maxRows = limit;
        m_limitFromSemantics = true;
    }
    else
    {
        m_maxRows = maxRows;
    }
}

ForwardOnlyCursor::~ForwardOnlyCursor()
{
    m_bulkProcessors.clear();
}

// m_rowCount is the running total of the rowsets fetched, so after two full rowsets of 10 it is
// 20. A rowset cut short by the result's end leaves the cursor at AFTER_RESULT_SET, and this
// throws then too, although that rowset delivered rows.
std::uint64_t ForwardOnlyCursor::GetCurrentRow()
{
    if (IN_RESULT_SET != m_location)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidCursorPos")));
    }
    return m_rowCount;
}

void ForwardOnlyCursor::CheckForGetDataErrors(std::uint16_t in_column)
{
    // Must stay in step with m_refusesGetData, which FetchRowByRow sets by the same test: the flag
    // refuses the call cheaply, and this check then names the reason. The base class's checks
    // follow only when the rowset size is no obstacle.
    if (m_lastRowsetSize >= 2)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_POS, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidCursorPos"), 0, in_column));
    }
    Cursor::CheckForGetDataErrors(in_column);
}

void ForwardOnlyCursor::OnTruncation(std::uint64_t in_rowInRowset, std::uint16_t in_column)
{
    // A full batch is posted before the new cell is stored, which keeps the index below
    // TRUNCATION_BATCH however many cells one rowset truncates.
    if (TRUNCATION_BATCH == m_truncatedCellCount)
    {
        FlushTruncationWarnings();
    }
    m_truncatedCells[m_truncatedCellCount].m_row = static_cast<std::int64_t>(in_rowInRowset);
    m_truncatedCells[m_truncatedCellCount].m_column = in_column;
    ++m_truncatedCellCount;
}

void ForwardOnlyCursor::FlushTruncationWarnings()
{
    if (0 != m_truncatedCellCount)
    {
        m_diagMgr->PostTruncationWarnings(m_truncatedCells, m_truncatedCellCount);
    }
    // Resetting the count makes a second flush do nothing, so FetchRowByRow can flush at the
    // result's end and again after its loop without posting a warning twice.
    m_truncatedCellCount = 0;
}

// Cuts the rowset to what the limit still allows and returns false when nothing is left. With a
// limit of 10, 8 rows counted and a rowset of 5, 13 exceeds 10 and the size becomes 2; the next
// call finds 10 >= 10, closes the cursor and returns false.
bool ForwardOnlyCursor::ApplyRowLimit(std::uint64_t& io_rowsetSize)
{
    if (0 == m_maxRows)
    {
        return true;
    }
    if (IN_RESULT_SET == m_location)
    {
        if (m_rowCount >= m_maxRows)
        {
            m_location = AFTER_RESULT_SET;
            // Only a limit that came from the semantics is reported back to it. The location set
            // just above makes later fetches return before they get here, so the call is made once
            // per cursor.
            if (m_limitFromSemantics)
            {
                Semantics()->OnRowLimitReached(&m_statement.GetDSIStatement());
            }
            return false;
        }
        if (m_rowCount + io_rowsetSize > m_maxRows)
        {
            io_rowsetSize = m_maxRows - m_rowCount;
        }
    }
    else if ((BEFORE_RESULT_SET == m_location) && (io_rowsetSize > m_maxRows))
    {
        // Before the first fetch m_rowCount still holds its initial 1, which is no row count, so
        // the size is compared with the limit alone.
        io_rowsetSize = m_maxRows;
    }
    return true;
}

// Runs on every fetch, because the application may change the value behind the offset pointer
// between fetches without binding again. It also sets records back to the rowset's start after the
// previous fetch moved them on.
void ForwardOnlyCursor::SetBindOffsets(AppDescriptor& in_ard)
{
    const DescriptorHeader& header = in_ard.GetHeader();
    const std::int64_t* offsetPtr = static_cast<const std::int64_t*>(header.GetBindOffsetPtr());
    const std::int64_t offset = (nullptr == offsetPtr) ? 0 : *offsetPtr;
    // GeometryOf reads this value back for the bulk converters, so both fetch paths write at the
    // same offset.
    in_ard.SetBindOffsetInEffect(offset);
    const std::uint64_t bindType = header.GetBindType();
    for (std::uint16_t c = 1; c <= m_highestBoundRecord; ++c)
    {
        const RecordCache& entry = m_recordCaches[c];
        AppDescriptorRecord* record = entry.m_record;
        if (nullptr == record)
        {
            continue;
        }
        record->SetRowOffset(offset);
        record->GetData()->SetOffset(offset);
        // In row-wise binding the bind type is itself the size of the application's row structure,
        // so data and lengths step by the same amount: with 24, the third row lies 48 bytes in.
        // Column-wise, lengths are 8 bytes apart and data by the column's own size.
        if (SQL_BIND_BY_COLUMN != bindType)
        {
            record->SetLengthStep(static_cast<std::int64_t>(bindType));
            record->SetDataStep(static_cast<std::int64_t>(bindType));
        }
        else
        {
            record->SetLengthStep(static_cast<std::int64_t>(sizeof(std::int64_t)));
            record->SetDataStep(entry.ColumnWiseStep());
        }
    }
}

void ForwardOnlyCursor::CountRows(std::uint64_t in_rows)
{
    // The first rowset replaces the initial 1 instead of adding to it. A location of
    // AFTER_RESULT_SET is left alone, so counting a short rowset doesn't reopen the cursor.
    if (BEFORE_RESULT_SET == m_location)
    {
        m_rowCount = in_rows;
        m_location = IN_RESULT_SET;
    }
    else
    {
        m_rowCount += in_rows;
    }
}

std::int16_t ForwardOnlyCursor::DoFetchRowset(std::int16_t in_orientation, std::int64_t in_offset,
                                              std::uint64_t in_rowsetSize, AppDescriptor& in_ard,
                                              std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched)
{
    if (SQL_FETCH_NEXT != in_orientation)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FETCH_TYPE_OUT_OF_RANGE, Support::ODBC_ERROR,
                                            MSG_KEY("FetchTypeNotSupported")));
    }
    if (AFTER_RESULT_SET == m_location)
    {
        StoreIfGiven(out_rowsFetched, 0);
        return SQL_NO_DATA;
    }
    // Comes before SetBindOffsets and FetchBulk, which both work from the record caches this
    // brings up to date. The two flags are only raised here, so a change seen by a fetch that then
    // delivers nothing is still acted on later.
    if (CheckBoundColumns(in_ard))
    {
        m_bindingsChanged = true;
        m_convertersPending = true;
    }
    std::uint64_t rowsetSize = in_rowsetSize;
    if (!ApplyRowLimit(rowsetSize))
    {
        StoreIfGiven(out_rowsFetched, 0);
        return SQL_NO_DATA;
    }
    // The result hears of the size only when it changes. A bulk fetch leaves m_lastRowsetSize at
    // 0, so the fetch after one announces its size again.
    if (rowsetSize != m_lastRowsetSize)
    {
        m_result->SetFetchRowsetSize(rowsetSize);
    }
    SetBindOffsets(in_ard);
    std::int16_t status = SQL_SUCCESS;
    // False means that no row has been taken from the result yet, so the row path can start from
    // the same position. True means the fetch is finished, also when it ended in SQL_NO_DATA.
    if (!FetchBulk(in_ard, in_offset, rowsetSize, out_rowStatusArray, out_rowsFetched, status))
    {
        // Only the row path uses these converters. While bulk fetches serve the rowsets the work
        // stays pending, and it is done once if a later fetch falls back to single rows.
        if (m_convertersPending)
        {
            CreateConverters();
            m_convertersPending = false;
        }
        status = FetchRowByRow(rowsetSize, out_rowStatusArray, out_rowsFetched);
    }
    // The rows the limit cut off the application's rowset are past the result's end.
    MarkNoRows(out_rowStatusArray, rowsetSize, in_rowsetSize);
    return status;
}

std::int16_t ForwardOnlyCursor::FetchRowByRow(std::uint64_t in_rowsetSize, std::uint16_t* out_rowStatusArray,
                                              std::uint64_t* out_rowsFetched)
{
    // Drops cells left behind when an exception ended an earlier rowset before its flush; they
    // would otherwise be posted with this rowset's warnings.
    m_truncatedCellCount = 0;
    std::uint64_t errors = 0;
    std::uint64_t noRows = 0;
    bool anyWarning = false;
    for (std::uint64_t i = 1; i <= in_rowsetSize; ++i)
    {
        if (AFTER_RESULT_SET == m_location)
        {
            Broken(__LINE__, "AFTER_RESULT_SET != m_location");
        }
        if (!m_result->Move(DSI::DSI_DIR_NEXT, 0))
        {
            m_location = AFTER_RESULT_SET;
            FlushTruncationWarnings();
            // An end at the first row means an empty rowset and SQL_NO_DATA. An end further on
            // still delivers the rows before it, and the rest are counted in noRows.
            if (1 == i)
            {
                StoreIfGiven(out_rowsFetched, 0);
                return SQL_NO_DATA;
            }
            for (std::uint64_t j = i; j <= in_rowsetSize; ++j)
            {
                if (nullptr != out_rowStatusArray)
                {
                    out_rowStatusArray[j - 1] = SQL_ROW_NOROW;
                }
                ++noRows;
            }
            break;
        }
        const std::uint16_t status = FetchRow(i);
        if (SQL_ROW_SUCCESS_WITH_INFO == status)
        {
            anyWarning = true;
        }
        else if (SQL_ROW_ERROR == status)
        {
            ++errors;
        }
        else if (SQL_ROW_SUCCESS != status)
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidRowStatus")));
        }
        if (nullptr != out_rowStatusArray)
        {
            out_rowStatusArray[i - 1] = status;
        }
    }
    FlushTruncationWarnings();
    StoreIfGiven(out_rowsFetched, in_rowsetSize - noRows);
    // The row limit counts every rowset at the size it was fetched with, also
    // when the application changes the rowset size between fetches.
    CountRows(in_rowsetSize);
    m_lastRowsetSize = in_rowsetSize;
    m_refusesGetData = (m_lastRowsetSize >= 2);
    if (errors > 0)
    {
        // Rows past the end don't count as successes: in a rowset of 5 with 3 rows, all failed, 3
        // + 2 equals 5 and the result is SQL_ERROR. One good row among them makes it
        // SQL_SUCCESS_WITH_INFO.
        return (errors + noRows == in_rowsetSize) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
    }
    return anyWarning ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Works out where one bound column's values, lengths and indicators go for the current offset. The
// column must be bound with a data buffer, or the process aborts. The strides follow the same rule
// as in SetBindOffsets, and the two must agree for AdvanceBulkRecords to move the records
// correctly.
ForwardOnlyCursor::BulkGeometry ForwardOnlyCursor::GeometryOf(AppDescriptor& in_ard, std::uint16_t in_column)
{
    const RecordCache& entry = m_recordCaches[in_column];
    if (nullptr == entry.m_cData)
    {
        Broken(__LINE__, "cData");
    }
    const std::int64_t offset = in_ard.GetBindOffsetInEffect();
    if (nullptr == entry.m_cData->GetBuffer())
    {
        Broken(__LINE__, "NULL != dataPtr");
    }
    const std::uint64_t bindType = in_ard.GetHeader().GetBindType();
    BulkGeometry geometry;
    geometry.m_target = entry.m_cData->GetBuffer() + offset;
    geometry.m_targetLength = entry.m_cData->GetMetadata()->GetBufferLength();
    geometry.m_lengthPtr = Offset(entry.m_record->GetOctetLengthPtr(), offset);
    geometry.m_indicatorPtr = Offset(entry.m_record->GetIndicatorPtr(), offset);
    const bool rowWise = (SQL_BIND_BY_COLUMN != bindType);
    geometry.m_targetStride = rowWise ? static_cast<std::int64_t>(bindType) : entry.ColumnWiseStep();
    geometry.m_lengthStride =
        rowWise ? static_cast<std::int64_t>(bindType) : static_cast<std::int64_t>(sizeof(std::int64_t));
    return geometry;
}

bool ForwardOnlyCursor::BuildBulkProcessors(AppDescriptor& in_ard)
{
    m_bulkProcessors.clear();
    try
    {
        DSI::IColumns* columns = m_result->GetSelectColumns();
        for (std::uint16_t c = 1; c <= m_columnCount; ++c)
        {
            // Unbound columns get no converter, so a wrapper's position in the list is not its
            // column number; use GetColumnIndex for that.
            if (nullptr == m_recordCaches[c].m_cData)
            {
                continue;
            }
            const BulkGeometry g = GeometryOf(in_ard, c);
            // Result columns count from 0 while the record caches count from 1, hence c - 1 here
            // and the + 1 wherever a wrapper leads back to its cache entry.
            m_bulkProcessors.emplace_back(new SqlToCBulkConverterWrapper(
                static_cast<std::uint16_t>(c - 1), *columns->GetColumn(static_cast<std::uint16_t>(c - 1))->GetMetadata(),
                *m_recordCaches[c].m_cData->GetMetadata(), g.m_target, g.m_targetLength, g.m_targetStride,
                g.m_lengthPtr, g.m_indicatorPtr, g.m_lengthStride, *m_diagMgr, *m_typeConversionInfo,
                *m_connection->GetSqlToCBulkConverterFactory()));
        }
    }
    catch (Support::ErrorException&)
    {
        // A column that can't be converted in bulk doesn't fail the fetch: the error is logged,
        // the half-built list is dropped and the caller reads row by row. m_bindingsChanged stays
        // true, so the next rowset of two or more rows tries again.
        m_isBulkFetchEnabled = false;
        m_bindingsChanged = true;
        m_bulkProcessors.clear();
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), "Orlek::ODBC", "ForwardOnlyCursor",
                                                     "FetchBulk");
        return false;
    }
    m_bindingsChanged = false;
    return true;
}

// Moves the records past the rows just written, as the bulk converters work from raw pointers and
// not through the records. For 100 rows with a length step of 8, the row offset grows by 800
// bytes.
void ForwardOnlyCursor::AdvanceBulkRecords(std::uint64_t in_fetched)
{
    const std::int64_t rows = static_cast<std::int64_t>(in_fetched);
    for (const std::unique_ptr<SqlToCBulkConverterWrapper>& wrapper : m_bulkProcessors)
    {
        RecordCache& entry = m_recordCaches[wrapper->GetColumnIndex() + 1u];
        entry.m_record->SetRowOffset(entry.m_record->GetRowOffset() + rows * entry.m_record->GetLengthStep());
        entry.m_cData->SetOffset(entry.m_cData->GetOffset() + rows * entry.m_record->GetDataStep());
    }
}

std::int16_t ForwardOnlyCursor::BulkStatuses(std::uint64_t in_fetched, std::uint64_t in_rowsetSize,
                                             std::uint16_t* out_rowStatusArray)
{
    std::uint16_t* statuses = out_rowStatusArray;
    // Statuses are needed to count failed rows even when the application wants none, so a scratch
    // array stands in. It only grows, to be reused by later fetches.
    if (nullptr == statuses)
    {
        if (m_bulkStatuses.size() < in_fetched)
        {
            m_bulkStatuses.resize(in_fetched);
        }
        statuses = m_bulkStatuses.data();
    }
    for (std::uint64_t r = 0; r < in_fetched; ++r)
    {
        statuses[r] = SQL_ROW_SUCCESS;
    }
    std::uint64_t errors = 0;
    bool anyWarning = false;
    m_bulkTruncations.clear();
    for (const std::unique_ptr<SqlToCBulkConverterWrapper>& wrapper : m_bulkProcessors)
    {
        SqlToCBulkConverterWrapper::DiagnosticListener& listener = wrapper->GetListener();
        for (std::uint64_t row : listener.GetErrorRows())
        {
            if (row < 1)
            {
                Broken(__LINE__, "*errorIter >= 1");
            }
            // Listener rows count from 1. Testing for SQL_ROW_SUCCESS counts a row once even if
            // several columns report it, which the comparison of errors with in_fetched below
            // relies on.
            if ((row <= in_fetched) && (SQL_ROW_SUCCESS == statuses[row - 1]))
            {
                statuses[row - 1] = SQL_ROW_ERROR;
                ++errors;
            }
        }
        for (std::uint64_t row : listener.GetWarningRows())
        {
            if (row < 1)
            {
                Broken(__LINE__, "*warningIter >= 1");
            }
            if ((row <= in_fetched) && (SQL_ROW_SUCCESS == statuses[row - 1]))
            {
                statuses[row - 1] = SQL_ROW_SUCCESS_WITH_INFO;
                anyWarning = true;
            }
        }
        listener.DrainCachedWarnings(m_bulkTruncations);
    }
    if (!m_bulkTruncations.empty())
    {
        m_diagMgr->PostTruncationWarnings(m_bulkTruncations.data(), m_bulkTruncations.size());
    }
    MarkNoRows(out_rowStatusArray, in_fetched, in_rowsetSize);
    // in_fetched is not 0 here, since FetchBulk returns earlier for an empty fetch; with 0 this
    // would be true and report an error where there is simply no data.
    if (errors == in_fetched)
    {
        return SQL_ERROR;
    }
    return ((errors > 0) || anyWarning) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

bool ForwardOnlyCursor::FetchBulk(AppDescriptor& in_ard, std::int64_t, std::uint64_t in_rowsetSize,
                                  std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched,
                                  std::int16_t& io_status)
{
    // Bulk fetching needs at least two rows. Raising m_bindingsChanged makes the next larger
    // rowset ask the result again and build new converters, instead of reusing those left from
    // before.
    if (m_isBulkFetchEnabled && (in_rowsetSize <= 1))
    {
        m_isBulkFetchEnabled = false;
        m_bindingsChanged = true;
        return false;
    }
    if (!m_isBulkFetchEnabled && ((in_rowsetSize < 2) || !m_bindingsChanged))
    {
        return false;
    }
    if (m_bindingsChanged)
    {
        std::set<std::uint32_t> columns;
        for (std::uint16_t c = 1; c <= m_columnCount; ++c)
        {
            if (nullptr != m_recordCaches[c].m_cData)
            {
                columns.insert(static_cast<std::uint32_t>(c - 1));
            }
        }
        // The result decides for the whole set of bound columns, so one column it can't fetch in
        // bulk sends them all down the row path. With no column bound there is nothing to convert,
        // and it isn't asked.
        m_isBulkFetchEnabled = !columns.empty() && m_result->IsBulkFetchSupported(columns);
        if (!m_isBulkFetchEnabled)
        {
            m_bindingsChanged = true;
            return false;
        }
        if (!BuildBulkProcessors(in_ard))
        {
            return false;
        }
    }
    else
    {
        // With unchanged bindings the converters are kept, but the bind offset may have moved, so
        // each one gets its addresses and strides anew.
        for (const std::unique_ptr<SqlToCBulkConverterWrapper>& wrapper : m_bulkProcessors)
        {
            const BulkGeometry g = GeometryOf(in_ard, static_cast<std::uint16_t>(wrapper->GetColumnIndex() + 1));
            wrapper->Reset(g.m_target, g.m_targetLength, g.m_targetStride, g.m_lengthPtr, g.m_indicatorPtr,
                           g.m_lengthStride);
        }
    }

    // The list holds plain pointers, while m_bulkProcessors keeps ownership. It is refilled on
    // every fetch because a rebuild destroys the wrappers it pointed to.
    m_processorList.clear();
    for (const std::unique_ptr<SqlToCBulkConverterWrapper>& wrapper : m_bulkProcessors)
    {
        m_processorList.push_back(wrapper.get());
    }
    std::uint64_t fetched = 0;
    for (;;)
    {
        // The result may deliver fewer rows than asked for, so the rest is requested until the
        // rowset is full or nothing comes: for 100 rows, 60 and then 40. A short answer alone is
        // not taken as the end.
        const std::uint64_t got = m_result->BulkFetch(in_rowsetSize - fetched, m_processorList);
        fetched += got;
        if ((0 == got) || (fetched >= in_rowsetSize))
        {
            break;
        }
    }
    if (fetched > in_rowsetSize)
    {
        Broken(__LINE__, "numberFetchedRows <= in_rowsetSize");
    }
    AdvanceBulkRecords(fetched);
    StoreIfGiven(out_rowsFetched, fetched);
    // Must come before the location is set to AFTER_RESULT_SET below, because on the first fetch
    // CountRows sets IN_RESULT_SET and would undo it.
    CountRows(fetched);
    m_lastRowsetSize = 0;
    m_refusesGetData = false;
    if (0 == fetched)
    {
        m_location = AFTER_RESULT_SET;
        io_status = SQL_NO_DATA;
        MarkNoRows(out_rowStatusArray, 0, in_rowsetSize);
        return true;
    }
    // The loop ends short of the rowset only after a call that returned 0, so the end is already
    // known and the next fetch returns SQL_NO_DATA without asking the result.
    if (fetched < in_rowsetSize)
    {
        m_location = AFTER_RESULT_SET;
    }
    io_status = BulkStatuses(fetched, in_rowsetSize, out_rowStatusArray);
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
