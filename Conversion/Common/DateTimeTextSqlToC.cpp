// Fetched dates, times and timestamps written into application buffers as text and structures.
#include "Conversion/Common/DateTimeTypesConversion.h"

#include "Conversion/Common/NullConversionListener.h"
#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/TDWDateTime.h"

#include <cstring>
#include <ctime>

namespace Orlek
{
namespace Support
{

namespace
{

// Writes dates, times and timestamps as narrow or wide text, and places a time in a timestamp
// structure. For text, a value is first validated and formatted with the parameter side's
// functions into a local DateTimeText, whose length is then limited to the column's precision. The
// write step reports the full length, decides how much fits, copies it with a terminator and posts
// a truncation if nonzero fraction digits were lost. An invalid value is posted as a field
// overflow before the write step, so the target and its length stay untouched. The time to
// timestamp conversion skips the text and adds today's local date.
const int FRACTION_DIGITS = 9;

// The whole text of a value and what a cut may drop of it: the fraction
// digits after the m_fixedLength characters that always stay.
struct DateTimeText
{
    // Still holds the digits beyond the column's precision after KeepPrecision, so m_length, not a
    // terminator, says where the text ends.
    char m_text[64];
    // Serves as the buffer's capacity when passed to the formatting functions and as the text's
    // length afterwards.
    std::int64_t m_length;
    std::int64_t m_fixedLength;
    // All nine digits, in billionths of a second, not reduced to the precision, so that
    // DropsDigits can see digits lost to the precision as well as to a short buffer.
    std::uint32_t m_fraction;
    bool m_hasFraction;
};

// The exponent must lie between 0 and 9: 10^9 fits in 32 bits, 10^10 does not. Callers keep to
// this by subtracting a digit count of 0 to 9 from FRACTION_DIGITS.
std::uint32_t PowerOfTen(int in_exponent)
{
    std::uint32_t power = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

// Brings any column precision into 0 to 9, so the power of ten and the text length derived from it
// stay in range.
int ClampPrecision(std::int16_t in_precision)
{
    return in_precision < 0 ? 0 : (in_precision > FRACTION_DIGITS ? FRACTION_DIGITS : in_precision);
}

// The text the parameter side writes with all nine fraction digits, kept to
// the column's precision; the parameter side decides whether a fraction shows.
void KeepPrecision(DateTimeText& io_text, std::uint32_t in_fraction, std::int16_t in_precision)
{
    const char* point = static_cast<const char*>(std::memchr(io_text.m_text, '.', io_text.m_length));
    io_text.m_fixedLength = (nullptr == point) ? io_text.m_length : point - io_text.m_text;
    const int digits = ClampPrecision(in_precision);
    io_text.m_hasFraction = nullptr != point && digits > 0;
    io_text.m_fraction = in_fraction;
    // The point counts as one character: 8 fixed characters and precision 3 give 8 + 1 + 3 = 12.
    // With precision 0 the point goes too.
    io_text.m_length = io_text.m_fixedLength + (io_text.m_hasFraction ? 1 + digits : 0);
}

// False for a value that has no text: an invalid date, or an invalid time,
// which no column holds.
bool BuildDateText(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day, DateTimeText& out_text)
{
    // Checked here because the formatting call below reports to a listener whose results are not
    // looked at.
    if (!TDWDate::Validate(in_year, in_month, in_day))
    {
        return false;
    }
    NullConversionListener ignored;
    out_text.m_length = sizeof(out_text.m_text);
    DateTimeTypesConversion::ConvertCDateToChar(in_year, in_month, in_day, out_text.m_text, out_text.m_length,
                                                ignored);
    // A date has no fraction, so the whole text becomes the fixed part and can never be cut.
    KeepPrecision(out_text, 0, 0);
    return true;
}

bool BuildTimeText(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                   std::uint32_t in_fraction, std::int16_t in_precision, DateTimeText& out_text)
{
    if (!TDWTime::Validate(in_hour, in_minute, in_second, in_fraction))
    {
        return false;
    }
    NullConversionListener ignored;
    out_text.m_length = sizeof(out_text.m_text);
    // Formatted with all nine digits whatever the column's precision; KeepPrecision then shortens
    // the text, which cuts digits rather than rounding them.
    DateTimeTypesConversion::ConvertCTimeToChar(in_hour, in_minute, in_second, in_fraction, FRACTION_DIGITS,
                                                out_text.m_text, out_text.m_length, ignored);
    KeepPrecision(out_text, in_fraction, in_precision);
    return true;
}

bool BuildTimestampText(const TDWTimestamp& in_value, std::int16_t in_precision, DateTimeText& out_text)
{
    if (!TDWTimestamp::Validate(in_value))
    {
        return false;
    }
    NullConversionListener ignored;
    out_text.m_length = sizeof(out_text.m_text);
    DateTimeTypesConversion::ConvertCTimestampToChar(
        in_value.Year, in_value.Month, in_value.Day, in_value.Hour, in_value.Minute, in_value.Second,
        in_value.Fraction, FRACTION_DIGITS, out_text.m_text, out_text.m_length, ignored);
    // Must follow the formatting, since it searches the finished text for the point and replaces
    // the length.
    KeepPrecision(out_text, in_value.Fraction, in_precision);
    return true;
}

// How many characters of the text go into in_room characters with a
// terminator: all, or the fixed part, its point and as many fraction digits
// as fit, or -1 when not even the fixed part and the point fit. A cut text
// fills the buffer less its terminator, as an application that reads it in
// parts counts it: the point stays also without a digit.
std::int64_t KeptLength(const DateTimeText& in_text, std::int64_t in_room, bool in_mayCut)
{
    if (in_text.m_length + 1 <= in_room)
    {
        return in_text.m_length;
    }
    // The 2 stands for the point and the terminator. With 8 fixed characters and a full length of
    // 12, a room of 13 takes everything, a room of 12 keeps 11 characters with two digits, a room
    // of 10 keeps 9 ending in the point, and a room of 9 gives -1.
    if (!in_mayCut || !in_text.m_hasFraction || in_room < in_text.m_fixedLength + 2)
    {
        return -1;
    }
    return in_room - 1;
}

// A shown fraction whose digits beyond those kept are not all 0 lost some.
bool DropsDigits(const DateTimeText& in_text, std::int64_t in_kept)
{
    if (!in_text.m_hasFraction)
    {
        return false;
    }
    // The digits kept are what follows the fixed part and its point: 12 characters kept with a
    // fixed part of 8 are 3 digits.
    const std::int64_t digits = in_kept > in_text.m_fixedLength ? in_kept - in_text.m_fixedLength - 1 : 0;
    // With 3 digits kept the remainder is taken by 10^6: a fraction of 123456789 leaves 456789 and
    // counts as a loss, while 123000000 leaves 0 and does not.
    return 0 != in_text.m_fraction % PowerOfTen(FRACTION_DIGITS - static_cast<int>(digits));
}

void WriteNarrow(const DateTimeText& in_text, char* io_target, std::int64_t& io_length, bool in_mayCut,
                 IConversionListener& io_listener)
{
    // io_length brings the buffer's size in and takes the text's length out, so the size is saved
    // before it is overwritten.
    const std::int64_t room = io_length;
    io_length = in_text.m_length;
    // A null target asks only for the length; nothing is posted.
    if (nullptr == io_target)
    {
        return;
    }
    const std::int64_t kept = KeptLength(in_text, room, in_mayCut);
    // Not even the fixed part fits, or no cut is allowed. The target is left unwritten, while
    // io_length already holds the length the text needs.
    if (kept < 0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    std::memcpy(io_target, in_text.m_text, static_cast<std::size_t>(kept));
    // KeptLength leaves room for this: kept is at most room - 1.
    io_target[kept] = '\0';
    if (DropsDigits(in_text, kept))
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
}

// The room counts whole code units; the reported length is the whole text's.
void WriteWide(const DateTimeText& in_text, void* io_target, std::int64_t& io_length,
               EncodingType in_encoding, bool in_mayCut, IConversionListener& io_listener)
{
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // Taken before io_length is replaced by the text's length in bytes.
    const std::int64_t capacity = PrimitiveTypesConversion::GetBufferRoom(io_length);
    io_length = in_text.m_length * unit;
    if (nullptr == io_target)
    {
        return;
    }
    // The division drops a trailing partial unit: 25 bytes of two-byte units are 12 characters, so
    // at most 11 are kept beside the terminator.
    const std::int64_t kept = KeptLength(in_text, capacity / unit, in_mayCut);
    if (kept < 0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    ORLEK_ASSERT(Platform::s_platform);
    Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(in_text.m_text, kept, io_target,
                                                                        capacity, in_encoding, true);
    if (DropsDigits(in_text, kept))
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
}

}  // namespace

void DateTimeTypesConversion::ConvertDateToChar(std::int16_t in_year, std::uint16_t in_month,
                                                std::uint16_t in_day, char* io_target,
                                                std::int64_t& io_length, IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildDateText(in_year, in_month, in_day, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    // Cutting is not allowed: a date is written whole or posted as out of range.
    WriteNarrow(text, io_target, io_length, false, io_listener);
}

void DateTimeTypesConversion::ConvertDateToWChar(std::int16_t in_year, std::uint16_t in_month,
                                                 std::uint16_t in_day, void* io_target,
                                                 std::int64_t& io_length, EncodingType in_encoding,
                                                 IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildDateText(in_year, in_month, in_day, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    WriteWide(text, io_target, io_length, in_encoding, false, io_listener);
}

void DateTimeTypesConversion::ConvertTimeToChar(std::uint16_t in_hour, std::uint16_t in_minute,
                                                std::uint16_t in_second, std::uint32_t in_fraction,
                                                std::int16_t in_precision, char* io_target,
                                                std::int64_t& io_length, IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildTimeText(in_hour, in_minute, in_second, in_fraction, in_precision, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    // Fraction digits may be cut to fit a short buffer, but hours, minutes and seconds may not.
    WriteNarrow(text, io_target, io_length, true, io_listener);
}

void DateTimeTypesConversion::ConvertTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute,
                                                 std::uint16_t in_second, std::uint32_t in_fraction,
                                                 std::int16_t in_precision, void* io_target,
                                                 std::int64_t& io_length, EncodingType in_encoding,
                                                 IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildTimeText(in_hour, in_minute, in_second, in_fraction, in_precision, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    // As in the narrow form, only fraction digits may be cut; io_length is in bytes both ways.
    WriteWide(text, io_target, io_length, in_encoding, true, io_listener);
}

void DateTimeTypesConversion::ConvertTimestampToChar(const TDWTimestamp& in_value, std::int16_t in_precision,
                                                     char* io_target, std::int64_t& io_length,
                                                     IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildTimestampText(in_value, in_precision, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    WriteNarrow(text, io_target, io_length, true, io_listener);
}

void DateTimeTypesConversion::ConvertTimestampToWChar(const TDWTimestamp& in_value, std::int16_t in_precision,
                                                      void* io_target, std::int64_t& io_length,
                                                      EncodingType in_encoding,
                                                      IConversionListener& io_listener)
{
    DateTimeText text;
    if (!BuildTimestampText(in_value, in_precision, text))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    WriteWide(text, io_target, io_length, in_encoding, false, io_listener);
}

// Combines the fetched time with the current local date. The fraction is cut to the column's
// precision, and a nonzero loss is posted even when the target is null.
void DateTimeTypesConversion::ConvertSqlTimeToCTimestamp(const TDWTime& in_time, TDWTimestamp* io_target,
                                                         std::int64_t& io_length, std::int16_t in_precision,
                                                         IConversionListener& io_listener)
{
    io_length = sizeof(TDWTimestamp);
    // The value of the last digit kept: precision 3 gives 10^6, so a fraction of 123456789 drops
    // 456789 and is stored as 123000000. Precision 9 gives 1 and drops nothing.
    const std::uint32_t unit = PowerOfTen(FRACTION_DIGITS - ClampPrecision(in_precision));
    const std::uint32_t dropped = in_time.Fraction % unit;
    if (0 != dropped)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    }
    if (nullptr == io_target)
    {
        return;
    }
    // The clock is read for every value, so a converter kept past midnight
    // gives the new day.
    const std::time_t now = std::time(nullptr);
    std::tm local;
    // Fills the caller's own structure instead of the shared one localtime uses, so threads
    // converting at once do not overwrite each other's date.
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    io_target->Year = static_cast<std::int16_t>(local.tm_year + 1900);
    io_target->Month = static_cast<std::uint16_t>(local.tm_mon + 1);
    io_target->Day = static_cast<std::uint16_t>(local.tm_mday);
    io_target->Hour = in_time.Hour;
    io_target->Minute = in_time.Minute;
    io_target->Second = in_time.Second;
    io_target->Fraction = in_time.Fraction - dropped;
}

}  // namespace Support
}  // namespace Orlek
