// Application dates, times and timestamps written as SQL text.
#include "Conversion/Common/DateTimeTypesConversion.h"

#include "Conversion/Common/AsciiText.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/TDWDateTime.h"

#include <cstdio>
#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Longest text: a signed timestamp with nine fraction digits and more zeros.
const int TEXT_ROOM = 64;

// Writes in_value as exactly in_width digits, zero-padded.
char* PutDigits(char* io_position, std::uint32_t in_value, int in_width)
{
    // Digits come out lowest first, so the field is filled from its right end and leading zeros
    // appear once the value is used up: 7 in width 2 gives "07". A value with more digits than the
    // width keeps only its low ones, so callers pass ranges that fit.
    for (int i = in_width - 1; i >= 0; --i)
    {
        io_position[i] = static_cast<char>('0' + in_value % 10);
        in_value /= 10;
    }
    return io_position + in_width;
}

// Returns the position after the day, as the other Put helpers do, so calls can be chained and the
// length found by subtracting the buffer's start. No terminator is written.
char* PutDate(char* io_position, std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day)
{
    if (in_year < 0)
    {
        *io_position++ = '-';
    }
    // The sign is already out, so only the magnitude is padded: year -44 becomes "-0044", one
    // character longer than a positive year. The negation happens in int, so even the smallest
    // 16-bit year has a magnitude.
    const std::uint32_t year = static_cast<std::uint32_t>(in_year < 0 ? -in_year : in_year);
    io_position = PutDigits(io_position, year, 4);
    *io_position++ = '-';
    io_position = PutDigits(io_position, in_month, 2);
    *io_position++ = '-';
    return PutDigits(io_position, in_day, 2);
}

char* PutTime(char* io_position, std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second)
{
    io_position = PutDigits(io_position, in_hour, 2);
    *io_position++ = ':';
    io_position = PutDigits(io_position, in_minute, 2);
    *io_position++ = ':';
    return PutDigits(io_position, in_second, 2);
}

// The fraction's first in_digits digits, as nine nanosecond digits padded
// with zeros beyond the ninth.
char* PutFraction(char* io_position, std::uint32_t in_fraction, int in_digits)
{
    char nine[9];
    // All nine places are needed because leading zeros carry meaning: 5000000 ns is "005000000",
    // and three digits of it are "005".
    PutDigits(nine, in_fraction, 9);
    for (int i = 0; i < in_digits; ++i)
    {
        *io_position++ = i < 9 ? nine[i] : '0';
    }
    return io_position;
}

// Digits of a nanosecond fraction without its trailing zeros.
int SignificantFractionDigits(std::uint32_t in_fraction)
{
    // Zero has to leave here, since the loop below would divide it by ten forever.
    if (0 == in_fraction)
    {
        return 0;
    }
    int digits = 9;
    // For 120000000 seven zeros are removed and 2 is returned. Callers compare this with the
    // digits they write to learn whether a digit other than 0 was lost.
    while (0 == in_fraction % 10)
    {
        in_fraction /= 10;
        --digits;
    }
    return digits;
}

// Characters of room: a wide room counts code units.
std::int64_t RoomInCharacters(std::int64_t in_room, bool in_isWide, EncodingType in_encoding)
{
    // The length's sign is dropped, so -20 and 20 describe the same room.
    const std::int64_t room = in_room < 0 ? -in_room : in_room;
    // The division rounds down, so bytes that do not fill a code unit are not counted: 25 bytes of
    // two-byte units are room for 12 characters.
    return in_isWide ? room / EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : room;
}

std::int64_t BytesOf(std::int64_t in_characters, bool in_isWide, EncodingType in_encoding)
{
    return in_isWide ? in_characters * EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : in_characters;
}

