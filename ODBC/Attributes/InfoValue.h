// Reading an information or property value as a number, whatever its width.
#pragma once

#include "Support/AttributeData.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

class InfoValue
{
public:
    // The value widened to 64 bits; 0 for a missing value, a string or a pointer.
    static std::uint64_t AsUInt64(const Support::AttributeData* in_value);
    static std::uint64_t AsUInt64(const Support::AttributeValue& in_value)
    {
        return AsUInt64(in_value.get());
    }
};

}  // namespace ODBC
}  // namespace Orlek
