// A result set that hands its rows over in column segments when the cursor asks for a bulk fetch.
#pragma once

#include "fakes/DSI/FakeBulkColumn.h"
#include "fakes/DSI/FakeDataSource.h"

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// The columns' rows are served in order. Each BulkFetch answers with the next
// scripted batch size (cut to the rowset and to the rows left; no batch left:
// every row left), handing each processor its own column's rows as one
// segment of the kind chosen. Row by row, a value is copied whole into the
// cell; a NULL row sets its null flag.
class FakeBulkResultSet : public DSISimpleResultSet
{
public:
    FakeBulkResultSet(const std::vector<FakeBulkColumn>& in_columns, bool in_acceptsBulkFetch);

    void SetBatches(const std::vector<std::uint64_t>& in_batches) { m_batches = in_batches; }
    void SetDataLengthSegments(bool in_isDataLength) { m_isDataLength = in_isDataLength; }
    // Moving row by row then throws, so that a fetch shows which path it took.
    void SetBulkOnly(bool in_isBulkOnly) { m_isBulkOnly = in_isBulkOnly; }

    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;
    bool HasRowCount() override { return true; }
    std::uint64_t GetRowCount() override { return m_rowCount; }
    using DSISimpleResultSet::GetRowCount;
    IColumns* GetSelectColumns() override
    {
        return (nullptr != m_describedColumns) ? static_cast<IColumns*>(m_describedColumns.get()) : &m_selectColumns;
    }
    // Columns with metadata, for a cursor that describes its result.
    void SetDescribedColumns(std::unique_ptr<DSIResultSetColumns> in_columns)
    {
        m_describedColumns = std::move(in_columns);
    }

    // What the cursor asked: the column sets, one per question.
    const std::vector<std::set<std::uint32_t>>& GetBulkQuestions() const { return m_questions; }
    // The rows each BulkFetch call asked for.
    const std::vector<std::uint64_t>& GetBulkRequests() const { return m_requests; }
    // What each Process call returned, in call order.
    const std::vector<std::uint64_t>& GetProcessedRows() const { return m_processed; }

protected:
    void DoCloseCursor() override {}
    std::uint64_t DoBulkFetch(std::uint64_t in_rowsetSize,
                              const std::vector<IBulkProcessor*>& in_processors) override;
    bool MoveToNextRow() override;

private:
    std::vector<FakeBulkColumn> m_columns;
    FakeColumns m_selectColumns;
    std::unique_ptr<DSIResultSetColumns> m_describedColumns;
    std::uint64_t m_rowCount;
    bool m_acceptsBulkFetch;
    bool m_isDataLength;
    bool m_isBulkOnly;
    std::vector<std::uint64_t> m_batches;
    std::size_t m_nextBatch;
    // The next row to hand over; row by row, the current row is the one before it.
    std::uint64_t m_next;
    std::vector<std::set<std::uint32_t>> m_questions;
    std::vector<std::uint64_t> m_requests;
    std::vector<std::uint64_t> m_processed;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
