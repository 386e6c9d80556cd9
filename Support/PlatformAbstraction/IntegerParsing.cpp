// Locale-independent parsing of integers from text, strict and lenient.
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
// orlek_wstring takes a 32-bit length, so a longer text is cut to the largest one it can express
// instead of wrapping to a negative number.
orlek_wstring MakeParameter(const char* in_text, std::size_t in_length)
{
    const std::size_t maxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return orlek_wstring(in_text, static_cast<std::int32_t>(in_length < maxLength ? in_length : maxLength),
                         ENC_UTF8);
}

std::vector<orlek_wstring> MakeParameters(const char* in_text, std::size_t in_length)
{
    return std::vector<orlek_wstring>(1, MakeParameter(in_text, in_length));
}

[[noreturn]] void ThrowInvalid(const char* in_text, std::size_t in_length)
{
    ORLEK_THROW(NumberConversionInvalidDataException(MSG_KEY("StrToNumConvFailed"),
                                                     MakeParameters(in_text, in_length)));
}

[[noreturn]] void ThrowUnsigned(const char* in_text, std::size_t in_length)
{
    ORLEK_THROW(NumberConversionOutOfRangeException(MSG_KEY("StrToNumConvFailedUnsigned"),
                                                    MakeParameters(in_text, in_length)));
}

// The sign decides the message: a negative text underflows, any other overflows.
[[noreturn]] void ThrowOutOfRange(bool in_isNegative, const char* in_text, std::size_t in_length)
{
    if (in_isNegative)
    {
        ORLEK_THROW(NumberConversionOutOfRangeException(MSG_KEY("StrToNumConvFailedUnderflow"),
                                                        MakeParameters(in_text, in_length)));
    }
    ORLEK_THROW(NumberConversionOutOfRangeException(MSG_KEY("StrToNumConvFailedOverflow"),
                                                    MakeParameters(in_text, in_length)));
}

inline bool IsDigit(char in_char)
{
    // Without the cast, a char with its high bit set could be negative and index in front of the
    // table.
    return 0 != NumberConverter::s_isDigitLookupTable[static_cast<unsigned char>(in_char)];
}

// v * 10 + d (or - d for a negative text) within T's range; false,
// with io_value unchanged, when the step would leave it.
template <typename T>
inline bool AccumulateDigit(T& io_value, char in_digit, bool in_isNegative)
{
    const T digit = static_cast<T>(in_digit - '0');
    if constexpr (std::is_signed<T>::value)
    {
        // Negative numbers are built downwards from zero because the minimum has no positive
        // counterpart in T.
        if (in_isNegative)
        {
            const T lowest = std::numeric_limits<T>::min();
            // Tests before multiplying, since signed overflow is undefined. Division truncates
            // towards zero, so for signed char the limit -128 splits into -12 and -8: from -12 the
            // digit 8 is accepted and gives -128, while 9 is refused.
            if ((io_value < lowest / 10) || ((io_value == lowest / 10) && (digit > -(lowest % 10))))
            {
                return false;
            }
            io_value = static_cast<T>(io_value * 10 - digit);
            return true;
        }
    }
    (void)in_isNegative;
    const T highest = std::numeric_limits<T>::max();
    // The same test upwards: for signed char 127 splits into 12 and 7, so 12 accepts the digit 7
    // and refuses 8.
    if ((io_value > highest / 10) || ((io_value == highest / 10) && (digit > highest % 10)))
    {
        return false;
    }
    io_value = static_cast<T>(io_value * 10 + digit);
    return true;
}

// The leading digits of a text, as many as T holds whatever they are (digits10, at most in_room),
// without the range check of each step; returns how many it read.
template <typename T>
inline std::size_t AccumulateFittingDigits(const char* in_text, std::size_t in_room, bool in_isNegative,
                                           T& io_value)
{
    // For a 32-bit int digits10 is 9, and even 999999999 fits. A tenth digit may or may not fit,
    // so it is left to AccumulateDigit.
    const std::size_t room = (in_room < static_cast<std::size_t>(std::numeric_limits<T>::digits10))
                                 ? in_room
                                 : static_cast<std::size_t>(std::numeric_limits<T>::digits10);
    std::size_t count = 0;
    for (; (count < room) && IsDigit(in_text[count]); ++count)
    {
        const T digit = static_cast<T>(in_text[count] - '0');
        io_value = static_cast<T>(in_isNegative ? (io_value * 10 - digit) : (io_value * 10 + digit));
    }
    return count;
}
}  // namespace

