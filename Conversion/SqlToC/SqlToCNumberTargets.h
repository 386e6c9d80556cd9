// The C integer, bit and floating-point targets as the SQL-to-C number rules see them.
#pragma once

#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;

// TDW_C_TINYINT, TDW_C_SHORT and TDW_C_LONG are signed, like their S twins.
struct CIntegerTarget
{
    int m_width;
    bool m_isSigned;
};

// False for a C type that is no integer.
bool GetCIntegerTarget(TDWType in_cType, CIntegerTarget& out_target);

// Posts 22003 by direction and returns false when the integer, as sign and
// magnitude, lies outside the target's range.
bool FitsCInteger(const CIntegerTarget& in_target, bool in_isNegative, std::uint64_t in_magnitude,
                  IConversionListener& io_listener);

// Stores the low-order bytes of the integer's two's complement; nothing for a
// null target.
void StoreCInteger(const CIntegerTarget& in_target, bool in_isNegative, std::uint64_t in_magnitude, void* io_target);

// An integer, as sign and magnitude, as the nearest double or float.
double IntegerToDouble(bool in_isNegative, std::uint64_t in_magnitude);
float IntegerToFloat(bool in_isNegative, std::uint64_t in_magnitude);

}  // namespace Support
}  // namespace Orlek
