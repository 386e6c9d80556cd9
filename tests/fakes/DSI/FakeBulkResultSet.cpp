// The fake data source's result set that accepts column-at-a-time fetch.
#include "fakes/DSI/FakeBulkResultSet.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include "DSI/IBulkProcessor.h"
#include "Support/SqlData.h"
#include "Support/SupportExceptions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// The first column's row count stands for the whole set: the other columns are not compared with
// it, so a test gives them equal lengths. No columns means no rows.
std::uint64_t RowsOf(const std::vector<FakeBulkColumn>& in_columns)
{
    return in_columns.empty() ? 0 : in_columns.front().GetRowCount();
}

}  // namespace

FakeBulkResultSet::FakeBulkResultSet(const std::vector<FakeBulkColumn>& in_columns, bool in_acceptsBulkFetch)
    : m_columns(in_columns),
      m_selectColumns(static_cast<std::uint16_t>(in_columns.size())),
      m_rowCount(RowsOf(in_columns)),
      m_acceptsBulkFetch(in_acceptsBulkFetch),
      m_isDataLength(false),
      m_isBulkOnly(false),
      m_nextBatch(0),
      m_next(0)
{
}

bool FakeBulkResultSet::IsBulkFetchSupported(std::set<std::uint32_t>& io_columns)
{
    // Recorded before the answer, so a refused question is kept too. The set itself goes back to
    // the caller unchanged.
    m_questions.push_back(io_columns);
    return m_acceptsBulkFetch;
}

std::uint64_t FakeBulkResultSet::DoBulkFetch(std::uint64_t in_rowsetSize,
                                             const std::vector<IBulkProcessor*>& in_processors)
{
    m_requests.push_back(in_rowsetSize);
    // m_next never passes m_rowCount, so the subtraction cannot wrap. With 10 rows, 4 of them
    // served, a rowset of 5 and a scripted batch of 3, this gives min(5, 6) = 5 and the batch then
    // cuts it to 3.
    std::uint64_t rows = std::min(in_rowsetSize, m_rowCount - m_next);
    if (m_nextBatch < m_batches.size())
    {
        // A batch entry is used up even when the rowset or the rows left are smaller. A scripted 0
        // ends this call with 0 while rows still remain.
        rows = std::min(rows, m_batches[m_nextBatch++]);
    }
    if (0 == rows)
    {
        return 0;
    }
    for (IBulkProcessor* processor : in_processors)
    {
        const FakeBulkColumn& column = m_columns.at(processor->GetColumnIndex());
        if (m_isDataLength)
        {
            const Support::DataLengthColumnSegment segment = column.DataLength(m_next, rows);
            m_processed.push_back(processor->Process(segment));
        }
        else
        {
            const Support::FixedRowSizeColumnSegment segment = column.Fixed(m_next, rows);
            m_processed.push_back(processor->Process(segment));
        }
    }
    // Moved on only after the last processor, so that all columns of a batch start at the same
    // row.
    m_next += rows;
    return rows;
}

bool FakeBulkResultSet::MoveToNextRow()
{
    if (m_isBulkOnly)
    {
        throw std::runtime_error("this result hands its rows over column by column only");
    }
    if (m_next >= m_rowCount)
    {
        return false;
    }
    ++m_next;
    return true;
}

bool FakeBulkResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                     std::int64_t in_offset, std::int64_t in_maxSize)
{
    const FakeBulkColumn& column = m_columns.at(in_column);
    // Needs a successful MoveToNextRow first, which leaves m_next one past the current row; before
    // that there is no row to subtract to.
    const std::uint64_t row = m_next - 1;
    const std::int64_t length = column.GetLength(row);
    // The length also carries the cell's state: the error and NULL marks are both tested before
    // the value is read.
    if (Support::IsBulkRetrievalError(length))
    {
        throw Support::SupportException(Support::SupportError(Support::SI_ERR_DATA_CONV_ALG_ERROR));
    }
    io_data->SetNull(Support::BULK_LENGTH_NULL == length);
    if (io_data->IsNull())
    {
        return false;
    }
    return OutputFakeCell(column.GetValue(row), io_data, in_offset, in_maxSize, false);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
