// Column segments: where a data source hands over the values and source lengths of many rows of one column.
#pragma once

#include <cstdint>
#include <limits>

namespace Orlek
{
namespace Support
{

// The kind of a segment. Kinds from CUSTOM_SEGMENT_MIN up are a data source's
// own; 0 and the values between the known kinds and the custom range name none.
enum ColumnSegmentType : std::uint32_t
{
    FIXED_ROW_SIZE_SEGMENT = 1,
    DATA_LENGTH_SEGMENT = 2,
    CUSTOM_SEGMENT_MIN = 0x8000
};

// Source lengths that are not lengths. Every other negative value is run
// through the rule like a length.
const std::int64_t BULK_LENGTH_NULL = std::numeric_limits<std::int64_t>::min();
// Three values, treated alike: the data source failed to retrieve the row.
const std::int64_t BULK_LENGTH_RETRIEVAL_ERROR = BULK_LENGTH_NULL + 1;
const std::int64_t BULK_LENGTH_RETRIEVAL_ERROR_LAST = BULK_LENGTH_NULL + 3;

inline bool IsBulkRetrievalError(std::int64_t in_length)
{
    return in_length >= BULK_LENGTH_RETRIEVAL_ERROR && in_length <= BULK_LENGTH_RETRIEVAL_ERROR_LAST;
}

// The head of every segment. Segments are plain records that the data source
// builds and owns; converters only read them. Strides are in bytes and may be
// any value, negative included.
struct AbstractColumnSegment
{
    std::uint32_t m_segmentType;
    std::uint64_t m_rowCount;
};

// Values and lengths each at their own stride.
struct FixedRowSizeColumnSegment : AbstractColumnSegment
{
    const void* m_data;
    std::int64_t m_dataStride;
    const std::int64_t* m_lengths;
    std::int64_t m_lengthStride;
};

struct DataLengthEntry
{
    const void* m_data;
    std::int64_t m_length;
};

// One entry per row, one after the other.
struct DataLengthColumnSegment : AbstractColumnSegment
{
    const DataLengthEntry* m_entries;
};

}  // namespace Support
}  // namespace Orlek
