// The interface of the column-at-a-time SQL-to-C converters.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

struct AbstractColumnSegment;
class IBulkConversionListener;

// Converts one column segment into the application's array: each row's C
// value at in_targetStride from the previous one, each row's length into its
// slot at in_slotStride. A null target asks for the lengths only and stays
// null for every row. Returns the rows converted; the listener's row number
// grows by one per row, so each post carries its own row.
class ISqlToCBulkConverter
{
public:
    virtual ~ISqlToCBulkConverter() {}

    virtual std::uint64_t Convert(const AbstractColumnSegment& in_segment, void* io_target,
                                  std::int64_t in_targetLength, std::int64_t in_targetStride,
                                  std::int64_t* io_slots, std::int64_t in_slotStride,
                                  IBulkConversionListener& io_listener) = 0;
};

}  // namespace Support
}  // namespace Orlek
