// A result set with described columns whose cells are scripted bytes, NULL or failing, handed over whole or in chunks.
#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlData;
}  // namespace Support

namespace DSI
{
namespace Fake
{

// One cell: its bytes in the column's own encoding (a fixed-width value's
// bytes for numbers), or NULL.
struct FakeCell
{
    FakeCell() : m_isNull(true) {}
    FakeCell(const std::string& in_bytes) : m_bytes(in_bytes), m_isNull(false) {}
    FakeCell(const char* in_bytes) : m_bytes(in_bytes), m_isNull(false) {}
    template <typename T>
    static FakeCell Of(const T& in_value)
    {
        return FakeCell(std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value)));
    }

    std::string m_bytes;
    bool m_isNull;
};

// A cell's bytes into a value cell as the fake results hand them over:
// binary (or, when chunked, character) bytes from the asked offset, at most
// the asked size; character bytes whole; fixed-width bytes copied into the
// value cell's own buffer. True when the value goes on beyond the chunk.
bool OutputFakeCell(const std::string& in_bytes, Support::SqlData* io_data, std::int64_t in_offset,
                    std::int64_t in_maxSize, bool in_isChunked);

// Binary cells come from the asked offset, at most the asked size; character
// cells come whole unless chunked; fixed-width cells are copied into the
// value cell's own buffer. Every call the cursor makes is counted.
class FakeTypedResultSet : public DSISimpleResultSet
{
public:
    FakeTypedResultSet(std::unique_ptr<DSIResultSetColumns> in_columns,
                       const std::vector<std::vector<FakeCell>>& in_rows);

    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;
    bool HasRowCount() override { return true; }
    std::uint64_t GetRowCount() override { return m_rows.size(); }
    using DSISimpleResultSet::GetRowCount;
    IColumns* GetSelectColumns() override { return m_columns.get(); }
    void SetFetchRowsetSize(std::uint64_t in_rowsetSize) override { m_rowsetSizes.push_back(in_rowsetSize); }
    bool IsBulkFetchSupported(std::set<std::uint32_t>& io_columns) override;

    // Character cells of this column (from 0) honour the asked size too.
    void SetChunked(std::uint16_t in_column) { m_chunked.insert(in_column); }
    // Each move to a row reports the step point "Moved_FakeRow" to a test host, inside the fetch's call.
    void SetStepped() { m_isStepped = true; }
    // Retrieving this cell (row from 0, column from 0) throws an error.
    void FailCell(std::uint64_t in_row, std::uint16_t in_column) { m_failing.insert({in_row, in_column}); }

    std::uint64_t GetMoves() const { return m_moves; }
    std::uint64_t GetRetrievals() const { return m_retrievals; }
    bool IsClosed() const { return m_isClosed; }
    const std::vector<std::uint64_t>& GetRowsetSizes() const { return m_rowsetSizes; }
    std::uint64_t GetBulkQuestions() const { return m_bulkQuestions; }

protected:
    void DoCloseCursor() override { m_isClosed = true; }
    bool MoveToNextRow() override;

private:
    std::unique_ptr<DSIResultSetColumns> m_columns;
    std::vector<std::vector<FakeCell>> m_rows;
    std::int64_t m_current;
    std::set<std::uint16_t> m_chunked;
    std::set<std::pair<std::uint64_t, std::uint16_t>> m_failing;
    std::uint64_t m_moves;
    std::uint64_t m_retrievals;
    std::uint64_t m_bulkQuestions;
    bool m_isClosed;
    bool m_isStepped = false;
    std::vector<std::uint64_t> m_rowsetSizes;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