// Parses NUL-terminated text: an optional sign, a first run of digits that needs no range check,
// then the remaining digits one at a time through AccumulateDigit. Strict mode throws on any
// character that is not a digit. Lenient mode stops there and returns what it has, so "12ab" gives
// 12 and "ab" gives 0. A value out of range throws in both modes.
template <typename T, bool t_checkRange>
T StringToInteger(const char* in_text, bool in_strict)
{
    static_assert(t_checkRange, "values are always checked against the type's range");
    ORLEK_ASSERT(NULL != in_text);

    const char* pos = in_text;
    bool isNegative = false;
    if ('+' == *pos)
    {
        ++pos;
    }
    else if ('-' == *pos)
    {
        // For an unsigned type a minus is refused in both modes, whatever follows it, so even "-0"
        // throws.
        if (!std::is_signed<T>::value)
        {
            ThrowUnsigned(pos, std::strlen(pos));
        }
        isNegative = true;
        ++pos;
    }

    // Covers an empty text as well as a lone sign: an error when strict, zero when lenient.
    if ('\0' == *pos)
    {
        if (in_strict)
        {
            ThrowInvalid(pos, 0);
        }
        return 0;
    }

    T value = 0;
    // A NUL is no digit: the reading stops there.
    pos += AccumulateFittingDigits(pos, static_cast<std::size_t>(std::numeric_limits<T>::digits10), isNegative, value);
    // The range error is held back until the scan ends, so that a bad character can take
    // precedence. For signed char, "300x" is reported as invalid data in strict mode and as out of
    // range in lenient mode.
    bool isOutOfRange = false;
    for (; '\0' != *pos; ++pos)
    {
        if (!IsDigit(*pos))
        {
            if (in_strict)
            {
                ThrowInvalid(pos, std::strlen(pos));
            }
            break;
        }
        if (!isOutOfRange && !AccumulateDigit(value, *pos, isNegative))
        {
            isOutOfRange = true;
        }
    }
    if (isOutOfRange)
    {
        ThrowOutOfRange(isNegative, pos, std::strlen(pos));
    }
    return value;
}

// Parses exactly in_length bytes, so the text needs no terminator and a NUL inside it counts as an
// ordinary non-digit. Unlike the terminated form, an empty text throws even in lenient mode, and
// the errors thrown while scanning quote the whole text instead of its unread rest.
template <typename T, bool t_checkRange>
T StringToInteger(const char* in_text, std::size_t in_length, bool in_strict)
{
    static_assert(t_checkRange, "values are always checked against the type's range");
    ORLEK_ASSERT(NULL != in_text);

    if (0 == in_length)
    {
        ThrowInvalid(in_text, 0);
    }

    std::size_t index = 0;
    bool isNegative = false;
    if ('+' == in_text[0])
    {
        // A lone sign has a length but no digits: invalid when strict, zero when lenient.
        if (1 == in_length)
        {
            if (in_strict)
            {
                ThrowInvalid(in_text, 1);
            }
            return 0;
        }
        index = 1;
    }
    else if ('-' == in_text[0])
    {
        if (std::is_signed<T>::value)
        {
            if (1 == in_length)
            {
                if (in_strict)
                {
                    ThrowInvalid(in_text, 1);
                }
                return 0;
            }
            isNegative = true;
            index = 1;
        }
        else
        {
            // A minus text never yields an unsigned value.
            if (in_strict)
            {
                // Strict mode only chooses which exception is thrown. For an unsigned type "-12"
                // is a well-formed number of the wrong sign and goes to ThrowUnsigned, while "-"
                // and "-1x" are invalid data. Lenient mode skips the distinction.
                if (1 == in_length)
                {
                    ThrowInvalid(in_text, 1);
                }
                for (std::size_t i = 1; i < in_length; ++i)
                {
                    if (!IsDigit(in_text[i]))
                    {
                        ThrowInvalid(in_text, in_length);
                    }
                }
            }
            ThrowUnsigned(in_text, in_length);
        }
    }

    T value = 0;
    // The room passed is what remains after the sign, which keeps the first run from reading
    // beyond in_length.
    index += AccumulateFittingDigits(in_text + index, in_length - index, isNegative, value);
    bool isOutOfRange = false;
    // Resumes at the first character the quick run did not take, either a non-digit or a digit
    // that might exceed the range.
    for (; index < in_length; ++index)
    {
        if (!IsDigit(in_text[index]))
        {
            if (in_strict)
            {
                ThrowInvalid(in_text, in_length);
            }
            break;
        }
        if (!isOutOfRange && !AccumulateDigit(value, in_text[index], isNegative))
        {
            isOutOfRange = true;
        }
    }
    if (isOutOfRange)
    {
        ThrowOutOfRange(isNegative, in_text, in_length);
    }
    return value;
}

// The templates are defined in this source file, so other sources can link only against the
// combinations instantiated here. The two overloads have different lists, and a new type needs its
// own line in the one it uses.
template signed char StringToInteger<signed char, true>(const char*, bool);
template short StringToInteger<short, true>(const char*, bool);
template unsigned short StringToInteger<unsigned short, true>(const char*, bool);
template int StringToInteger<int, true>(const char*, bool);
template unsigned int StringToInteger<unsigned int, true>(const char*, bool);
template long long StringToInteger<long long, true>(const char*, bool);
template unsigned long long StringToInteger<unsigned long long, true>(const char*, bool);

template short StringToInteger<short, true>(const char*, std::size_t, bool);
template unsigned int StringToInteger<unsigned int, true>(const char*, std::size_t, bool);
template long long StringToInteger<long long, true>(const char*, std::size_t, bool);
}  // namespace Support
}  // namespace Orlek
