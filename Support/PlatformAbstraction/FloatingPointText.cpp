// Locale-independent parsing and printing of floating-point numbers.
#include "Support/ConversionUtilities.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/NonFiniteValueStrings.h"
#include "Support/SupportExceptions.h"
#include "Support/orlek_strtod.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
const std::size_t MAX_FLOATING_POINT_TEXT_LENGTH = 2147483647;

const double powers10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

const double inverse_powers10[16] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                     1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

char ToUpperAscii(char in_char)
{
    return (('a' <= in_char) && ('z' >= in_char)) ? static_cast<char>(in_char - 'a' + 'A') : in_char;
}

// Compares exactly in_length characters of the text with the constant,
// its terminating NUL counting as a character; ASCII case is ignored
// whatever the locale.
bool MatchesWord(const char* in_text, std::size_t in_length, const char* in_word)
{
    const std::size_t wordLength = std::strlen(in_word);
    if (in_length > wordLength + 1)
    {
        return false;
    }
    for (std::size_t i = 0; i < in_length; ++i)
    {
        const char wordChar = (i < wordLength) ? in_word[i] : '\0';
        if (ToUpperAscii(in_text[i]) != ToUpperAscii(wordChar))
        {
            return false;
        }
    }
    return true;
}

[[noreturn]] void ThrowInvalid(const char* in_text, std::size_t in_length)
{
    ORLEK_THROW(NumberConversionInvalidDataException(
        MSG_KEY("StrToNumConvFailed"),
        std::vector<orlek_wstring>(1,
                                   orlek_wstring(in_text, static_cast<std::int32_t>(in_length), ENC_UTF8))));
}

// Exact doubles: every power of ten up to 10^22.
const double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsAsciiDigit(char in_char)
{
    return ('0' <= in_char) && ('9' >= in_char);
}

// Adds the run of digits at io_at to io_mantissa (wrapping past 2^64, which the caller's count of
// digits rules out) and returns how many there were. One subtraction tells a digit and gives its value:
// every bound double of every row comes through here.
std::ptrdiff_t AddDigits(const char*& io_at, const char* in_end, std::uint64_t& io_mantissa)
{
    const char* const begin = io_at;
    const char* at = io_at;
    std::uint64_t mantissa = io_mantissa;
    for (; at != in_end; ++at)
    {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
        if (9 < digit)
        {
            break;
        }
        mantissa = mantissa * 10 + digit;
    }
    io_at = at;
    io_mantissa = mantissa;
    return at - begin;
}

// The common short number, the whole of [in_begin, in_end), which starts with a digit or a point and
// a digit: digits, an optional point with digits, an optional exponent. When its digits make an
// integer of at most 2^53 and its power of ten is at most 22 either way, both are exact doubles and
// the one division or multiplication that joins them rounds correctly. False, with nothing set, for
// any other text.
bool ReadExactDecimal(const char* in_begin, const char* in_end, double& out_value)
{
    const char* at = in_begin;
    std::uint64_t mantissa = 0;
    std::ptrdiff_t digits = AddDigits(at, in_end, mantissa);
    int exponent = 0;
    if ((at != in_end) && ('.' == *at))
    {
        ++at;
        const std::ptrdiff_t fractionDigits = AddDigits(at, in_end, mantissa);
        digits += fractionDigits;
        exponent = -static_cast<int>(fractionDigits);
    }
    if ((19 < digits) || ((1ULL << 53) < mantissa))
    {
        return false;
    }
    // Without an exponent the power is that of at most 19 fraction digits, within range.
    if (at != in_end)
    {
        if (('e' != *at) && ('E' != *at))
        {
            return false;
        }
        ++at;
        const bool isNegative = (at != in_end) && ('-' == *at);
        at += ((at != in_end) && (('-' == *at) || ('+' == *at))) ? 1 : 0;
        int exponentDigits = 0;
        int value = 0;
        for (; (at != in_end) && IsAsciiDigit(*at) && (exponentDigits < 4); ++at, ++exponentDigits)
        {
            value = value * 10 + (*at - '0');
        }
        exponent += isNegative ? -value : value;
        if ((0 == exponentDigits) || (at != in_end) || (22 < exponent) || (-22 > exponent))
        {
            return false;
        }
    }
    const double whole = static_cast<double>(mantissa);
    out_value = (0 > exponent) ? whole / EXACT_POWERS_OF_TEN[-exponent] : whole * EXACT_POWERS_OF_TEN[exponent];
    return true;
}

// The number at in_begin, which starts with a digit or a point and a digit, when the exact short form
// does not take it; 0 and none without a number. Out of line: its string and its call keep registers and
// stack that the short form does not need.
[[gnu::noinline]] double ReadDecimalInFull(const char* in_text, const char* in_begin, const char* in_end,
                                           std::size_t& out_consumed)
{
    double value = 0.0;
    const std::from_chars_result parsed =
        std::from_chars(in_begin, in_end, value, std::chars_format::general);
    if (std::errc::result_out_of_range == parsed.ec)
    {
        // Beyond the range of a double: the C library gives the infinity or
        // the zero the text rounds to.
        const std::string copy(in_begin, parsed.ptr);
        value = orlek_strtod(copy.c_str(), nullptr);
    }
    else if (std::errc() != parsed.ec)
    {
        return 0.0;
    }
    out_consumed = static_cast<std::size_t>(parsed.ptr - in_text);
    return value;
}

