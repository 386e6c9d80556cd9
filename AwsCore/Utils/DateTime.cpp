/*
 * Converts between milliseconds since 1970-01-01 UTC and calendar text. The text constructor runs
 * one or both parsers, which check the fields with ValidCivil, get a day count from DaysFromCivil
 * and add the time of day; a failed parse leaves the epoch, marked invalid. Formatting goes the
 * other way: ToCivil splits the count into days and a remainder, and CivilFromDays recovers the
 * date. The parsers share a cursor that ReadDigits and Expect move only on success, so after a
 * failed attempt another can start at the same position.
 */
#include "AwsCore/Utils/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Aws
{
namespace Utils
{
namespace
{
const char* const s_dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const s_monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CivilTime
{
    int64_t year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
    int millis;
    int weekday;  // 0 = Sunday
};

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t in_year, int in_month, int in_day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    const int64_t y = in_year - (in_month <= 2 ? 1 : 0);
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (in_month + 9) % 12;
    // Day of the March-based year, from 0: 1 March has mp 0 and gives 0, 1 January has mp 10 and
    // gives 1532 / 5 = 306.
    const int64_t doy = (153 * mp + 2) / 5 + in_day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era is 4, yoe
    // 369 and doe 135080, so 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and eras.
void CivilFromDays(int64_t in_days, int64_t& out_year, int& out_month, int& out_day)
{
    const int64_t z = in_days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365, or the last day of an era would land in the
    // next year: doe 146096 gives 145999 / 365 = 399, where a plain division gives 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    out_day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out_month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out_year = yoe + era * 400 + (out_month <= 2 ? 1 : 0);
}

// Rounds toward negative infinity, where C++ division truncates toward zero: -1 / 86400000 is 0,
// but the millisecond before the epoch belongs to day -1.
int64_t FloorDiv(int64_t in_value, int64_t in_divisor)
{
    int64_t quotient = in_value / in_divisor;
    if ((in_value % in_divisor != 0) && ((in_value < 0) != (in_divisor < 0)))
    {
        --quotient;
    }
    return quotient;
}

CivilTime ToCivil(int64_t in_millis)
{
    CivilTime t{};
    const int64_t days = FloorDiv(in_millis, 86400000);
    // Not negative, because days was rounded down: -1 ms gives day -1 and a rest of 86399999, the
    // last millisecond of 1969-12-31.
    int64_t rest = in_millis - days * 86400000;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    t.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    t.second = static_cast<int>(rest / 1000);
    t.millis = static_cast<int>(rest % 1000);
    // Day 0 was a Thursday, hence the 4. The 7 keeps the sum positive for earlier days: day -1
    // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    t.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
    return t;
}

bool ValidCivil(int64_t in_year, int in_month, int in_day, int in_hour, int in_minute, int in_second)
{
    static const int s_daysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. Second 60 is let through for leap seconds;
    // the parsers' arithmetic then carries it into the next minute.
    if (in_year < 0 || in_year > 9999 || in_month < 1 || in_month > 12 || in_day < 1 ||
        in_day > s_daysInMonth[in_month - 1] || in_hour < 0 || in_hour > 23 || in_minute < 0 ||
        in_minute > 59 || in_second < 0 || in_second > 60)
    {
        return false;
    }
    // The table allows 29 days in February, so common years are sorted out here: 2000 is a leap
    // year, 1900 is not.
    const bool leap = (in_year % 4 == 0 && in_year % 100 != 0) || in_year % 400 == 0;
    return !(in_month == 2 && in_day == 29 && !leap);
}

// Reads exactly in_count digits at io_pos.
bool ReadDigits(const std::string& in_text, std::size_t& io_pos, int in_count, int& out_value)
{
    if (io_pos + static_cast<std::size_t>(in_count) > in_text.size())
    {
        return false;
    }
    int value = 0;
    for (int i = 0; i < in_count; ++i)
    {
        const char c = in_text[io_pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // Position and value are written only after every digit was read, so a caller may retry from
    // the same place with another count.
    io_pos += static_cast<std::size_t>(in_count);
    out_value = value;
    return true;
}

bool Expect(const std::string& in_text, std::size_t& io_pos, char in_char)
{
    if (io_pos < in_text.size() && in_text[io_pos] == in_char)
    {
        ++io_pos;
        return true;
    }
    return false;
}

// Reads the extended form (2002-10-02T13:00:00Z) and the basic one (20021002T130000Z). The hyphen
// after the year decides which, and the later date and time separators must then be present or
// absent to match. A date alone means midnight, and text without a zone is taken as UTC.
bool ParseIso8601(const std::string& in_text, int64_t& out_millis)
{
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!ReadDigits(in_text, pos, 4, year))
    {
        return false;
    }
    const bool extended = Expect(in_text, pos, '-');
    if (!ReadDigits(in_text, pos, 2, month) || (extended && !Expect(in_text, pos, '-')) ||
        !ReadDigits(in_text, pos, 2, day))
    {
        return false;
    }
    if (pos < in_text.size() && (in_text[pos] == 'T' || in_text[pos] == 't' || in_text[pos] == ' '))
    {
        ++pos;
        if (!ReadDigits(in_text, pos, 2, hour) || (extended && !Expect(in_text, pos, ':')) ||
            !ReadDigits(in_text, pos, 2, minute) || (extended && !Expect(in_text, pos, ':')) ||
            !ReadDigits(in_text, pos, 2, second))
        {
            return false;
        }
        if (Expect(in_text, pos, '.') || Expect(in_text, pos, ','))
        {
            int digits = 0;
            while (pos < in_text.size() && in_text[pos] >= '0' && in_text[pos] <= '9')
            {
                // Digits after the third are consumed but dropped, so .1239 is 123 ms. Shorter
                // fractions are padded below: .5 becomes 500.
                if (digits < 3)
                {
                    millis = millis * 10 + (in_text[pos] - '0');
                }
                ++digits;
                ++pos;
            }
            if (digits == 0)
            {
                return false;
            }
            for (int d = digits; d < 3; ++d)
            {
                millis *= 10;
            }
        }
    }
    int64_t offsetMinutes = 0;
    if (pos < in_text.size())
    {
        const char zone = in_text[pos];
        if (zone == 'Z' || zone == 'z')
        {
            ++pos;
        }
        else if (zone == '+' || zone == '-')
        {
            ++pos;
            int offsetHours = 0, offsetMins = 0;
            if (!ReadDigits(in_text, pos, 2, offsetHours))
            {
                return false;
            }
            // The colon is optional, and so are the minutes: +05:30, +0530 and +05 are all read.
            Expect(in_text, pos, ':');
            if (pos < in_text.size() && !ReadDigits(in_text, pos, 2, offsetMins))
            {
                return false;
            }
            if (offsetHours > 23 || offsetMins > 59)
            {
                return false;
            }
            offsetMinutes = (zone == '+' ? 1 : -1) * (offsetHours * 60 + offsetMins);
        }
    }
    // Text left over after the zone, or an unknown zone letter, fails the parse.
    if (pos != in_text.size() || !ValidCivil(year, month, day, hour, minute, second))
    {
        return false;
    }
    const int64_t days = DaysFromCivil(year, month, day);
    // An offset ahead of UTC is subtracted: 15:00+02:00 is 13:00 UTC. The 64-bit day count makes
    // the large products 64-bit too.
    out_millis = ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millis - offsetMinutes * 60000;
    return true;
}

// Reads text such as "Wed, 02 Oct 2002 13:00:00 GMT". Whatever stands before the comma is skipped
// without being compared with the date, and month names must match in case.
bool ParseRfc822(const std::string& in_text, int64_t& out_millis)
{
    std::size_t pos = 0;
    // Optional day name and comma.
    const std::size_t comma = in_text.find(',');
    if (comma != std::string::npos)
    {
        pos = comma + 1;
    }
    while (pos < in_text.size() && in_text[pos] == ' ')
    {
        ++pos;
    }
    int day = 0;
    // For "2 Oct" the two-digit read fails at the blank without moving pos, and the one-digit read
    // then takes the 2.
    if (!ReadDigits(in_text, pos, 2, day) && !ReadDigits(in_text, pos, 1, day))
    {
        return false;
    }
    if (!Expect(in_text, pos, ' ') || pos + 3 > in_text.size())
    {
        return false;
    }
    int month = 0;
    for (int m = 0; m < 12; ++m)
    {
        if (in_text.compare(pos, 3, s_monthNames[m]) == 0)
        {
            month = m + 1;
        }
    }
    pos += 3;
    int year = 0, hour = 0, minute = 0, second = 0;
    if (month == 0 || !Expect(in_text, pos, ' ') || !ReadDigits(in_text, pos, 4, year) ||
        !Expect(in_text, pos, ' ') || !ReadDigits(in_text, pos, 2, hour) || !Expect(in_text, pos, ':') ||
        !ReadDigits(in_text, pos, 2, minute) || !Expect(in_text, pos, ':') ||
        !ReadDigits(in_text, pos, 2, second))
    {
        return false;
    }
    // Only these spellings of UTC, or no zone, are accepted. Another offset fails the parse
    // instead of being read as UTC.
    const std::string zone = in_text.substr(pos);
    if (!(zone.empty() || zone == " GMT" || zone == " UTC" || zone == " Z" || zone == " +0000"))
    {
        return false;
    }
    if (!ValidCivil(year, month, day, hour, minute, second))
    {
        return false;
    }
    const int64_t days = DaysFromCivil(year, month, day);
    out_millis = ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000;
    return true;
}

// Seconds written in decimal (1.797057589487E9) seldom have an exact double, so
// their product with 1000 can fall a few units in the last place below the
// whole millisecond the text names; such a product is that millisecond.
// Anything further from a whole number is truncated toward zero.
double WholeMillisecondsOf(double in_seconds)
{
    const double millis = in_seconds * 1000.0;
    const double nearest = std::round(millis);
    const double unitInLastPlace = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    // The tolerance covers rounding error only: 1.0019 seconds is about 1001.9 ms, far from whole,
    // and becomes 1001.
    return std::fabs(millis - nearest) <= 4 * unitInLastPlace ? nearest : std::trunc(millis);
}
}  // namespace

DateTime::DateTime() : m_millis(0), m_valid(true) {}

DateTime::DateTime(int64_t in_millisSinceEpoch) : m_millis(in_millisSinceEpoch), m_valid(true) {}

// NaN and the infinities are marked invalid and leave the value at the epoch.
DateTime::DateTime(double in_secondsSinceEpoch) : m_millis(0), m_valid(std::isfinite(in_secondsSinceEpoch))
{
    if (m_valid)
    {
        const double millis = WholeMillisecondsOf(in_secondsSinceEpoch);
        // Far outside any date we can write: keep the epoch and say so.
        m_valid = std::fabs(millis) < 9.0e18;
        // The limit lies below the int64_t maximum of about 9.22e18, so the cast stays in range.
        m_millis = m_valid ? static_cast<int64_t>(millis) : 0;
    }
}

DateTime::DateTime(const std::chrono::system_clock::time_point& in_timePoint)
    : m_millis(
          std::chrono::duration_cast<std::chrono::milliseconds>(in_timePoint.time_since_epoch()).count()),
      m_valid(true)
{
}

DateTime::DateTime(const std::string& in_text, DateFormat in_format) : m_millis(0), m_valid(false)
{
    int64_t millis = 0;
    switch (in_format)
    {
        case DateFormat::ISO_8601:
            m_valid = ParseIso8601(in_text, millis);
            break;
        case DateFormat::RFC822:
            m_valid = ParseRfc822(in_text, millis);
            break;
        case DateFormat::AutoDetect:
            // The second parser runs only when the first one fails, and a failing parser leaves
            // millis untouched.
            m_valid = ParseIso8601(in_text, millis) || ParseRfc822(in_text, millis);
            break;
    }
    m_millis = m_valid ? millis : 0;
}

DateTime DateTime::Now()
{
    return DateTime(std::chrono::system_clock::now());
}

std::string DateTime::ToGmtString(DateFormat in_format) const
{
    const CivilTime t = ToCivil(m_millis);
    char buffer[64];
    // Every format other than RFC822, AutoDetect included, is written as ISO 8601. Neither form
    // writes milliseconds, so reading the text back loses them.
    if (in_format == DateFormat::RFC822)
    {
        std::snprintf(buffer, sizeof(buffer), "%s, %02d %s %04lld %02d:%02d:%02d GMT", s_dayNames[t.weekday],
                      t.day, s_monthNames[t.month - 1], static_cast<long long>(t.year), t.hour, t.minute,
                      t.second);
    }
    else
    {
        std::snprintf(buffer, sizeof(buffer), "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                      static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second);
    }
    return buffer;
}

std::string DateTime::ToGmtString(const char* in_format) const
{
    const CivilTime t = ToCivil(m_millis);
    std::string out;
    char buffer[32];
    // A null format is treated as empty and gives an empty string.
    for (const char* p = in_format ? in_format : ""; *p; ++p)
    {
        // A % that ends the format is copied as it is. Before an unlisted character the % is
        // dropped, which is also how %% becomes a single %.
        if (*p != '%' || !p[1])
        {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p)
        {
            case 'Y':
                std::snprintf(buffer, sizeof(buffer), "%04lld", static_cast<long long>(t.year));
                break;
            case 'm':
                std::snprintf(buffer, sizeof(buffer), "%02d", t.month);
                break;
            case 'd':
                std::snprintf(buffer, sizeof(buffer), "%02d", t.day);
                break;
            case 'H':
                std::snprintf(buffer, sizeof(buffer), "%02d", t.hour);
                break;
            case 'M':
                std::snprintf(buffer, sizeof(buffer), "%02d", t.minute);
                break;
            case 'S':
                std::snprintf(buffer, sizeof(buffer), "%02d", t.second);
                break;
            default:
                buffer[0] = *p;
                buffer[1] = '\0';
                break;
        }
        out += buffer;
    }
    return out;
}
}  // namespace Utils
}  // namespace Aws
