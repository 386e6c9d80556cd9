// Locale-independent printing of integers as text.
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"

#include <limits>
#include <type_traits>

namespace Orlek
{
namespace Support
{
// The two digits of n stand at offsets 2n and 2n + 1, so 34 is found at 68 and 69. The extra byte
// holds the literal's terminator.
const char s_digitPairs[201] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

namespace
{
[[noreturn]] void ThrowNoRoom()
{
    ORLEK_THROW(NumberConversionInvalidDataException(MSG_KEY("NumToStrConvFailed")));
}

// Writes the digits of in_magnitude leftwards from io_end (exclusive)
// while in_room bytes remain in front; returns the first digit.
template <typename UWide, bool t_bufferAlwaysFits>
char* WriteDigits(UWide in_magnitude, char* io_end, std::size_t& io_room)
{
    char* pos = io_end;
    if (0 == in_magnitude)
    {
        // With t_bufferAlwaysFits the caller vouches for the space and these checks drop out, so a
        // buffer that is too short would be written in front of its start.
        if (!t_bufferAlwaysFits && (io_room < 1))
        {
            ThrowNoRoom();
        }
        *--pos = '0';
        // Room is counted down even when it is not checked here, because IntegerToString uses what
        // is left to place the minus sign.
        --io_room;
        return pos;
    }
    // Takes two digits per division: 12345 writes "45", then "23", and leaves 1 for the loop
    // below. When fewer than two bytes remain, the loop below takes over and throws once they run
    // out.
    while ((in_magnitude >= 10) && (t_bufferAlwaysFits || (io_room >= 2)))
    {
        const std::size_t pair = static_cast<std::size_t>(in_magnitude % 100) * 2;
        *--pos = s_digitPairs[pair + 1];
        *--pos = s_digitPairs[pair];
        in_magnitude /= 100;
        io_room -= 2;
    }
    while (0 != in_magnitude)
    {
        if (!t_bufferAlwaysFits && (io_room < 1))
        {
            ThrowNoRoom();
        }
        *--pos = static_cast<char>('0' + static_cast<int>(in_magnitude % 10));
        in_magnitude /= 10;
        --io_room;
    }
    return pos;
}
}  // namespace

// Writes the text against the end of the buffer and returns its first character, which is usually
// not io_buffer itself. For 42 and a length of 8, the NUL goes to index 7, the digits to 5 and 6,
// and the result is io_buffer + 5.
template <typename UWide, bool t_bufferAlwaysFits>
char* UIntegerToString(UWide in_value, std::uint16_t in_length, char* io_buffer)
{
    ORLEK_ASSERT(NULL != io_buffer);
    if (0 == in_length)
    {
        ThrowNoRoom();
    }
    io_buffer[in_length - 1] = '\0';
    std::size_t room = static_cast<std::size_t>(in_length) - 1;
    return WriteDigits<UWide, t_bufferAlwaysFits>(in_value, io_buffer + in_length - 1, room);
}

template <typename T>
char* CopyMinimumIntToBuffer(std::uint16_t in_length, char* io_buffer)
{
    static_assert(std::is_same<T, long long>::value, "only the 64-bit minimum has a fixed text");
    static const char s_minimum[] = "-9223372036854775808";
    const std::size_t textLength = sizeof(s_minimum) - 1;
    // The text has 20 characters, so with its terminator it needs a buffer of at least 21 bytes.
    ORLEK_ASSERT(in_length > textLength);
    char* start = io_buffer + in_length - 1 - textLength;
    // Runs up to and including textLength so that the terminator is copied too.
    for (std::size_t i = 0; i <= textLength; ++i)
    {
        start[i] = s_minimum[i];
    }
    return start;
}

// Prints a signed value right-aligned like UIntegerToString: the digits of the magnitude first,
// then the minus in front of them. The caller must use the returned pointer, which lies inside
// io_buffer.
template <typename T, typename Wide, typename UWide, bool t_bufferAlwaysFits>
char* IntegerToString(T in_value, std::uint16_t in_length, char* io_buffer)
{
    ORLEK_ASSERT(NULL != io_buffer);
    // Only a T as wide as Wide takes this shortcut; the minimum of a narrower type goes through
    // the general path below.
    if (t_bufferAlwaysFits && std::is_same<Wide, T>::value && (std::numeric_limits<T>::min() == in_value))
    {
        return CopyMinimumIntToBuffer<long long>(in_length, io_buffer);
    }
    if (0 == in_length)
    {
        ThrowNoRoom();
    }
    io_buffer[in_length - 1] = '\0';
    std::size_t room = static_cast<std::size_t>(in_length) - 1;
    const Wide wide = static_cast<Wide>(in_value);
    // The magnitude in unsigned arithmetic, so the minimum value needs no special case.
    const UWide magnitude =
        (wide < 0) ? static_cast<UWide>(0) - static_cast<UWide>(wide) : static_cast<UWide>(wide);
    char* start = WriteDigits<UWide, t_bufferAlwaysFits>(magnitude, io_buffer + in_length - 1, room);
    if (wide < 0)
    {
        // Checked in both modes. For -5 and a length of 2 the digit uses the only free byte, so
        // the sign has no place and this throws; a length of 3 is enough.
        if (room < 1)
        {
            ThrowNoRoom();
        }
        *--start = '-';
    }
    return start;
}

// Only these combinations can be linked from other sources; another type or buffer mode needs its
// own line.
template char* UIntegerToString<unsigned long long, false>(unsigned long long, std::uint16_t, char*);
template char* UIntegerToString<unsigned long long, true>(unsigned long long, std::uint16_t, char*);
template char* IntegerToString<short, long long, unsigned long long, false>(short, std::uint16_t, char*);
template char* IntegerToString<int, long long, unsigned long long, false>(int, std::uint16_t, char*);
template char* IntegerToString<signed char, long long, unsigned long long, true>(signed char, std::uint16_t,
                                                                                 char*);
template char* IntegerToString<short, long long, unsigned long long, true>(short, std::uint16_t, char*);
template char* IntegerToString<int, long long, unsigned long long, true>(int, std::uint16_t, char*);
template char* IntegerToString<long long, long long, unsigned long long, true>(long long, std::uint16_t,
                                                                               char*);
template char* CopyMinimumIntToBuffer<long long>(std::uint16_t, char*);
}  // namespace Support
}  // namespace Orlek
