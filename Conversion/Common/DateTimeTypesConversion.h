// Application dates, times and timestamps written as SQL text.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;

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
};

}  // namespace Support
}  // namespace Orlek
