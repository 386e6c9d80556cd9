// Scripted rows of one column as column segments.
#include "fakes/DSI/FakeBulkColumn.h"

#include <algorithm>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Keeps each row's bytes unpadded beside its length, and lays the rows out at one stride only when
// a segment is asked for. The stride is the largest size so far, so a wider row moves the others
// in later segments. Segments point into buffers that the next call rebuilds, so each has to be
// used before another is made.
FakeBulkColumn& FakeBulkColumn::AddBytes(const void* in_value, std::size_t in_size, std::int64_t in_length)
{
    m_valueSize = std::max(m_valueSize, in_size);
    m_rows.push_back(0 == in_size ? std::string() : std::string(static_cast<const char*>(in_value), in_size));
    m_lengths.push_back(in_length);
    return *this;
}

void FakeBulkColumn::Pack() const
{
    m_values.clear();
    for (const std::string& row : m_rows)
    {
        m_values += row;
        // Cannot underflow, as AddBytes raised m_valueSize to at least each row's size; a NULL
        // row, kept empty, becomes all zeros.
        m_values.append(m_valueSize - row.size(), '\0');
    }
}

Support::FixedRowSizeColumnSegment FakeBulkColumn::Fixed(std::uint64_t in_first, std::uint64_t in_count) const
{
    Pack();
    Support::FixedRowSizeColumnSegment segment;
    segment.m_segmentType = Support::FIXED_ROW_SIZE_SEGMENT;
    segment.m_rowCount = in_count;
    // With a stride of 8, row 2 starts at byte 16.
    segment.m_data = m_values.data() + in_first * m_valueSize;
    segment.m_dataStride = static_cast<std::int64_t>(m_valueSize);
    segment.m_lengths = m_lengths.data() + in_first;
    segment.m_lengthStride = static_cast<std::int64_t>(sizeof(std::int64_t));
    return segment;
}

Support::DataLengthColumnSegment FakeBulkColumn::DataLength(std::uint64_t in_first,
                                                            std::uint64_t in_count) const
{
    Pack();
    m_entries.clear();
    for (std::uint64_t row = in_first; row < in_first + in_count; ++row)
    {
        m_entries.push_back(Support::DataLengthEntry{m_values.data() + row * m_valueSize, m_lengths[row]});
    }
    Support::DataLengthColumnSegment segment;
    segment.m_segmentType = Support::DATA_LENGTH_SEGMENT;
    segment.m_rowCount = in_count;
    // Taken after the loop, since push_back can move the entries.
    segment.m_entries = m_entries.data();
    return segment;
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
