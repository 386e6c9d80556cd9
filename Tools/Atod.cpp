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
    char local[1280];
    const char* text = in_text;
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
        const size_t count = static_cast<size_t>(std::min<std::int32_t>(*io_length, 1279));
        std::memcpy(local, in_text, count);
        local[count] = '\0';
        text = local;
    }
    const char* p = text;
    while (*p >= 1 && *p <= 32)
    {
        ++p;
    }
    bool negative = false;
    if ('+' == *p || '-' == *p)
    {
        negative = ('-' == *p);
        ++p;
    }
    while ('0' == *p)
    {
        ++p;
    }

    std::uint64_t mantissa = 0;
    int exponent = 0;
    int taken = 0;
    bool droppedInteger = false;
    while (IsDigit(*p))
    {
        const char digit = *p;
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
        ++p;
    }
    if ('.' == *p)
    {
        ++p;
        if (!droppedInteger)
        {
            while (IsDigit(*p) && mantissa <= MANTISSA_LIMIT)
            {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                --exponent;
                ++p;
            }
        }
        if (IsDigit(*p))
        {
            RoundUp(mantissa, *p);
        }
        while (IsDigit(*p))
        {
            ++p;
        }
    }
    if ('e' == *p || 'E' == *p)
    {
        ++p;
        bool negativeExponent = false;
        if ('+' == *p || '-' == *p)
        {
            negativeExponent = ('-' == *p);
            ++p;
        }
        int value = 0;
        while (IsDigit(*p) && value < 309)
        {
            value = value * 10 + (*p - '0');
            ++p;
        }
        exponent += negativeExponent ? -value : value;
    }
    if (nullptr != io_length)
    {
        const bool afterDigit = p > text && IsDigit(p[-1]);
        const bool afterDigitAndMark = p - text >= 2 && '.' == p[-1] && IsDigit(p[-2]);
        *io_length = (afterDigit || afterDigitAndMark) ? static_cast<std::int32_t>(p - text) : -1;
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
