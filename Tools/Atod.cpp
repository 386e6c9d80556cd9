// Text to double conversion for the tools (atod).
#include "Support/Transcoders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
const int MIN_TABLE_EXPONENT = -307;
const int MAX_TABLE_EXPONENT = 308;

// The doubles nearest to 10^-307 .. 10^308, indexed by exponent + 307.
const double* _OneE()
{
    static const struct Table
    {
        double m_values[MAX_TABLE_EXPONENT - MIN_TABLE_EXPONENT + 1];

        Table()
        {
            for (int e = MIN_TABLE_EXPONENT; e <= MAX_TABLE_EXPONENT; ++e)
            {
                // No decimal mark in the text, so the locale cannot interfere.
                char text[16];
                std::snprintf(text, sizeof(text), "1e%d", e);
                m_values[e - MIN_TABLE_EXPONENT] = std::strtod(text, nullptr);
            }
        }
    } s_table;
    return s_table.m_values;
}

double PowerOfTen(int in_exponent)
{
    return _OneE()[in_exponent - MIN_TABLE_EXPONENT];
}

const std::uint64_t MANTISSA_LIMIT = 1844674407370955160ULL;
const std::uint64_t MANTISSA_MAX = std::numeric_limits<std::uint64_t>::max();

bool IsDigit(char in_c)
{
    return in_c >= '0' && in_c <= '9';
}

void RoundUp(std::uint64_t& io_mantissa, char in_digit)
{
    if (in_digit >= '5' && MANTISSA_MAX != io_mantissa)
    {
        ++io_mantissa;
    }
}

// The characters of a text up to a limit; past it every character reads as the NUL that ends a text.
class Text
{
public:
    Text(const char* in_text, std::size_t in_limit) : m_text(in_text), m_limit(in_limit) {}

    char operator[](std::size_t in_at) const { return (in_at < m_limit) ? m_text[in_at] : '\0'; }

private:
    const char* m_text;
    std::size_t m_limit;
};

// The doubles nearest to 10^0 .. 10^-18: what PowerOfTen gives for those exponents.
const double NEGATIVE_POWERS_OF_TEN[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                         1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13,
                                         1e-14, 1e-15, 1e-16, 1e-17, 1e-18};
const int PLAIN_DIGITS = 18;

// A text that is nothing but an optional minus, digits and an optional mark with digits after it,
// eighteen digits at most: the general reading below takes every digit into its mantissa and
// multiplies by the same power of ten, so this one pass gives the same double. Most numbers of a
// result are such. False, with nothing set, for any other text.
bool ReadPlainDecimal(const char* in_text, std::size_t in_length, double& out_value)
{
    const char* at = in_text;
    const char* const end = in_text + in_length;
    const bool negative = (at != end) && ('-' == *at);
    at += negative ? 1 : 0;
    const char* const digitsStart = at;
    std::uint64_t mantissa = 0;
    while ((at != end) && IsDigit(*at))
    {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
        ++at;
    }
    const long wholeDigits = at - digitsStart;
    long fractionDigits = 0;
    if ((at != end) && ('.' == *at))
    {
        const char* const fractionStart = ++at;
        while ((at != end) && IsDigit(*at))
        {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
            ++at;
        }
        fractionDigits = at - fractionStart;
        if (0 == fractionDigits)
        {
            return false;
        }
    }
    if ((at != end) || (0 == wholeDigits) || (wholeDigits + fractionDigits > PLAIN_DIGITS))
    {
        return false;
    }
    double result = static_cast<double>(mantissa);
    if ((0 != fractionDigits) && (0 != mantissa))
    {
        result = result * NEGATIVE_POWERS_OF_TEN[fractionDigits];
    }
    out_value = negative ? -result : result;
    return true;
}

double MantissaToDouble(std::uint64_t in_mantissa)
{
    if (in_mantissa >= (1ULL << 63))
    {
        return static_cast<double>(in_mantissa >> 1) * 2.0;
    }
    return static_cast<double>(in_mantissa);
}
}  // namespace

double atod(const char* in_text, std::int32_t* io_length)
{
    // With a length, the text is read up to that length (at most 1279 characters) or its first NUL,
    // whichever comes first: what a NUL-terminated copy of that much would hold, read in place.
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (nullptr != io_length)
    {
        if (*io_length <= 0)
        {
            if (*io_length < 0)
            {
                *io_length = -1;
            }
            return 0.0;
        }
        limit = static_cast<std::size_t>(std::min<std::int32_t>(*io_length, 1279));
        double plain = 0.0;
        if (ReadPlainDecimal(in_text, limit, plain))
        {
            return plain;
        }
    }
    const Text text(in_text, limit);
    std::size_t at = 0;
    while (text[at] >= 1 && text[at] <= 32)
    {
        ++at;
    }
    bool negative = false;
    if ('+' == text[at] || '-' == text[at])
    {
        negative = ('-' == text[at]);
        ++at;
    }
    while ('0' == text[at])
    {
        ++at;
    }

    std::uint64_t mantissa = 0;
    int exponent = 0;
    int taken = 0;
    bool droppedInteger = false;
    while (IsDigit(text[at]))
    {
        const char digit = text[at];
        if (taken < 19 || (19 == taken && mantissa <= MANTISSA_LIMIT))
        {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit - '0');
            ++taken;
        }
        else
        {
            if (!droppedInteger)
            {
                RoundUp(mantissa, digit);
            }
            droppedInteger = true;
            ++exponent;
        }
        ++at;
    }
    if ('.' == text[at])
    {
        ++at;
        if (!droppedInteger)
        {
            while (IsDigit(text[at]) && mantissa <= MANTISSA_LIMIT)
            {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[at] - '0');
                --exponent;
                ++at;
            }
        }
        if (IsDigit(text[at]))
        {
            RoundUp(mantissa, text[at]);
        }
        while (IsDigit(text[at]))
        {
            ++at;
        }
    }
    if ('e' == text[at] || 'E' == text[at])
    {
        ++at;
        bool negativeExponent = false;
        if ('+' == text[at] || '-' == text[at])
        {
            negativeExponent = ('-' == text[at]);
            ++at;
        }
        int value = 0;
        while (IsDigit(text[at]) && value < 309)
        {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        exponent += negativeExponent ? -value : value;
    }
    if (nullptr != io_length)
    {
        const bool afterDigit = at > 0 && IsDigit(text[at - 1]);
        const bool afterDigitAndMark = at >= 2 && '.' == text[at - 1] && IsDigit(text[at - 2]);
        *io_length = (afterDigit || afterDigitAndMark) ? static_cast<std::int32_t>(at) : -1;
    }

    double result = MantissaToDouble(mantissa);
    if (0 != exponent && 0 != mantissa)
    {
        if (exponent < -344)
        {
            result = 0.0;
        }
        else if (exponent < -307)
        {
            result = result * 1e-40 * PowerOfTen(exponent + 40);
        }
        else if (exponent <= 287)
        {
            result = result * PowerOfTen(exponent);
        }
        else if (exponent <= 308)
        {
            const double product = result * PowerOfTen(exponent);
            if (product <= DBL_MAX)
            {
                result = product;
            }
            else
            {
                const double reference = 1.7976931348623155e288;
                const double scaled = result * PowerOfTen(exponent - 20);
                result = std::fabs(scaled - reference) / reference < std::ldexp(1.0, -52)
                             ? DBL_MAX
                             : std::numeric_limits<double>::infinity();
            }
        }
        else
        {
            result = std::numeric_limits<double>::infinity();
        }
    }
    return negative ? -result : result;
}
