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
    virtual ~IBatchResult() {}

    virtual bool MoveNext() = 0;
    virtual bool GetCurrentRowCount(std::uint64_t& out_rowCount) const = 0;
    virtual const std::vector<Support::ErrorException>& GetCurrentErrors() const = 0;
};

}  // namespace DSI
}  // namespace Orlek
