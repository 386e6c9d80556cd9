// Integers written as decimal text into application buffers.
#include "Conversion/Common/PrimitiveTypesConversion.h"

#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

// Writes integers as decimal text into narrow or wide application buffers. Both conversions first
// build the text in a local array through FormatInteger, then deliver it with the length. The
// narrow one checks for room itself and copies; the wide one works out the room in bytes here and
// leaves the fitting and encoding to the platform's string converter.
std::int64_t PrimitiveTypesConversion::GetBufferRoom(std::int64_t in_length)
{
    if (in_length >= 0)
    {
        return in_length;
    }
    // Negating the lowest 64-bit value would overflow; the test catches it together with the next
    // three. Any other negative length is turned round, so -10 gives 10.
    return in_length <= std::numeric_limits<std::int64_t>::min() + 3 ? 0 : -in_length;
}

int PrimitiveTypesConversion::FormatInteger(bool in_isNegative, std::uint64_t in_magnitude,
                                            char (&out_text)[MAX_INTEGER_TEXT])
{
    // Digits least significant first, then turned round in place.
    int length = 0;
    // The body runs before the test, so that 0 still yields one digit.
    do
    {
        out_text[length++] = static_cast<char>('0' + in_magnitude % 10);
        in_magnitude /= 10;
    } while (0 != in_magnitude);
    // Added last because the reversal brings it to the front: -120 is built as "021-".
    if (in_isNegative)
    {
        out_text[length++] = '-';
    }
    for (int front = 0, back = length - 1; front < back; ++front, --back)
    {
        const char swap = out_text[front];
        out_text[front] = out_text[back];
        out_text[back] = swap;
    }
    return length;
}

void PrimitiveTypesConversion::ConvertIntToChar(bool in_isNegative, std::uint64_t in_magnitude,
                                                char* io_target, std::int64_t& io_length,
                                                IConversionListener& io_listener)
{
    char text[MAX_INTEGER_TEXT];
    const int length = FormatInteger(in_isNegative, in_magnitude, text);
    if (nullptr == io_target)
    {
        io_length = length;
        return;
    }
    // The extra one is for the NUL: "-120" needs a length of 5. A negative length is refused here
    // too, not turned round as for wide text.
    if (io_length < length + 1)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    std::memcpy(io_target, text, static_cast<std::size_t>(length));
    io_target[length] = '\0';
    io_length = length;
}

void PrimitiveTypesConversion::ConvertIntToWChar(bool in_isNegative, std::uint64_t in_magnitude,
                                                 void* io_target, std::int64_t& io_length,
                                                 EncodingType in_encoding, IConversionListener& io_listener)
{
    char text[MAX_INTEGER_TEXT];
    const int length = FormatInteger(in_isNegative, in_magnitude, text);
    // Must be read before the next line replaces the buffer length with the text's length, which
    // is reported even if the conversion then fails.
    const std::int64_t room = GetBufferRoom(io_length);
    io_length = static_cast<std::int64_t>(length) * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (nullptr == io_target)
    {
        return;
    }
    ORLEK_ASSERT(Platform::s_platform);
    if (!Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(text, length, io_target, room,
                                                                             in_encoding, true))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

}  // namespace Support
}  // namespace Orlek
