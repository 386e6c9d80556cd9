#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

class ConversionResult;

// Where a converter reports a value it could not convert cleanly.
class IConversionListener
{
public:
    virtual ~IConversionListener() {}
    virtual void Post(const ConversionResult& in_result) = 0;
};

// The listener of a column-at-a-time conversion, which follows a row number.
class IBulkConversionListener : public IConversionListener
{
public:
    virtual uint64_t& GetRowNumberSource() = 0;
    virtual void RegisterRowNumberSource(uint64_t& in_source) = 0;
    virtual void Reset() = 0;
};

}  // namespace Support
}  // namespace Orlek
