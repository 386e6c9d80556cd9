// The character length of application interval values as SQL text.
#pragma once

#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Characters an application interval value of type T needs as SQL character
// text: a sign, the leading field of in_leadingPrecision digits, the other fields
// with their separators, the fraction with its point when in_fractionPrecision is
// not 0, and the terminating NUL. Only SECOND among the single fields has a fraction.
template <TDWType T>
uint64_t ComputeCIntervalToSqlCharSize(uint64_t in_leadingPrecision, int16_t in_fractionPrecision)
{
    static_assert(T >= TDW_C_INTERVAL_DAY && T <= TDW_C_INTERVAL_YEAR_TO_MONTH, "a C interval type");
    const uint64_t fraction = in_fractionPrecision > 0 ? static_cast<uint64_t>(in_fractionPrecision) : 0;
    const bool hasFraction = 0 != in_fractionPrecision;
    switch (T)
    {
        case TDW_C_INTERVAL_SECOND:
            return hasFraction ? in_leadingPrecision + fraction + 3 : in_leadingPrecision + 2;
        case TDW_C_INTERVAL_YEAR_TO_MONTH:
        case TDW_C_INTERVAL_DAY_TO_HOUR:
        case TDW_C_INTERVAL_HOUR_TO_MINUTE:
            return in_leadingPrecision + 5;
        case TDW_C_INTERVAL_DAY_TO_MINUTE:
            return in_leadingPrecision + 8;
        case TDW_C_INTERVAL_DAY_TO_SECOND:
            return hasFraction ? in_leadingPrecision + fraction + 12 : in_leadingPrecision + 11;
        case TDW_C_INTERVAL_HOUR_TO_SECOND:
            return hasFraction ? in_leadingPrecision + fraction + 9 : in_leadingPrecision + 8;
        case TDW_C_INTERVAL_MINUTE_TO_SECOND:
            return hasFraction ? in_leadingPrecision + fraction + 6 : in_leadingPrecision + 5;
        default:
            // YEAR, MONTH, DAY, HOUR and MINUTE.
            return in_leadingPrecision + 2;
    }
}

}  // namespace Support
}  // namespace Orlek
