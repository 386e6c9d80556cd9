/*
 * Parses date and timestamp texts, checks the ranges of date and time fields and hashes their raw
 * bytes. Parsing looks only at the shape of the text and at whether the fields are digits; whether
 * they form a real date is left to the Validate functions. In strict mode a parse failure throws,
 * otherwise the fields are filled with markers that Validate rejects. A timestamp text that holds
 * only a time takes today's local date.
 */
#include "Support/TDWDateTime.h"

#include "Support/MurmurHashUtility.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <ctime>
#include <string>

namespace Orlek
{
namespace Support
{

// Indexed by the month number itself, so entry 0 is a filler.
const uint16_t MONTH_DAYS[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const uint16_t MONTH_DAYS_LEAP[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace
{

// These markers lie outside the ranges that Validate accepts, so a value that failed to parse
// cannot pass as a real one.
const int16_t INVALID_YEAR = 32767;
const uint16_t INVALID_FIELD = 65535;
const uint32_t INVALID_FRACTION = 4294967295u;

// Reads in_count digits; false at the first non-digit. A byte below '0' wraps to a large value,
// so one comparison tells a digit.
bool ReadDigits(const char* in_text, int in_count, uint32_t& out_value)
{
    uint32_t value = 0;
    for (int i = 0; i < in_count; ++i)
    {
        const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(in_text[i])) - '0';
        if (digit > 9)
        {
            return false;
        }
        // There is no overflow check: the longest run read in this code is the nine digits of a
        // fraction, and 999999999 fits 32 bits.
        value = value * 10 + digit;
    }
    // Written only once all digits have passed, so a failure leaves the caller's value alone.
    out_value = value;
    return true;
}

// What a fraction of n digits is multiplied by to count nanoseconds.
const uint32_t FRACTION_SCALES[10] = {1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                      10000u,      1000u,      100u,      10u,      1u};

bool IsLeapYear(int32_t in_year)
{
    // Negative years have no year 0 before them: -1 behaves like year 0.
    const int32_t year = in_year < 0 ? in_year + 1 : in_year;
    // Year -5 maps to -4 and is a leap year, -4 maps to -3 and is not. 1900 fails the century rule
    // and 2000 passes it.
    return (0 == year % 4) && ((0 != year % 100) || (0 == year % 400));
}

// Reads "YYYY-MM-DD" at in_text (the shape is already checked), assigning each
// field as soon as its digits are read. False at the first non-digit.
template <typename T>
bool ReadDate(const char* in_text, bool in_isNegative, T& io_value)
{
    uint32_t field = 0;
    if (!ReadDigits(in_text, 4, field))
    {
        return false;
    }
    // Four digits give at most 9999, so the signed year fits 16 bits.
    io_value.Year =
        static_cast<int16_t>(in_isNegative ? -static_cast<int32_t>(field) : static_cast<int32_t>(field));
    if (!ReadDigits(in_text + 5, 2, field))
    {
        return false;
    }
    io_value.Month = static_cast<uint16_t>(field);
    if (!ReadDigits(in_text + 8, 2, field))
    {
        return false;
    }
    io_value.Day = static_cast<uint16_t>(field);
    return true;
}

std::string TextOf(const char* in_text, size_t in_length)
{
    // A std::string cannot be built from a null pointer, so null becomes an empty error parameter.
    return in_text ? std::string(in_text, in_length) : std::string();
}

void SetInvalid(TDWTimestamp& io_value)
{
    io_value.Year = INVALID_YEAR;
    io_value.Month = INVALID_FIELD;
    io_value.Day = INVALID_FIELD;
    io_value.Hour = INVALID_FIELD;
    io_value.Minute = INVALID_FIELD;
    io_value.Second = INVALID_FIELD;
    io_value.Fraction = INVALID_FRACTION;
}

}  // namespace

void TDWDate::Set(const char* in_text, size_t in_length, bool in_strict)
{
    // Returns in non-strict mode only, so a call with more code after it must be followed by a
    // return.
    auto fail = [this, in_strict](SupportErrorType in_type, const std::string& in_param)
    {
        if (in_strict)
        {
            TDWErrors::ThrowSupport(in_type, {in_param});
        }
        Year = INVALID_YEAR;
        Month = INVALID_FIELD;
        Day = INVALID_FIELD;
    };
    if (nullptr == in_text)
    {
        fail(SI_ERR_INVALID_DATE_FORMAT, std::string());
        return;
    }
    // The sign is not part of the ten-character shape: -0044-03-15 is checked as 0044-03-15, with
    // its dashes at 4 and 7. The length is compared first, which keeps those two reads inside the
    // text.
    const bool isNegative = in_length > 0 && '-' == in_text[0];
    const char* date = in_text + (isNegative ? 1 : 0);
    const size_t dateLength = in_length - (isNegative ? 1 : 0);
    if (10 != dateLength || '-' != date[4] || '-' != date[7])
    {
        fail(SI_ERR_INVALID_DATE_FORMAT, TextOf(in_text, in_length));
        return;
    }
    // ReadDate stores fields as it goes. In non-strict mode the markers then overwrite a half-read
    // date; in strict mode the exception leaves the fields read so far in place.
    if (!ReadDate(date, isNegative, *this))
    {
        fail(SI_ERR_INVALID_DATE_VALUE, TextOf(in_text, in_length));
    }
}

bool TDWDate::Validate(int16_t in_year, uint16_t in_month, uint16_t in_day)
{
    // There is no year 0. The month has to be checked before it is used as an index into the day
    // tables.
    if (0 == in_year || in_year < -9999 || in_year > 9999 || in_month < 1 || in_month > 12 || in_day < 1)
    {
        return false;
    }
    const uint16_t* days = IsLeapYear(in_year) ? MONTH_DAYS_LEAP : MONTH_DAYS;
    return in_day <= days[in_month];
}

uint64_t TDWDate::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    // Hashes the bytes at in_data, not the fields of this object. Three 16-bit fields make six
    // bytes.
    return MurmurHashUtility::Hash(in_data, 6, in_seed);
}

bool TDWTime::Validate(uint16_t in_hour, uint16_t in_minute, uint16_t in_second, uint32_t in_fraction)
{
    // Seconds 60 and 61 pass, which leaves room for leap seconds.
    return in_hour < 24 && in_minute < 60 && in_second < 62 && in_fraction < 1000000000u;
}

uint64_t TDWTime::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    return MurmurHashUtility::Hash(in_data, 6, in_seed);
}

TDWTimestamp::TDWTimestamp(const char* in_text, size_t in_length, bool in_strict) : TDWTimestamp()
{
    Set(in_text, in_length, in_strict);
    // Set lets 2023-02-30 through, since its shape and digits are fine, so the strict constructor
    // adds the range check. A direct call of Set does not make it.
    if (in_strict && !IsValid())
    {
        TDWErrors::ThrowSupport(SI_ERR_INVALID_TIMESTAMP_VALUE, {TextOf(in_text, in_length)});
    }
}

void TDWTimestamp::Set(const char* in_text, size_t in_length, bool in_strict)
{
    auto fail = [this, in_strict](SupportErrorType in_type, const std::string& in_param)
    {
        if (in_strict)
        {
            TDWErrors::ThrowSupport(in_type, {in_param});
        }
        SetInvalid(*this);
    };
    // A time needs 8 characters and a date 10, so nothing this short can be either.
    if (nullptr == in_text || in_length <= 6)
    {
        fail(SI_ERR_INVALID_TIMESTAMP_FORMAT, TextOf(in_text, in_length));
        return;
    }

    const bool isNegative = '-' == in_text[0];
    const char* afterSign = in_text + (isNegative ? 1 : 0);
    const size_t afterSignLength = in_length - (isNegative ? 1 : 0);
    // Still points at the sign when no date follows, so -12:30:45 fails the colon check below
    // instead of being read as a time.
    const char* time = in_text;
    size_t timeLength = in_length;

    // The fifth character tells the forms apart: it is a dash in 2024-05-06 and a minute digit in
    // 12:30:45.
    if (afterSignLength >= 5 && '-' == afterSign[4])
    {
        if (afterSignLength < 10 || '-' != afterSign[7])
        {
            fail(SI_ERR_INVALID_TIMESTAMP_FORMAT, TextOf(in_text, in_length));
            return;
        }
        if (!ReadDate(afterSign, isNegative, *this))
        {
            fail(SI_ERR_INVALID_TIMESTAMP_VALUE, TextOf(in_text, in_length));
            return;
        }
        if (10 == afterSignLength)
        {
            return;
        }
        if (' ' != afterSign[10])
        {
            fail(SI_ERR_INVALID_TIMESTAMP_FORMAT, TextOf(afterSign + 10, afterSignLength - 10));
            return;
        }
        time = afterSign + 11;
        timeLength = afterSignLength - 11;
    }
    else
    {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        ORLEK_TDW_ASSERT(nullptr != localtime_r(&now, &local));
        const int year = local.tm_year + 1900;
        ORLEK_TDW_ASSERT(year <= 65535 && local.tm_mon >= 0 && local.tm_mon < 12 && local.tm_mday >= 1 &&
                         local.tm_mday <= 31);
        Year = static_cast<int16_t>(year);
        // The C library counts months from 0 and, above, years from 1900.
        Month = static_cast<uint16_t>(local.tm_mon + 1);
        Day = static_cast<uint16_t>(local.tm_mday);
    }

    // Reached by a date followed by a single space and nothing more, which means midnight.
    if (0 == timeLength)
    {
        Hour = 0;
        Minute = 0;
        Second = 0;
        Fraction = 0;
        return;
    }
    // The shortest form is HH:MM:SS with 8 characters; a point and nine fraction digits bring it
    // to 18.
    if (timeLength < 8 || timeLength > 18 || ':' != time[2] || ':' != time[5])
    {
        fail(SI_ERR_INVALID_TIMESTAMP_FORMAT, TextOf(time, timeLength));
        return;
    }
    uint32_t field = 0;
    if (!ReadDigits(time, 2, field))
    {
        fail(SI_ERR_INVALID_TIMESTAMP_VALUE, TextOf(time, timeLength));
        return;
    }
    Hour = static_cast<uint16_t>(field);
    if (!ReadDigits(time + 3, 2, field))
    {
        fail(SI_ERR_INVALID_TIMESTAMP_VALUE, TextOf(time, timeLength));
        return;
    }
    Minute = static_cast<uint16_t>(field);
    if (!ReadDigits(time + 6, 2, field))
    {
        fail(SI_ERR_INVALID_TIMESTAMP_VALUE, TextOf(time, timeLength));
        return;
    }
    Second = static_cast<uint16_t>(field);
    if (8 == timeLength)
    {
        Fraction = 0;
        return;
    }
    const int fractionDigits = static_cast<int>(timeLength) - 9;
    // A length of 9 leaves no digit after the point and fails here.
    if ('.' != time[8] || fractionDigits < 1 || !ReadDigits(time + 9, fractionDigits, field))
    {
        fail(SI_ERR_INVALID_TIMESTAMP_VALUE, TextOf(time, timeLength));
        return;
    }
    // For 12:30:45.25 the length is 11, so there are two digits, and 25 * 10000000 gives 250000000
    // nanoseconds.
    Fraction = field * FRACTION_SCALES[fractionDigits];
}

bool TDWTimestamp::Validate(const TDWTimestamp& in_value)
{
    // The same limits as in TDWDate::Validate and TDWTime::Validate, written with inclusive
    // bounds.
    return TDWDate::Validate(in_value.Year, in_value.Month, in_value.Day) && in_value.Hour <= 23 &&
           in_value.Minute <= 59 && in_value.Second <= 61 && in_value.Fraction <= 999999999u;
}

uint64_t TDWTimestamp::Hash(const uint8_t* in_data, uint32_t in_seed) const
{
    // Six 16-bit fields and one 32-bit fraction make 16 bytes.
    return MurmurHashUtility::Hash(in_data, 16, in_seed);
}

}  // namespace Support
}  // namespace Orlek
