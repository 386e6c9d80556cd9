// Scripted rows of one column, handed over as either kind of column segment.
#pragma once

#include "Support/ColumnSegment.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Each row holds a value of the column's record size (zero-filled for NULL
// and failed rows) and its source length, which may be a sentinel.
class FakeBulkColumn
{
public:
    explicit FakeBulkColumn(std::size_t in_valueSize = 0) : m_valueSize(in_valueSize) {}

    template <typename T>
    FakeBulkColumn& Add(const T& in_value)
    {
        return AddBytes(&in_value, sizeof(in_value), static_cast<std::int64_t>(sizeof(in_value)));
    }
    FakeBulkColumn& AddBytes(const void* in_value, std::size_t in_size, std::int64_t in_length);
    FakeBulkColumn& AddNull() { return AddBytes(nullptr, 0, Support::BULK_LENGTH_NULL); }
    // in_which 0 to 2: the three retrieval-error sentinels.
    FakeBulkColumn& AddRetrievalError(int in_which = 0)
    {
        return AddBytes(nullptr, 0, Support::BULK_LENGTH_RETRIEVAL_ERROR + in_which);
    }

    std::uint64_t GetRowCount() const { return m_lengths.size(); }
    const std::string& GetValue(std::uint64_t in_row) const { return m_rows[in_row]; }
    std::int64_t GetLength(std::uint64_t in_row) const { return m_lengths[in_row]; }

    // Rows in_first to in_first + in_count - 1; the segment points into this column.
    Support::FixedRowSizeColumnSegment Fixed(std::uint64_t in_first, std::uint64_t in_count) const;
    Support::FixedRowSizeColumnSegment Fixed() const { return Fixed(0, GetRowCount()); }
    // The segments point into the column, valid until the next row or segment.
    Support::DataLengthColumnSegment DataLength(std::uint64_t in_first, std::uint64_t in_count) const;
    Support::DataLengthColumnSegment DataLength() const { return DataLength(0, GetRowCount()); }

private:
    // Lays the rows out at one stride, the largest value's size.
    void Pack() const;

    std::size_t m_valueSize;
    std::vector<std::string> m_rows;
    std::vector<std::int64_t> m_lengths;
    mutable std::string m_values;
    mutable std::vector<Support::DataLengthEntry> m_entries;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
