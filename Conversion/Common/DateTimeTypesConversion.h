// Application dates, times and timestamps written as SQL text.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
struct TDWTime;
struct TDWTimestamp;

// Invalid fields are 22008 and write nothing. Texts carry no terminator;
// io_length is the room in bytes on entry and the bytes of the text on
// return. A null target only reports the length. Wide targets get the same
// characters as code units of in_encoding.
class DateTimeTypesConversion
{
public:
    // YYYY-MM-DD, '-' before a negative year; too little room is 22003.
    static void ConvertCDateToChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                   char* io_target, std::int64_t& io_length,
                                   IConversionListener& io_listener);
    static void ConvertCDateToWChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                    void* io_target, std::int64_t& io_length, EncodingType in_encoding,
                                    IConversionListener& io_listener);

    // hh:mm:ss and, when in_digits is not 0 and the fraction is not 0 (or
    // s_keepZeroTimeFraction is on), a point and in_digits fraction digits
    // (in_fraction in nanoseconds). With too little room fraction digits are
    // cut (01004 when one was not 0), the point with the last of them; less
    // than hh:mm:ss is 22003.
    static void ConvertCTimeToChar(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                   std::uint32_t in_fraction, std::int16_t in_digits, char* io_target,
                                   std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertCTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                    std::uint32_t in_fraction, std::int16_t in_digits, void* io_target,
                                    std::int64_t& io_length, EncodingType in_encoding,
                                    IConversionListener& io_listener);

    // YYYY-MM-DD hh:mm:ss and the fraction as for a time (switch
    // s_keepZeroTimestampFraction); never cut: too little room is 22001, a
    // fraction finer than in_digits is 22015 (InvalidFractionalPrecision).
    static void ConvertCTimestampToChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                        std::uint16_t in_hour, std::uint16_t in_minute,
                                        std::uint16_t in_second, std::uint32_t in_fraction,
                                        std::int16_t in_digits, char* io_target, std::int64_t& io_length,
                                        IConversionListener& io_listener);
    static void ConvertCTimestampToWChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                         std::uint16_t in_hour, std::uint16_t in_minute,
                                         std::uint16_t in_second, std::uint32_t in_fraction,
                                         std::int16_t in_digits, void* io_target, std::int64_t& io_length,
                                         EncodingType in_encoding, IConversionListener& io_listener);

    // --- Fetched values into application buffers (DateTimeTextSqlToC.cpp) ---
    // Texts end with a terminator; io_length is the buffer length in bytes on
    // entry and the whole text's length (bytes, terminator not counted) on
    // return. A null target only reports the length and posts nothing.

    // A date that does not exist is 22008 and leaves io_length alone; a
    // buffer without room for the whole text and terminator is 22003.
    static void ConvertDateToChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                  char* io_target, std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertDateToWChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                   void* io_target, std::int64_t& io_length, EncodingType in_encoding,
                                   IConversionListener& io_listener);

    // The fraction shows in_precision digits. Too little room cuts fraction
    // digits (the point with the last of them), 01004 when a dropped digit was
    // not 0; less room than the text without its fraction is 22003.
    static void ConvertTimeToChar(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                  std::uint32_t in_fraction, std::int16_t in_precision, char* io_target,
                                  std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                   std::uint32_t in_fraction, std::int16_t in_precision, void* io_target,
                                   std::int64_t& io_length, EncodingType in_encoding,
                                   IConversionListener& io_listener);

    // Narrow text is cut as a time's; wide text is never cut (22003).
    static void ConvertTimestampToChar(const TDWTimestamp& in_value, std::int16_t in_precision, char* io_target,
                                       std::int64_t& io_length, IConversionListener& io_listener);
    static void ConvertTimestampToWChar(const TDWTimestamp& in_value, std::int16_t in_precision,
                                        void* io_target, std::int64_t& io_length, EncodingType in_encoding,
                                        IConversionListener& io_listener);

    // Today's local date with the time, its fraction cut to in_precision
    // digits (01S07 when a dropped digit was not 0); io_length becomes 16.
    static void ConvertSqlTimeToCTimestamp(const TDWTime& in_time, TDWTimestamp* io_target,
                                           std::int64_t& io_length, std::int16_t in_precision,
                                           IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