// Serves both the narrow and the wide date. The text is built as ASCII first, and WriteAsciiText
// then puts it into the target in the wanted encoding.
void DateText(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day, void* io_target,
              std::int64_t& io_length, bool in_isWide, EncodingType in_encoding,
              IConversionListener& io_listener)
{
    // Checked before anything is changed, so an invalid date leaves both the target and io_length
    // as they were.
    if (!TDWDate::Validate(in_year, in_month, in_day))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    char text[TEXT_ROOM];
    const std::int64_t length = PutDate(text, in_year, in_month, in_day) - text;
    // io_length is both input and output, so the room must be read before the next statement
    // overwrites it.
    const std::int64_t room = io_length < 0 ? -io_length : io_length;
    // Set before the write, so the caller gets the full text's bytes for a null target and also
    // when the room proves too small. A date of ten characters in two-byte units reports 20.
    io_length = BytesOf(length, in_isWide, in_encoding);
    if (nullptr == io_target)
    {
        return;
    }
    if (!WriteAsciiText(text, length, io_target, room, in_isWide, in_encoding))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

// Serves both the narrow and the wide time. The number of fraction digits is settled before any
// text is built, so the text, the reported length and the truncation check all work from the same
// count.
void TimeText(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
              std::uint32_t in_fraction, std::int16_t in_digits, void* io_target, std::int64_t& io_length,
              bool in_isWide, EncodingType in_encoding, IConversionListener& io_listener)
{
    if (!TDWTime::Validate(in_hour, in_minute, in_second, in_fraction))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    // A zero fraction is left out, point included, unless the switch asks for it. Zero or negative
    // in_digits suppresses the fraction whatever its value.
    const bool hasFraction =
        in_digits > 0 && (0 != in_fraction || ConversionUtilities::s_keepZeroTimeFraction);
    // The cap keeps the text inside TEXT_ROOM: 8 characters, a point and 32 digits make 41.
    std::int64_t digits = hasFraction ? (in_digits > 32 ? 32 : in_digits) : 0;
    const std::int64_t room = RoomInCharacters(io_length, in_isWide, in_encoding);
    // The 8 is the length of hh:mm:ss, and the point counts only when digits follow it. A null
    // target skips the cut, so it reports the length of the uncut text.
    if (nullptr != io_target && 8 + (digits > 0 ? 1 + digits : 0) > room)
    {
        // The seconds are never cut. This return comes before io_length is assigned, so the
        // caller's value stays.
        if (room < 8)
        {
            io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
            return;
        }
        // No room for a fraction digit leaves no point either.
        digits = room > 9 ? room - 9 : 0;
    }
    char text[TEXT_ROOM];
    char* end = PutTime(text, in_hour, in_minute, in_second);
    if (digits > 0)
    {
        *end++ = '.';
        end = PutFraction(end, in_fraction, static_cast<int>(digits));
    }
    const std::int64_t length = end - text;
    // Computed from the text after any cut, so a shortened time reports its shortened length. With
    // room for 12 characters and nine digits asked for, three digits remain and the length is 12
    // characters.
    io_length = BytesOf(length, in_isWide, in_encoding);
    if (nullptr == io_target)
    {
        return;
    }
    // The room goes back to bytes from whole characters, so a partial code unit at the end of the
    // buffer is not offered to the writer.
    if (!WriteAsciiText(text, length, io_target, BytesOf(room, in_isWide, in_encoding), in_isWide,
                        in_encoding))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // Posted after the text is written, as a warning on a usable result. Cutting 120000000 to
    // three digits loses only zeros and posts nothing, while cutting 123400000 to three loses the
    // 4 and posts.
    if (hasFraction && SignificantFractionDigits(in_fraction) > digits)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
}

// Serves both the narrow and the wide timestamp. Unlike a time, it either fits whole or is
// refused, and io_length changes only when the text is written or the target is null.
void TimestampText(const TDWTimestamp& in_value, std::int16_t in_digits, void* io_target,
                   std::int64_t& io_length, bool in_isWide, EncodingType in_encoding,
                   IConversionListener& io_listener)
{
    if (!TDWTimestamp::Validate(in_value))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    const bool hasFraction =
        in_digits > 0 && (0 != in_value.Fraction || ConversionUtilities::s_keepZeroTimestampFraction);
    // The longest case is 11 characters of signed date, a space, 8 of time, a point and 32 digits,
    // 53 in all.
    char text[TEXT_ROOM];
    char* end = PutDate(text, in_value.Year, in_value.Month, in_value.Day);
    *end++ = ' ';
    end = PutTime(end, in_value.Hour, in_value.Minute, in_value.Second);
    if (hasFraction)
    {
        *end++ = '.';
        end = PutFraction(end, in_value.Fraction, in_digits > 32 ? 32 : in_digits);
    }
    const std::int64_t length = end - text;
    const std::int64_t room = RoomInCharacters(io_length, in_isWide, in_encoding);
    // Comes before the room and precision checks, so asking for the length posts neither of their
    // errors.
    if (nullptr == io_target)
    {
        io_length = BytesOf(length, in_isWide, in_encoding);
        return;
    }
    // A timestamp is never cut, nor written with a fraction it cannot hold.
    if (length > room)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    // Compares significant digits rather than all nine: 120000000 fits in_digits of 2, while
    // 123000000 does not and is refused. The room is checked first, so a text that fails both
    // tests reports the room.
    if (hasFraction && SignificantFractionDigits(in_value.Fraction) > in_digits)
    {
        io_listener.Post(MAKE_INVALID_FRACTIONAL_PRECISION());
        return;
    }
    if (!WriteAsciiText(text, length, io_target, BytesOf(room, in_isWide, in_encoding), in_isWide,
                        in_encoding))
    {
        io_listener.Post(MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    // Assigned last, so each error return above leaves the caller's length untouched.
    io_length = BytesOf(length, in_isWide, in_encoding);
}

// Gathers the loose fields into one record, so that validation and formatting both work on the
// same value.
TDWTimestamp MakeTimestamp(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                           std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                           std::uint32_t in_fraction)
{
    TDWTimestamp value;
    value.Year = in_year;
    value.Month = in_month;
    value.Day = in_day;
    value.Hour = in_hour;
    value.Minute = in_minute;
    value.Second = in_second;
    value.Fraction = in_fraction;
    return value;
}

}  // namespace

void DateTimeTypesConversion::ConvertCDateToChar(std::int16_t in_year, std::uint16_t in_month,
                                                 std::uint16_t in_day, char* io_target,
                                                 std::int64_t& io_length, IConversionListener& io_listener)
{
    // The encoding has no effect on the lengths here, because a narrow target counts one byte per
    // character.
    DateText(in_year, in_month, in_day, io_target, io_length, false, ENC_UTF8, io_listener);
}

void DateTimeTypesConversion::ConvertCDateToWChar(std::int16_t in_year, std::uint16_t in_month,
                                                  std::uint16_t in_day, void* io_target,
                                                  std::int64_t& io_length, EncodingType in_encoding,
                                                  IConversionListener& io_listener)
{
    DateText(in_year, in_month, in_day, io_target, io_length, true, in_encoding, io_listener);
}

void DateTimeTypesConversion::ConvertCTimeToChar(std::uint16_t in_hour, std::uint16_t in_minute,
                                                 std::uint16_t in_second, std::uint32_t in_fraction,
                                                 std::int16_t in_digits, char* io_target,
                                                 std::int64_t& io_length, IConversionListener& io_listener)
{
    TimeText(in_hour, in_minute, in_second, in_fraction, in_digits, io_target, io_length, false, ENC_UTF8,
             io_listener);
}

void DateTimeTypesConversion::ConvertCTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute,
                                                  std::uint16_t in_second, std::uint32_t in_fraction,
                                                  std::int16_t in_digits, void* io_target,
                                                  std::int64_t& io_length, EncodingType in_encoding,
                                                  IConversionListener& io_listener)
{
    TimeText(in_hour, in_minute, in_second, in_fraction, in_digits, io_target, io_length, true, in_encoding,
             io_listener);
}

void DateTimeTypesConversion::ConvertCTimestampToChar(std::int16_t in_year, std::uint16_t in_month,
                                                      std::uint16_t in_day, std::uint16_t in_hour,
                                                      std::uint16_t in_minute, std::uint16_t in_second,
                                                      std::uint32_t in_fraction, std::int16_t in_digits,
                                                      char* io_target, std::int64_t& io_length,
                                                      IConversionListener& io_listener)
{
    TimestampText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                  in_digits, io_target, io_length, false, ENC_UTF8, io_listener);
}

void DateTimeTypesConversion::ConvertCTimestampToWChar(
    std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day, std::uint16_t in_hour,
    std::uint16_t in_minute, std::uint16_t in_second, std::uint32_t in_fraction, std::int16_t in_digits,
    void* io_target, std::int64_t& io_length, EncodingType in_encoding, IConversionListener& io_listener)
{
    TimestampText(MakeTimestamp(in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction),
                  in_digits, io_target, io_length, true, in_encoding, io_listener);
}

}  // namespace Support
}  // namespace Orlek
