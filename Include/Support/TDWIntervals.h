// The SQL interval values, one structure per interval kind.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Interval values: one field per interval field, then the sign (true when
// negative). Fractions count units of the type's fractional-seconds precision.
// IsValid tests the fields (never the sign nor, there, the fraction); the static
// Validate takes the field values and also tests the fraction.

const uint32_t MAX_INTERVAL_LEADING = 1000000000u;

// The unit is not part of the value, so Value 5 reads as five days or five months only through the
// type that goes with it. A default-constructed interval is zero, positive and valid.
struct TDWSingleFieldInterval
{
    uint32_t Value = 0;
    // The magnitude is unsigned and the sign covers the whole interval, so minus five is Value 5
    // with this flag set.
    bool IsNegative = false;

    bool IsValid() const { return Validate(Value); }
    // The limit is exclusive: 999999999, nine digits, passes and 1000000000 fails. A negative
    // number converted to uint32_t, such as -1 giving 4294967295, fails too.
    static bool Validate(uint32_t in_value) { return in_value < MAX_INTERVAL_LEADING; }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWYearMonthInterval
{
    uint32_t Year = 0;
    uint32_t Month = 0;
    bool IsNegative = false;

    bool IsValid() const { return Validate(Year, Month); }
    static bool Validate(uint32_t in_year, uint32_t in_month)
    {
        // Only the leading field may grow large; the field below it must already be carried over.
        // Fourteen months have to arrive as Year 1, Month 2, since Month 14 is refused.
        return in_year < MAX_INTERVAL_LEADING && in_month < 12;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWDayHourInterval
{
    uint32_t Day = 0;
    uint32_t Hour = 0;
    bool IsNegative = false;

    bool IsValid() const { return Validate(Day, Hour); }
    static bool Validate(uint32_t in_day, uint32_t in_hour)
    {
        // Thirty hours pass as Day 1, Hour 6, not as Day 0, Hour 30.
        return in_day < MAX_INTERVAL_LEADING && in_hour < 24;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWDayMinuteInterval
{
    uint32_t Day = 0;
    uint32_t Hour = 0;
    uint32_t Minute = 0;
    bool IsNegative = false;

    bool IsValid() const { return Validate(Day, Hour, Minute); }
    static bool Validate(uint32_t in_day, uint32_t in_hour, uint32_t in_minute)
    {
        return in_day < MAX_INTERVAL_LEADING && in_hour < 24 && in_minute < 60;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWDaySecondInterval
{
    uint32_t Day = 0;
    uint32_t Hour = 0;
    uint32_t Minute = 0;
    uint32_t Second = 0;
    // The count means nothing without the precision: half a second is 500 at precision 3 and
    // 500000000 at precision 9.
    uint32_t Fraction = 0;
    bool IsNegative = false;

    // Spelled out instead of calling Validate, which would also judge the fraction: a Fraction of
    // 1000000000 passes here and fails there.
    bool IsValid() const { return Day < MAX_INTERVAL_LEADING && Hour < 24 && Minute < 60 && Second < 60; }
    static bool Validate(uint32_t in_day, uint32_t in_hour, uint32_t in_minute, uint32_t in_second,
                         uint32_t in_fraction)
    {
        return in_day < MAX_INTERVAL_LEADING && in_hour < 24 && in_minute < 60 && in_second < 60 &&
               in_fraction < 1000000000u;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWHourMinuteInterval
{
    uint32_t Hour = 0;
    uint32_t Minute = 0;
    bool IsNegative = false;

    bool IsValid() const { return Validate(Hour, Minute); }
    static bool Validate(uint32_t in_hour, uint32_t in_minute)
    {
        // Hour leads here and so is not held below 24: 100 hours 30 minutes is valid, while
        // TDWDayHourInterval refuses Hour 100.
        return in_hour < MAX_INTERVAL_LEADING && in_minute < 60;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWHourSecondInterval
{
    uint32_t Hour = 0;
    uint32_t Minute = 0;
    uint32_t Second = 0;
    uint32_t Fraction = 0;
    bool IsNegative = false;

    bool IsValid() const { return Hour < MAX_INTERVAL_LEADING && Minute < 60 && Second < 60; }
    static bool Validate(uint32_t in_hour, uint32_t in_minute, uint32_t in_second, uint32_t in_fraction)
    {
        return in_hour < MAX_INTERVAL_LEADING && in_minute < 60 && in_second < 60 &&
               in_fraction < 1000000000u;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWMinuteSecondInterval
{
    uint32_t Minute = 0;
    uint32_t Second = 0;
    uint32_t Fraction = 0;
    bool IsNegative = false;

    bool IsValid() const { return Minute < MAX_INTERVAL_LEADING && Second < 60; }
    static bool Validate(uint32_t in_minute, uint32_t in_second, uint32_t in_fraction)
    {
        // Ninety minutes are valid because Minute leads; Second still stops at 59.
        return in_minute < MAX_INTERVAL_LEADING && in_second < 60 && in_fraction < 1000000000u;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWSecondInterval
{
    uint32_t Second = 0;
    uint32_t Fraction = 0;
    bool IsNegative = false;

    // Second is the leading field, so 3600 is valid here, although the kinds with a larger field
    // above it stop at 59.
    bool IsValid() const { return Second < MAX_INTERVAL_LEADING; }
    static bool Validate(uint32_t in_second, uint32_t in_fraction)
    {
        return in_second < MAX_INTERVAL_LEADING && in_fraction < 1000000000u;
    }
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

}  // namespace Support
}  // namespace Orlek