// The double nearest to the decimal number at the start of the text, and the
// characters it took; 0 and none without a number.
// Leading blanks and a '+' are accepted. from_chars rounds correctly and
// never looks at the locale; it is handed only what follows the sign and
// starts with a digit, so that it cannot read words or hexadecimal forms.
double ReadDecimal(const char* in_text, std::size_t in_length, std::size_t& out_consumed)
{
    out_consumed = 0;
    const char* const end = in_text + in_length;
    const char* pos = in_text;
    while ((pos < end) && (1 <= *pos) && (32 >= *pos))
    {
        ++pos;
    }
    bool isNegative = false;
    if ((pos < end) && (('+' == *pos) || ('-' == *pos)))
    {
        isNegative = ('-' == *pos);
        ++pos;
    }
    const bool startsNumber =
        (pos < end) && (IsAsciiDigit(*pos) || (('.' == *pos) && (pos + 1 < end) && IsAsciiDigit(pos[1])));
    if (!startsNumber)
    {
        return 0.0;
    }
    double value = 0.0;
    if (ReadExactDecimal(pos, end, value))
    {
        out_consumed = in_length;
    }
    else
    {
        value = ReadDecimalInFull(in_text, pos, end, out_consumed);
        if (0 == out_consumed)
        {
            return 0.0;
        }
    }
    return isNegative ? -value : value;
}

// printf's "%.*g" of the C locale.
int PrintGeneral(char* out_buffer, int in_precision, double in_value)
{
    const int BUFFER_SIZE = 23;
    std::to_chars_result result = std::to_chars(out_buffer, out_buffer + BUFFER_SIZE - 1, in_value,
                                                std::chars_format::general, in_precision);
    ORLEK_ASSERT(std::errc() == result.ec);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out_buffer);
}
}  // namespace

template <typename T>
T ConvertStringToFloatingPoint(const char* in_text, std::size_t in_length, bool in_strict)
{
    ORLEK_ASSERT(NULL != in_text);

    if ((3 <= in_length) && (9 >= in_length))
    {
        const char first = ('-' == in_text[0]) ? in_text[1] : in_text[0];
        if (('i' == first) || ('I' == first) || ('n' == first) || ('N' == first))
        {
            if ((8 >= in_length) && MatchesWord(in_text, in_length, POS_INF_STR))
            {
                return std::numeric_limits<T>::infinity();
            }
            if ((4 <= in_length) && MatchesWord(in_text, in_length, NEG_INF_STR))
            {
                return -std::numeric_limits<T>::infinity();
            }
            if ((3 == in_length) && MatchesWord(in_text, in_length, NAN_STR))
            {
                return std::numeric_limits<T>::quiet_NaN();
            }
        }
    }

    ORLEK_ASSERT(in_length <= MAX_FLOATING_POINT_TEXT_LENGTH);

    // Both parsers read an empty text as a complete zero; it holds no number.
    if (in_strict && (0 == in_length))
    {
        ThrowInvalid(in_text, 0);
    }

    double result;
    if (ConversionUtilities::s_UseStdlibStrtod)
    {
        const std::string copy(in_text, in_length);
        char* end = nullptr;
        result = orlek_strtod(copy.c_str(), &end);
        if (in_strict && (end != copy.c_str() + in_length))
        {
            ThrowInvalid(in_text, in_length);
        }
    }
    else
    {
        std::size_t consumed = 0;
        result = ReadDecimal(in_text, in_length, consumed);
        if (in_strict && (consumed != in_length))
        {
            ThrowInvalid(in_text, in_length);
        }
    }
    return static_cast<T>(result);
}

template float ConvertStringToFloatingPoint<float>(const char*, std::size_t, bool);
template double ConvertStringToFloatingPoint<double>(const char*, std::size_t, bool);

int modp_dtoa3(char* out_buffer, std::uint16_t in_precision, double in_value)
{
    const int precision = (in_precision < 15) ? in_precision : 15;
    if (0.0 == in_value)
    {
        in_value = 0.0;
    }
    const bool isNegative = in_value < 0;
    const double magnitude = std::fabs(in_value);

    // Large, tiny and non-finite values take the general form.
    if (!(magnitude <= 2147483647.0) || (magnitude < inverse_powers10[precision]))
    {
        return PrintGeneral(out_buffer, precision, in_value);
    }

    double whole = std::floor(magnitude);
    const int wholeDigits =
        (0.0 == whole) ? 0 : NumberConverter::GetNumberOfDigits(static_cast<std::uint32_t>(whole));
    const int fractionDigits = precision - ((precision < wholeDigits) ? precision : wholeDigits);
    const double scaled = (magnitude - whole) * powers10[fractionDigits];
    std::uint64_t fraction = static_cast<std::uint64_t>(scaled);
    const double rest = scaled - static_cast<double>(fraction);

    if ((rest > 0.5) || ((0.5 == rest) && ((0 == fraction) || (0 != (fraction & 1)))))
    {
        ++fraction;
        if (static_cast<double>(fraction) >= powers10[fractionDigits])
        {
            whole += 1.0;
            fraction = 0;
        }
    }

    char* pos = out_buffer;
    if (isNegative)
    {
        *pos++ = '-';
    }
    char digits[24];
    char* wholeText = UIntegerToString<unsigned long long, true>(static_cast<unsigned long long>(whole),
                                                                 sizeof(digits), digits);
    const std::size_t wholeLength = std::strlen(wholeText);
    std::memcpy(pos, wholeText, wholeLength);
    pos += wholeLength;

    if ((0 < fractionDigits) && (0 != fraction))
    {
        *pos++ = '.';
        char* fractionText = pos;
        for (int i = fractionDigits - 1; i >= 0; --i)
        {
            fractionText[i] = static_cast<char>('0' + static_cast<int>(fraction % 10));
            fraction /= 10;
        }
        pos += fractionDigits;
        while ('0' == *(pos - 1))
        {
            --pos;
        }
    }
    *pos = '\0';
    return static_cast<int>(pos - out_buffer);
}
}  // namespace Support
}  // namespace Orlek
