// Integers written as decimal text into application buffers.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;

// An integer is given as its sign and magnitude, so that one body serves the
// eight integer types, the most negative 64-bit value included.
class PrimitiveTypesConversion
{
public:
    // The most characters an integer's text has: a sign and 20 digits.
    static const int MAX_INTEGER_TEXT = 21;

    // The bytes a wide-text buffer of in_length holds: a negative length counts
    // as its size, and the four lowest values, which have no positive twin, as 0.
    static std::int64_t GetBufferRoom(std::int64_t in_length);

    // Writes the text ("-" and the digits, no terminator) into out_text and
    // returns its length.
    static int FormatInteger(bool in_isNegative, std::uint64_t in_magnitude,
                             char (&out_text)[MAX_INTEGER_TEXT]);

    // C CHAR: the text and a NUL. io_length is the buffer length on entry and
    // the text's length on return; a buffer that cannot hold both posts 22003
    // (TCO_INVALID), writes nothing and leaves the buffer length. A null
    // target reports the length and posts nothing. Digits are never cut.
    static void ConvertIntToChar(bool in_isNegative, std::uint64_t in_magnitude, char* io_target,
                                 std::int64_t& io_length, IConversionListener& io_listener);

    // C WCHAR: the same text, one code unit of in_encoding a character; the
    // length in bytes. A buffer too short is cleared to zero bytes with 22003.
    static void ConvertIntToWChar(bool in_isNegative, std::uint64_t in_magnitude, void* io_target,
                                  std::int64_t& io_length, EncodingType in_encoding,
                                  IConversionListener& io_listener);
};

}  // namespace Support
}  // namespace Orlek
