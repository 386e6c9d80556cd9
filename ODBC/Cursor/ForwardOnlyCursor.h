// The forward-only cursor: row limits, truncation batches and the column-at-a-time path.
#pragma once

#include "ODBC/Cursor/Cursor.h"
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include <memory>
#include <vector>

namespace Orlek
{
namespace ODBC
{

class ForwardOnlyCursor : public Cursor
{
public:
    // Truncated cells wait in a batch of this many before their 01004 records are posted.
    static constexpr std::size_t TRUNCATION_BATCH = 100;

    ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr,
                      bool in_useBookmarks, bool in_restrictGetDataOrder);
    ~ForwardOnlyCursor() override;

    // The rows fetched so far; 24000 when the cursor is not on a rowset.
    std::uint64_t GetCurrentRow() override;

protected:
    std::int16_t DoFetchRowset(std::int16_t in_orientation, std::int64_t in_offset, std::uint64_t in_rowsetSize,
                               AppDescriptor& in_ard, std::uint16_t* out_rowStatusArray,
                               std::uint64_t* out_rowsFetched) override;
    void CheckForGetDataErrors(std::uint16_t in_column) override;
    void OnTruncation(std::uint64_t in_rowInRowset, std::uint16_t in_column) override;
    void FlushTruncationWarnings() override;

    // True when the rowset was fetched column by column; then io_status holds its return code.
    bool FetchBulk(AppDescriptor& in_ard, std::int64_t in_offset, std::uint64_t in_rowsetSize,
                   std::uint16_t* out_rowStatusArray, std::uint64_t* out_rowsFetched, std::int16_t& io_status);

private:
    // The column-at-a-time geometry of one bound column.
    struct BulkGeometry
    {
        void* m_target;
        std::int64_t m_targetLength;
        std::int64_t m_targetStride;
        std::int64_t* m_lengthPtr;
        std::int64_t* m_indicatorPtr;
        std::int64_t m_lengthStride;
    };

    // Caps the rowset at the row limit; false when the limit is already reached.
    bool ApplyRowLimit(std::uint64_t& io_rowsetSize);
    void SetBindOffsets(AppDescriptor& in_ard);
    std::int16_t FetchRowByRow(std::uint64_t in_rowsetSize, std::uint16_t* out_rowStatusArray,
                               std::uint64_t* out_rowsFetched);
    BulkGeometry GeometryOf(AppDescriptor& in_ard, std::uint16_t in_column);
    bool BuildBulkProcessors(AppDescriptor& in_ard);
    std::int16_t BulkStatuses(std::uint64_t in_fetched, std::uint64_t in_rowsetSize,
                              std::uint16_t* out_rowStatusArray);
    void AdvanceBulkRecords(std::uint64_t in_fetched);
    void CountRows(std::uint64_t in_rows);

    DiagManager::CellCoordinate m_truncatedCells[TRUNCATION_BATCH];
    std::uint64_t m_truncatedCellCount;
    std::vector<std::unique_ptr<SqlToCBulkConverterWrapper>> m_bulkProcessors;
    std::uint64_t m_rowCount;
    std::uint64_t m_maxRows;
    std::uint64_t m_lastRowsetSize;
    bool m_isBulkFetchEnabled;
    bool m_bindingsChanged;
    bool m_limitFromSemantics;
    // Bindings changed while a rowset went column by column: the row-by-row
    // converters still have to be built before the next row-by-row rowset.
    bool m_convertersPending;
    // The wrappers as the result takes them; kept so a rowset allocates nothing once warm.
    std::vector<DSI::IBulkProcessor*> m_processorList;
    std::vector<std::uint16_t> m_bulkStatuses;
    std::vector<DiagManager::CellCoordinate> m_bulkTruncations;
};

}  // namespace ODBC
}  // namespace Orlek
