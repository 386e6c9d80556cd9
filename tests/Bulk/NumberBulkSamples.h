// Source values of the number, BIT, binary and date-time columns as a data source holds them in a segment.
#pragma once

#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace BulkTest
{

// The bytes of a fixed-size record.
template <typename T>
std::string RecordBytes(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

inline std::string ExactBytes(const char* in_decimalText)
{
    return RecordBytes(Orlek::Support::TDWExactNumericType(in_decimalText, std::strlen(in_decimalText), true));
}

inline Orlek::Support::TDWTime MakeTime(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                        std::uint32_t in_fraction)
{
    Orlek::Support::TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

inline Orlek::Support::TDWTimestamp MakeTimestamp(std::int16_t in_year, std::uint16_t in_month,
                                                  std::uint16_t in_day, const Orlek::Support::TDWTime& in_time)
{
    Orlek::Support::TDWTimestamp value;
    value.Year = in_year;
    value.Month = in_month;
    value.Day = in_day;
    value.Hour = in_time.Hour;
    value.Minute = in_time.Minute;
    value.Second = in_time.Second;
    value.Fraction = in_time.Fraction;
    return value;
}

}  // namespace BulkTest
