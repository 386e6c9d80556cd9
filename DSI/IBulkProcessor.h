// The consumers of column segments and of parameter columns in column-at-a-time fetch and execution.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
struct AbstractColumnSegment;
}  // namespace Support

namespace DSI
{

// Consumes one column segment during a column-at-a-time fetch.
class IBulkProcessor
{
public:
    virtual ~IBulkProcessor() {}

    virtual std::uint16_t GetColumnIndex() = 0;
    // Returns the rows of the segment it converted.
    virtual std::uint64_t Process(const Support::AbstractColumnSegment& in_segment) = 0;
};

// The element type of column-wise execution; no class of this system implements it.
class IBulkParameterProcessor
{
public:
    virtual ~IBulkParameterProcessor() {}
};

}  // namespace DSI
}  // namespace Orlek
