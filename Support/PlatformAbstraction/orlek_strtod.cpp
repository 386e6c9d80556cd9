#include "Support/orlek_strtod.h"

#include <locale.h>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace
{
// Written exponents beyond this plus the length of the mantissa count as
// that: the result has overflowed or underflowed already, whatever the
// digits. The mantissa's length matters: a thousand zeros and "e-1000" is 1.
const int MAX_EXPONENT = 19999;
const int MAX_EXPONENT_DIGITS = 18;

bool IsBlank(char in_char)
{
    return (' ' == in_char) || (('\t' <= in_char) && ('\r' >= in_char));
}

bool IsDigit(char in_char)
{
    return ('0' <= in_char) && ('9' >= in_char);
}

// The "C" locale, so that the host application's setlocale never changes
// the decimal point. glibc hands out its static C locale object here.
locale_t GetCLocale()
{
    static const locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_cLocale;
}
}  // namespace

namespace Orlek
{
namespace Support
{
double orlek_strtod(const char* in_text, char** out_end)
{
    const char* pos = in_text;
    while (IsBlank(*pos))
    {
        ++pos;
    }

    const char* numberStart = pos;
    if (('+' == *pos) || ('-' == *pos))
    {
        ++pos;
    }

    const char* mantissaStart = pos;
    bool hasDigit = false;
    while (IsDigit(*pos))
    {
        hasDigit = true;
        ++pos;
    }
    if ('.' == *pos)
    {
        ++pos;
        while (IsDigit(*pos))
        {
            hasDigit = true;
            ++pos;
        }
    }
    if (!hasDigit)
    {
        if (nullptr != out_end)
        {
            *out_end = const_cast<char*>(in_text);
        }
        return 0.0;
    }
    const char* mantissaEnd = pos;

    long exponent = 0;
    if (('e' == *pos) || ('E' == *pos))
    {
        const char* exponentPos = pos + 1;
        bool isNegativeExponent = false;
        if (('+' == *exponentPos) || ('-' == *exponentPos))
        {
            isNegativeExponent = ('-' == *exponentPos);
            ++exponentPos;
        }
        if (IsDigit(*exponentPos))
        {
            while ('0' == *exponentPos)
            {
                ++exponentPos;
            }
            int significantDigits = 0;
            while (IsDigit(*exponentPos))
            {
                if (significantDigits < MAX_EXPONENT_DIGITS)
                {
                    exponent = exponent * 10 + (*exponentPos - '0');
                }
                ++significantDigits;
                ++exponentPos;
            }
            const long limit = MAX_EXPONENT + static_cast<long>(mantissaEnd - mantissaStart);
            if ((MAX_EXPONENT_DIGITS < significantDigits) || (limit < exponent))
            {
                exponent = limit;
            }
            if (isNegativeExponent)
            {
                exponent = -exponent;
            }
            pos = exponentPos;
        }
    }

    // Hand the library only the accepted form, so that it cannot read hex
    // or words, and with the exponent already limited.
    std::string number;
    number.reserve(static_cast<std::size_t>(mantissaEnd - numberStart) + 8);
    if ('-' == *numberStart)
    {
        number.push_back('-');
    }
    number.append(mantissaStart, mantissaEnd);
    number.push_back('e');
    number.append(std::to_string(exponent));

    const int savedErrno = errno;
    const double result = strtod_l(number.c_str(), nullptr, GetCLocale());
    errno = savedErrno;

    if (nullptr != out_end)
    {
        *out_end = const_cast<char*>(pos);
    }
    return result;
}
}  // namespace Support
}  // namespace Orlek
