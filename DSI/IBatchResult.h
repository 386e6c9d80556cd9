#pragma once

#include "Support/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The outcome of running several query texts in one call.
class IBatchResult
{
public:
    // What the entry that MoveNext moved to holds.
    enum MoveResult : std::int32_t
    {
        MOVED_TO_ROW_COUNT = 0,
        MOVED_TO_ERRORS = 1,
        NO_MORE_ENTRIES = 2
    };

    virtual ~IBatchResult() {}

    virtual MoveResult MoveNext() = 0;

    // True with the count for a known row count, false for an unknown one.
    virtual bool GetCurrentRowCount(std::uint64_t& out_rowCount) const = 0;

    // The errors of an entry that holds errors; an empty list for any other entry.
    virtual const std::vector<Support::ErrorException>& GetCurrentErrors() const = 0;
};

}  // namespace DSI
}  // namespace Orlek
