// The SQL date, time and timestamp values and their calendar rules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Orlek
{
namespace Support
{

// Days of each month (index 1 to 12; entry 0 is never read).
extern const uint16_t MONTH_DAYS[13];
extern const uint16_t MONTH_DAYS_LEAP[13];

// An SQL date. Negative years count back from year 1 without a year 0.
struct TDWDate
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;

    TDWDate() : Year(1900), Month(1), Day(1) {}
    TDWDate(int16_t in_year, uint16_t in_month, uint16_t in_day) : Year(in_year), Month(in_month), Day(in_day)
    {
    }

    // Parses "[-]YYYY-MM-DD". Strict raises; lenient leaves the invalid marker.
    void Set(const char* in_text, size_t in_length, bool in_strict);

    bool IsValid() const { return Validate(Year, Month, Day); }
    static bool Validate(int16_t in_year, uint16_t in_month, uint16_t in_day);

    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWTime
{
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint32_t Fraction;  // nanoseconds

    TDWTime() : Hour(0), Minute(0), Second(0), Fraction(0) {}

    static bool Validate(uint16_t in_hour, uint16_t in_minute, uint16_t in_second, uint32_t in_fraction);

    // The fraction does not enter the hash.
    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

struct TDWTimestamp
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint32_t Fraction;  // nanoseconds

    TDWTimestamp() : Year(1900), Month(1), Day(1), Hour(0), Minute(0), Second(0), Fraction(0) {}

    // Starts from 1900-01-01 00:00:00; strict mode also applies the validity rule.
    TDWTimestamp(const char* in_text, size_t in_length, bool in_strict);

    // Parses "[date][ time]"; a text without a date takes today's local date.
    void Set(const char* in_text, size_t in_length, bool in_strict);

    bool IsValid() const { return Validate(*this); }
    static bool Validate(const TDWTimestamp& in_value);

    uint64_t Hash(const uint8_t* in_data, uint32_t in_seed) const;
};

}  // namespace Support
}  // namespace Orlek
