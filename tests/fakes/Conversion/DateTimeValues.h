// Time and timestamp records from their fields, for the tests of the date-time conversions.
#pragma once

#include "Support/TDWDateTime.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
namespace Fake
{

inline TDWTime MakeTime(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                        std::uint32_t in_fraction)
{
    TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

inline TDWTimestamp MakeTimestamp(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                  const TDWTime& in_time)
{
    TDWTimestamp value;
    value.Year = in_year;
    value.Month = in_month;
    value.Day = in_day;
    value.Hour = in_time.Hour;
    value.Minute = in_time.Minute;
    value.Second = in_time.Second;
    value.Fraction = in_time.Fraction;
    return value;
}

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek
