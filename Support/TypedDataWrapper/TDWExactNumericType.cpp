/*
 * Implements an exact decimal number as a sign, a large-integer magnitude and a power-of-ten
 * exponent, so 12.50 is 1250 with exponent -2; a scale is the negated exponent. Text, integers,
 * floating-point values and SQL numeric structures are brought into this form, and comparison,
 * addition, rounding and the conversions back shift the magnitude by powers of ten. One number can
 * have several forms, which comparison and hashing have to level out. A failed non-strict parse is
 * only recorded in a flag, which the arithmetic does not consult.
 */
#include "Support/TDWExactNumericType.h"

#include "Support/ErrorException.h"
#include "Support/MurmurHashUtility.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <sqltypes.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace Orlek
{
namespace Support
{

namespace
{

// Passed to ThrowInvalidArgument instead of a file name when the parser meets a character that
// cannot belong to a number.
const char* const UNIT_NAME = "TypedDataWrapper/LargeInteger";

template <typename T>
bool IsNegativeValue(T in_value)
{
    // Decided at compile time, so that unsigned types never compile a comparison with zero that
    // could not be true.
    if constexpr (std::is_signed<T>::value)
    {
        return in_value < 0;
    }
    else
    {
        (void)in_value;
        return false;
    }
}
// The largest scale that fits a signed 16-bit number.
const int32_t MAX_FRACTION_DIGITS = 32767;
// The short form of a value: digits that fit an unsigned 64-bit number, in a text too short for
// its exponent to reach the limits of a scale.
const int32_t MAX_SHORT_DIGITS = 19;
const size_t MAX_SHORT_TEXT = 64;

// Whether the value's exponent has a scale (its negation) that GetScale()
// returns as it is; the range is kept symmetric.
bool IsScaleExponent(int32_t in_exponent)
{
    // -32768 would fit 16 bits, but its negation would not, so it is refused.
    return (in_exponent >= -32767) && (in_exponent <= 32767);
}

void TraceCaught(const ErrorException& in_exception)
{
    // The message is built only while tracing is on, as formatting the exception costs time.
    if (0 != orlek_trace_mode)
    {
        ORLEK_TRACE(1, "Exception: %s", in_exception.ToString().GetAsAnsiString(ENC_UTF8).c_str());
    }
}

uint64_t DoubleBits(double in_value)
{
    uint64_t bits = 0;
    // Copying the bytes is the defined way to see the bits of a floating-point value; reading
    // through a cast pointer would break the aliasing rules.
    std::memcpy(&bits, &in_value, sizeof(bits));
    return bits;
}

uint32_t FloatBits(float in_value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &in_value, sizeof(bits));
    return bits;
}

}  // namespace

TDWExactNumericType::TDWExactNumericType() : m_exponent(0), m_magnitude(), m_sign(1), m_isInvalid(false) {}

// A magnitude of 1250 with scale 2 means 12.50. Of in_sign only its being negative counts, so 0
// makes a positive value.
TDWExactNumericType::TDWExactNumericType(uint64_t in_magnitude, int32_t in_scale, int16_t in_sign)
    : m_exponent(-in_scale), m_magnitude(in_magnitude), m_sign(in_sign < 0 ? -1 : 1), m_isInvalid(false)
{
}

TDWExactNumericType::TDWExactNumericType(uint32_t in_magnitude, int32_t in_scale, int16_t in_sign)
    : m_exponent(-in_scale), m_magnitude(in_magnitude), m_sign(in_sign < 0 ? -1 : 1), m_isInvalid(false)
{
}

// The magnitude is negated in unsigned 64-bit arithmetic: an int8_t of -128 is widened and
// subtracted from 0 to give 128. Negating in the signed type would overflow for the smallest
// int64_t.
#define ORLEK_EXACT_FROM_INTEGER(T)                                                                        \
    TDWExactNumericType::TDWExactNumericType(T in_value) : TDWExactNumericType()                           \
    {                                                                                                      \
        *this = in_value;                                                                                  \
    }                                                                                                      \
    TDWExactNumericType& TDWExactNumericType::operator=(T in_value)                                        \
    {                                                                                                      \
        const bool isNegative = IsNegativeValue(in_value);                                                 \
        const uint64_t magnitude = isNegative ? 0u - static_cast<uint64_t>(static_cast<int64_t>(in_value)) \
                                              : static_cast<uint64_t>(in_value);                           \
        FromUInt64(magnitude, isNegative);                                                                 \
        return *this;                                                                                      \
    }

ORLEK_EXACT_FROM_INTEGER(int8_t)
ORLEK_EXACT_FROM_INTEGER(uint8_t)
ORLEK_EXACT_FROM_INTEGER(int16_t)
ORLEK_EXACT_FROM_INTEGER(uint16_t)
ORLEK_EXACT_FROM_INTEGER(int32_t)
ORLEK_EXACT_FROM_INTEGER(uint32_t)
ORLEK_EXACT_FROM_INTEGER(int64_t)
ORLEK_EXACT_FROM_INTEGER(uint64_t)

#undef ORLEK_EXACT_FROM_INTEGER

TDWExactNumericType::TDWExactNumericType(float in_value) : TDWExactNumericType()
{
    FromSingle(in_value);
}

TDWExactNumericType::TDWExactNumericType(double in_value) : TDWExactNumericType()
{
    FromDouble(in_value);
}

TDWExactNumericType::TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_value) : TDWExactNumericType()
{
    // Only the bytes that the precision can need are read: precision 5 means at most 99999, which
    // takes 17 bits and so 3 bytes. A precision outside the table gives -1 and falls back to the
    // whole array.
    int16_t bytes = ComputeMaximumNumberBytesForPrecision(in_value.precision);
    if (bytes < 0 || bytes > SQL_MAX_NUMERIC_LEN)
    {
        bytes = SQL_MAX_NUMERIC_LEN;
    }
    // The cast through int8_t keeps a negative scale negative. A sign of 1 means positive in this
    // structure.
    Set(in_value.val, bytes, 1 == in_value.sign, static_cast<int16_t>(static_cast<int8_t>(in_value.scale)),
        true);
}

TDWExactNumericType::TDWExactNumericType(const char* in_text, size_t in_length, bool in_strict)
    : TDWExactNumericType()
{
    Set(in_text, in_length, in_strict);
}

TDWExactNumericType::TDWExactNumericType(const TDWExactNumericType& in_other)
    : m_exponent(in_other.m_exponent),
      m_magnitude(in_other.m_magnitude),
      m_sign(in_other.m_sign),
      m_isInvalid(false)
{
}

TDWExactNumericType& TDWExactNumericType::operator=(const TDWExactNumericType& in_other)
{
    m_exponent = in_other.m_exponent;
    m_magnitude = in_other.m_magnitude;
    m_sign = in_other.m_sign;
    m_isInvalid = in_other.m_isInvalid;
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator=(float in_value)
{
    FromSingle(in_value);
    return *this;
}

TDWExactNumericType& TDWExactNumericType::operator=(double in_value)
{
    FromDouble(in_value);
    return *this;
}

// Sets all four fields, so nothing of the earlier value survives an assignment, its invalid flag
// included.
void TDWExactNumericType::FromUInt64(uint64_t in_magnitude, bool in_isNegative)
{
    m_magnitude = LargeInteger(in_magnitude);
    m_exponent = 0;
    m_sign = in_isNegative ? -1 : 1;
    m_isInvalid = false;
}

void TDWExactNumericType::Set(const char* in_text, size_t in_length, bool in_strict)
{
    if (in_strict)
    {
        FromString(in_text, in_length);
        return;
    }
    // Only ErrorException is turned into the flag; other exceptions still reach the caller of a
    // non-strict parse.
    try
    {
        FromString(in_text, in_length);
    }
    catch (const ErrorException& e)
    {
        TraceCaught(e);
        m_isInvalid = true;
    }
}

void TDWExactNumericType::Set(const uint8_t* in_bytes, int16_t in_length, bool in_isPositive,
                              int16_t in_scale, bool in_strict)
{
    const char* problem = nullptr;
    if (in_length < 0)
    {
        problem = "Negative value length";
    }
    else if (in_length >= 56)
    {
        problem = "Value length out-of-range";
    }
    if (problem)
    {
        if (in_strict)
        {
            TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_RANGE, {problem, "Set"});
        }
        // Magnitude, exponent and sign keep their earlier contents, so only the flag tells that
        // the bytes were refused.
        m_isInvalid = true;
        return;
    }
    uint32_t words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (int16_t i = 0; i < in_length; ++i)
    {
        // The bytes come lowest first: byte 5 goes into word 1, shifted left by 8 bits.
        words[i / 4] |= static_cast<uint32_t>(in_bytes[i]) << (8 * (i % 4));
    }
    // Rounds up to whole words, so 5 bytes take 2, then drops zero words from the top so that the
    // count covers significant words only. A length of 0 gives a count of 0.
    uint16_t count = static_cast<uint16_t>((in_length + 3) / 4);
    while (count > 0 && 0 == words[count - 1])
    {
        --count;
    }
    m_magnitude = LargeInteger(words, count);
    m_exponent = -static_cast<int32_t>(in_scale);
    m_sign = in_isPositive ? 1 : -1;
}

// The quick way for plain short numbers. Returning false is not an error: no member has been
// touched by then, and FromString goes on to its full parser, which handles exponents and long
// numbers and reports bad text.
bool TDWExactNumericType::FromShortString(const char* in_text, size_t in_length)
{
    if ((nullptr == in_text) || (0 == in_length) || (in_length > MAX_SHORT_TEXT))
    {
        return false;
    }
    size_t position = 0;
    int8_t sign = 1;
    if (('+' == in_text[0]) || ('-' == in_text[0]))
    {
        sign = ('-' == in_text[0]) ? -1 : 1;
        ++position;
    }
    uint64_t magnitude = 0;
    int32_t significantDigits = 0;
    int32_t fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; position < in_length; ++position)
    {
        const char c = in_text[position];
        if ('.' == c)
        {
            if (seenPoint)
            {
                return false;
            }
            seenPoint = true;
            continue;
        }
        const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
        if (digit > 9)
        {
            return false;
        }
        seenDigit = true;
        // Zeros right after the point count here although they add no significant digit: 0.05
        // gives magnitude 5 with two fraction digits, so exponent -2.
        fractionDigits += seenPoint ? 1 : 0;
        // Leading zeros add nothing, also those right after the point of a zero integer part.
        if ((0 != magnitude) || (0 != digit))
        {
            // Nineteen digits are at most 9999999999999999999, which is below 2^64; a twentieth
            // could overflow the multiplication.
            if (MAX_SHORT_DIGITS == significantDigits)
            {
                return false;
            }
            magnitude = magnitude * 10 + digit;
            ++significantDigits;
        }
    }
    if (!seenDigit)
    {
        return false;
    }
    int32_t exponent = -fractionDigits;
    // Without a point, trailing zeros move into the exponent, so 1200 becomes 12 with exponent 2.
    // With a point they stay, so 12.00 keeps its scale of 2. Zero is left out because the loop
    // would never end on it.
    if (!seenPoint && (0 != magnitude))
    {
        while (0 == magnitude % 10)
        {
            magnitude /= 10;
            ++exponent;
        }
    }
    m_magnitude = LargeInteger(magnitude);
    m_exponent = exponent;
    m_sign = sign;
    return true;
}

void TDWExactNumericType::FromString(const char* in_text, size_t in_length)
{
    if (FromShortString(in_text, in_length))
    {
        return;
    }
    const std::string text = in_text ? std::string(in_text, in_length) : std::string();
    auto fail = [&text]() { TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_STRING, {text, "ToString"}); };

    // Reset before the checks, so that text refused below leaves a zero magnitude and exponent
    // instead of the previous number.
    m_exponent = 0;
    m_sign = 1;
    m_magnitude.Clear();
    if (nullptr == in_text || 0 == in_length)
    {
        fail();
    }
    size_t position = 0;
    if ('+' == in_text[0] || '-' == in_text[0])
    {
        m_sign = ('-' == in_text[0]) ? -1 : 1;
        ++position;
        // A sign with nothing after it is accepted as zero.
        if (position == in_length)
        {
            return;
        }
    }

    // Collect the digits: integer part (without leading zeros), then the fraction.
    std::string digits;
    bool seenPoint = false;
    bool seenDigit = false;
    int64_t fractionDigits = 0;
    while (position < in_length)
    {
        const char c = in_text[position];
        // Letters sort above the digits, so this stops at an exponent mark. Which character it was
        // is checked after the loop.
        if (c > '9')
        {
            break;
        }
        if ('.' == c)
        {
            if (seenPoint)
            {
                fail();
            }
            seenPoint = true;
        }
        else if (c < '0')
        {
            // Not a character of a number: the digit parser's own refusal.
            TDWErrors::ThrowInvalidArgument("FromString", UNIT_NAME, __LINE__);
        }
        else
        {
            seenDigit = true;
            if (seenPoint)
            {
                ++fractionDigits;
            }
            // Leading zeros, also those right after the point of a zero integer part.
            if (!digits.empty() || '0' != c)
            {
                digits.push_back(c);
            }
        }
        ++position;
    }

    bool hasExponentPart = false;
    int32_t exponentPart = 0;
    if (position < in_length)
    {
        if ('e' != in_text[position] && 'E' != in_text[position])
        {
            fail();
        }
        ++position;
        // Whatever the converter reports is traced and replaced by the error that carries the
        // whole text.
        try
        {
            exponentPart =
                NumberConverter::ConvertStringToInt16(in_text + position, in_length - position, true);
        }
        catch (const ErrorException& e)
        {
            TraceCaught(e);
            fail();
        }
        hasExponentPart = true;
    }
    // Refuses a lone point and e5, which have no digit before the exponent.
    if (!seenDigit || fractionDigits > MAX_FRACTION_DIGITS)
    {
        fail();
    }

    if (digits.empty())
    {
        // A zero takes its exponent from one source only: 0e5 gets 5, and a point without an
        // exponent part gives the negated number of fraction digits. With both, as in 0.00e5, it
        // stays 0.
        int32_t zeroExponent = 0;
        if (seenPoint && !hasExponentPart)
        {
            zeroExponent = -static_cast<int32_t>(fractionDigits);
        }
        else if (hasExponentPart && !seenPoint)
        {
            zeroExponent = exponentPart;
        }
        if (!IsScaleExponent(zeroExponent))
        {
            fail();
        }
        m_exponent = zeroExponent;
        return;
    }

    int32_t exponent = -static_cast<int32_t>(fractionDigits);
    if (!seenPoint)
    {
        // The same reduction as in FromShortString. It runs before the length check, so a 1 with a
        // long row of zeros does not count as too long.
        while (digits.size() > 1 && '0' == digits.back())
        {
            digits.pop_back();
            ++exponent;
        }
    }
    if (digits.size() > static_cast<size_t>(MAX_DIGITS))
    {
        // Set before throwing, so the flag remains even when a strict caller catches the
        // exception.
        m_isInvalid = true;
        TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_RANGE, {text, "ToString"});
    }
    // 1.50e3 has the digits 150 and two fraction digits, so its exponent is -2 + 3 = 1.
    exponent += exponentPart;
    // Trailing zeros after a point count too: the value's own text, written without
    // a point, moves them into the exponent when it is read back.
    const size_t trailingZeros = seenPoint ? digits.size() - 1 - digits.find_last_not_of('0') : 0;
    // For 1.50e3, with one trailing zero, both 1 and 2 have to be in range.
    if (!IsScaleExponent(exponent) || !IsScaleExponent(exponent + static_cast<int32_t>(trailingZeros)))
    {
        fail();
    }
    m_magnitude.FromString(digits.data(), static_cast<int32_t>(digits.size()));
    m_exponent = exponent;
}

void TDWExactNumericType::FromDouble(double in_value)
{
    m_magnitude.Clear();
    m_exponent = 0;
    m_sign = 1;
    m_isInvalid = false;
    // Negative zero compares equal to 0.0 as well, so it is stored with a positive sign.
    if (0.0 == in_value)
    {
        return;
    }
    const uint64_t bits = DoubleBits(in_value);
    m_sign = (bits >> 63) ? -1 : 1;
    const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((static_cast<uint64_t>(1) << 52) - 1);
    // A normal number has a leading one bit that is not stored and has to be put back. A biased
    // exponent of 0 marks a subnormal number, which has none.
    const uint64_t mantissa = biased ? fraction | (static_cast<uint64_t>(1) << 52) : fraction;
    // The mantissa is read as an integer, so the 52 fraction bits come off the exponent too: 1023
    // + 52 = 1075. For 1.5 the biased exponent is 1023, which gives 2^-52 times 1.5 * 2^52.
    const int32_t pow2 = biased ? biased - 1075 : -1074;
    m_exponent = m_magnitude.SetValueScaleByPow2(mantissa, static_cast<int16_t>(pow2));
    const int32_t digits = m_magnitude.DigitCount();
    if (digits >= 18)
    {
        // Seventeen significant digits are enough to tell any two doubles apart. With 20 digits
        // the magnitude is scaled by 10^-3 and the exponent grows by 3, which keeps the size of
        // the number.
        m_magnitude.ScaleByPow10AndRound(17 - digits);
        m_exponent += digits - 17;
    }
}

void TDWExactNumericType::FromSingle(float in_value)
{
    m_magnitude.Clear();
    m_exponent = 0;
    m_sign = 1;
    m_isInvalid = false;
    if (0.0f == in_value)
    {
        return;
    }
    const uint32_t bits = FloatBits(in_value);
    m_sign = (bits >> 31) ? -1 : 1;
    const int32_t biased = static_cast<int32_t>((bits >> 23) & 0xFF);
    const uint32_t fraction = bits & ((1u << 23) - 1);
    const uint64_t mantissa = biased ? (fraction | (1u << 23)) : fraction;
    // As for double, with a bias of 127 and 23 fraction bits. 0.5 has biased exponent 126 and
    // mantissa 2^23, so the power is -24.
    const int32_t pow2 = biased ? biased - 150 : -149;
    m_exponent = m_magnitude.SetValueScaleByPow2(mantissa, static_cast<int16_t>(pow2));
    const int32_t digits = m_magnitude.DigitCount();
    // Nine significant digits are enough to tell any two single-precision values apart.
    if (digits >= 10)
    {
        m_magnitude.ScaleByPow10AndRound(9 - digits);
        m_exponent += digits - 9;
    }
}

// Counts the digits needed to write the number out: 12 with exponent 3 takes 5. For 0.005 the
// single digit is fewer than the scale, so the result is 3.
int32_t TDWExactNumericType::GetPrecision() const
{
    const int32_t digits = m_magnitude.DigitCount();
    if (m_exponent > 0)
    {
        return digits + m_exponent;
    }
    const int32_t scale = -m_exponent;
    return digits > scale ? digits : scale;
}

bool TDWExactNumericType::HasFraction() const
{
    if (m_exponent >= 0 || IsZero())
    {
        return false;
    }
    LargeInteger quotient(m_magnitude);
    LargeInteger remainder;
    // Asks for the value, not the scale: 12.00 is 1200 with exponent -2, and dividing by 100
    // leaves no remainder, so it has no fraction.
    quotient.ScaleByPow10(m_exponent, &remainder);
    return !remainder.IsZero();
}

int32_t TDWExactNumericType::Compare(const TDWExactNumericType& in_other) const
{
    // Zeros are settled first because their sign and exponent must not count: negative zero equals
    // zero, and against any other number only that number's sign decides.
    const bool leftZero = IsZero();
    const bool rightZero = in_other.IsZero();
    if (leftZero && rightZero)
    {
        return 0;
    }
    if (leftZero)
    {
        return in_other.m_sign > 0 ? -1 : 1;
    }
    if (rightZero)
    {
        return m_sign > 0 ? 1 : -1;
    }
    if (m_sign != in_other.m_sign)
    {
        return m_sign > in_other.m_sign ? 1 : -1;
    }
    int32_t result = 0;
    if (m_exponent == in_other.m_exponent)
    {
        result = m_magnitude.Compare(in_other.m_magnitude);
    }
    else
    {
        // The operand with the larger exponent is scaled down to the smaller one, where both are
        // whole multiples of the same unit. For 1.5 and 1.50 the magnitude 15 becomes 150 and the
        // two are equal.
        const bool scaleLeft = m_exponent > in_other.m_exponent;
        const int32_t difference =
            scaleLeft ? m_exponent - in_other.m_exponent : in_other.m_exponent - m_exponent;
        LargeInteger scaled(scaleLeft ? m_magnitude : in_other.m_magnitude);
        // Neither operand is zero here, so a shift this large must outgrow any magnitude, and the
        // scaling can be skipped.
        if (difference > MAX_DIGITS + 1 || scaled.ScaleByPow10(difference))
        {
            // The scaled operand no longer fits: it is the larger in magnitude.
            result = scaleLeft ? 1 : -1;
        }
        else
        {
            result = scaleLeft ? scaled.Compare(in_other.m_magnitude) : m_magnitude.Compare(scaled);
        }
    }
    // So far only magnitudes were compared. For -3 and -2 that gives 1, and the common sign turns
    // it into -1.
    return result * m_sign;
}

bool TDWExactNumericType::operator==(int32_t in_value) const
{
    // Compares by value, so 5.00 equals 5.
    return 0 == Compare(TDWExactNumericType(in_value));
}

bool TDWExactNumericType::operator>=(int32_t in_value) const
{
    return Compare(TDWExactNumericType(in_value)) >= 0;
}

bool TDWExactNumericType::operator<(int32_t in_value) const
{
    return Compare(TDWExactNumericType(in_value)) < 0;
}

// Writes a text that does not depend on the form of the number, so that equal values hash alike:
// 12.00 and 12 both give 12. The text is not terminated; the returned length says where it ends.
int32_t TDWExactNumericType::ToCharKey(char* out_buffer) const
{
    if (IsZero())
    {
        out_buffer[0] = '0';
        return 1;
    }
    const int32_t digits = m_magnitude.DigitCount();
    const int64_t magnitudeOfExponent = m_exponent < 0 ? -static_cast<int64_t>(m_exponent) : m_exponent;
    // Numbers that might not fit the buffer share one key. They hash alike and only Compare can
    // tell them apart.
    if (magnitudeOfExponent + digits + 2 > MAX_DIGITS)
    {
        out_buffer[0] = 'X';
        return 1;
    }
    char text[MAX_KEY_LENGTH];
    const int32_t scale = m_exponent < 0 ? -m_exponent : 0;
    int32_t length = m_magnitude.ToString(text, scale);
    if (m_exponent > 0)
    {
        for (int32_t i = 0; i < m_exponent; ++i)
        {
            text[length++] = '0';
        }
    }
    else if (scale > 0)
    {
        // Only zeros after the point may go; those of a whole number such as 100 are part of its
        // value.
        while (length > 0 && '0' == text[length - 1])
        {
            --length;
        }
        if (length > 0 && '.' == text[length - 1])
        {
            --length;
        }
    }
    int32_t out = 0;
    if (m_sign < 0)
    {
        out_buffer[out++] = '-';
    }
    std::memcpy(out_buffer + out, text, length);
    return out + length;
}

uint64_t TDWExactNumericType::Hash(uint32_t in_seed) const
{
    char key[MAX_KEY_LENGTH];
    const int32_t length = ToCharKey(key);
    return MurmurHashUtility::Hash(key, static_cast<uint32_t>(length), in_seed);
}

// The caller owns the returned array and has to free it with delete[].
char* TDWExactNumericType::ToCharArray(int32_t& out_length, bool in_keepLeadingZero) const
{
    const int64_t magnitudeOfExponent = m_exponent < 0 ? -static_cast<int64_t>(m_exponent) : m_exponent;
    const int32_t digits = m_magnitude.DigitCount();
    // The four extra characters cover a sign, a leading zero, the point and the terminator.
    std::unique_ptr<char[]> text(new char[magnitudeOfExponent + digits + 4]);
    char* out = text.get();
    // A zero is written without a sign but keeps its decimal places, so exponent -2 gives 0.00. A
    // positive exponent adds nothing.
    if (IsZero())
    {
        *out++ = '0';
        if (m_exponent < 0)
        {
            *out++ = '.';
            for (int64_t i = 0; i < magnitudeOfExponent; ++i)
            {
                *out++ = '0';
            }
        }
    }
    else
    {
        if (m_sign < 0)
        {
            *out++ = '-';
        }
        if (m_exponent < 0)
        {
            // The integer part is empty when there are no more digits than decimal places, as for
            // 5 with exponent -2.
            if (in_keepLeadingZero && digits <= -m_exponent)
            {
                *out++ = '0';
            }
            out += m_magnitude.ToString(out, -m_exponent);
        }
        else
        {
            out += m_magnitude.ToString(out, 0);
            for (int32_t i = 0; i < m_exponent; ++i)
            {
                *out++ = '0';
            }
        }
    }
    *out = '\0';
    out_length = static_cast<int32_t>(out - text.get());
    // Until here the smart pointer owned the array, so an exception on the way would have freed
    // it.
    return text.release();
}

std::string TDWExactNumericType::ToText() const
{
    int32_t length = 0;
    std::unique_ptr<char[]> text(ToCharArray(length, true));
    return std::string(text.get(), length);
}

// Cuts toward zero and ignores the sign: 1275 with exponent -2 gives 12. Returns false when the
// whole number is too large for a LargeInteger.
bool TDWExactNumericType::IntegerPart(LargeInteger& out_value) const
{
    out_value = m_magnitude;
    if (0 == m_exponent || out_value.IsZero())
    {
        return true;
    }
    if (m_exponent > MAX_DIGITS + 1)
    {
        return false;
    }
    // So many decimal places leave nothing before the point, so the answer is 0 without any
    // scaling.
    if (m_exponent < -(MAX_DIGITS + 1))
    {
        out_value.Clear();
        return true;
    }
    return !out_value.ScaleByPow10(m_exponent);
}

// A fraction is dropped without notice, so 12.75 reads as 12. The sign goes along with the
// magnitude because signed ranges are lopsided: -128 fits int8_t and 128 does not. A flagged
// overflow of the integer part returns 0.
#define ORLEK_EXACT_GET_SIGNED(T, Name)                   \
    T TDWExactNumericType::Name(bool& out_overflow) const \
    {                                                     \
        out_overflow = false;                             \
        if (IsZero())                                     \
        {                                                 \
            return 0;                                     \
        }                                                 \
        LargeInteger integer;                             \
        if (!IntegerPart(integer))                        \
        {                                                 \
            out_overflow = true;                          \
            return 0;                                     \
        }                                                 \
        return integer.Name(m_sign < 0, out_overflow);    \
    }

ORLEK_EXACT_GET_SIGNED(int8_t, GetInt8)
ORLEK_EXACT_GET_SIGNED(int16_t, GetInt16)
ORLEK_EXACT_GET_SIGNED(int32_t, GetInt32)
ORLEK_EXACT_GET_SIGNED(int64_t, GetInt64)

#undef ORLEK_EXACT_GET_SIGNED

#define ORLEK_EXACT_GET_UNSIGNED(T, Name)                 \
    T TDWExactNumericType::Name(bool& out_overflow) const \
    {                                                     \
        out_overflow = false;                             \
        if (IsZero())                                     \
        {                                                 \
            return 0;                                     \
        }                                                 \
        LargeInteger integer;                             \
        if (!IntegerPart(integer))                        \
        {                                                 \
            out_overflow = true;                          \
            return 0;                                     \
        }                                                 \
        if (m_sign < 0)                                   \
        {                                                 \
            out_overflow = !integer.IsZero();             \
            return 0;                                     \
        }                                                 \
        return integer.Name(out_overflow);                \
    }

ORLEK_EXACT_GET_UNSIGNED(uint8_t, GetUInt8)
ORLEK_EXACT_GET_UNSIGNED(uint16_t, GetUInt16)
ORLEK_EXACT_GET_UNSIGNED(uint32_t, GetUInt32)
ORLEK_EXACT_GET_UNSIGNED(uint64_t, GetUInt64)

#undef ORLEK_EXACT_GET_UNSIGNED

double TDWExactNumericType::ToDouble(bool& out_overflow) const
{
    out_overflow = false;
    if (IsZero())
    {
        // The sign of a stored negative zero is carried into the result.
        return m_sign < 0 ? -0.0 : 0.0;
    }
    int16_t exponent2 = 0;
    const uint64_t mantissa = m_magnitude.GetTop53Bits(m_exponent, exponent2);
    // The largest exponent of a finite double is 1023.
    if (exponent2 >= 1024)
    {
        out_overflow = true;
        return 0.0;
    }
    uint64_t bits = 0;
    // This exponent marks a result too small for a normal number; its biased exponent is 0, so the
    // mantissa alone makes up the bits.
    if (-1023 == exponent2)
    {
        // Subnormal; a rounding that reached 2^52 lands on the smallest normal number.
        bits = mantissa;
    }
    else
    {
        // The mantissa's top bit is implied in the format and is masked out. For 1.0 the exponent
        // is 0 and the stored field is 1023.
        bits = (static_cast<uint64_t>(exponent2 + 1023) << 52) |
               (mantissa & ((static_cast<uint64_t>(1) << 52) - 1));
    }
    // The value is not zero, so empty bits mean that it was too small to represent. This is
    // reported through the same flag as a value that is too large.
    if (0 == bits)
    {
        out_overflow = true;
        return 0.0;
    }
    // Added after the test for empty bits, as the sign bit would otherwise hide that a tiny
    // negative number had vanished.
    if (m_sign < 0)
    {
        bits |= static_cast<uint64_t>(1) << 63;
    }
    double result = 0.0;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

float TDWExactNumericType::ToSingle(bool& out_overflow) const
{
    out_overflow = false;
    if (IsZero())
    {
        return m_sign < 0 ? -0.0f : 0.0f;
    }
    int16_t exponent2 = 0;
    const uint32_t mantissa = m_magnitude.GetTop24Bits(m_exponent, exponent2);
    if (exponent2 >= 128)
    {
        out_overflow = true;
        return 0.0f;
    }
    uint32_t bits = 0;
    // The subnormal case for single precision, where the bias is 127.
    if (-127 == exponent2)
    {
        bits = mantissa;
    }
    else
    {
        bits = (static_cast<uint32_t>(exponent2 + 127) << 23) | (mantissa & ((1u << 23) - 1));
    }
    if (0 == bits)
    {
        out_overflow = true;
        return 0.0f;
    }
    if (m_sign < 0)
    {
        bits |= 1u << 31;
    }
    float result = 0.0f;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

// Returns the digits after the point as a whole number of in_digits digits, without the sign. For
// 12.345, 2 digits give 34 and set out_truncated, and 6 digits give 345000.
uint32_t TDWExactNumericType::GetFraction(bool& out_truncated, bool& out_overflow, uint16_t in_digits) const
{
    out_truncated = false;
    out_overflow = false;
    if (m_exponent >= 0 || IsZero())
    {
        return 0;
    }
    const int32_t scale = -m_exponent;
    LargeInteger value(m_magnitude);
    // Brings the magnitude to in_digits decimal places first: 12345 with scale 3 becomes 1234 for
    // 2 digits, and the remainder 5 marks the cut.
    const int32_t difference = static_cast<int32_t>(in_digits) - scale;
    if (difference < 0)
    {
        LargeInteger remainder;
        value.ScaleByPow10(difference, &remainder);
        out_truncated = !remainder.IsZero();
    }
    else if (difference > 0 && (difference > MAX_DIGITS + 1 || value.ScaleByPow10(difference)))
    {
        out_overflow = true;
        return 0;
    }
    // Tested only after the cut, so that asking for no digits still reports a lost fraction.
    if (0 == in_digits)
    {
        return 0;
    }
    LargeInteger fraction;
    // Only the remainder of this division is wanted: 1234 divided by 100 leaves 34.
    value.ScaleByPow10(-static_cast<int32_t>(in_digits), &fraction);
    bool tooLarge = false;
    const uint32_t result = fraction.GetUInt32(tooLarge);
    // Up to nine digits fit 32 bits; more may not.
    if (tooLarge)
    {
        out_overflow = true;
        return 0;
    }
    return result;
}

void TDWExactNumericType::ToSqlNumericStruct(tagSQL_NUMERIC_STRUCT& out_value, int16_t in_precision,
                                             int16_t in_scale, bool& out_overflow, bool& out_truncated) const
{
    out_overflow = false;
    out_truncated = false;
    // Both values are stored in one-byte fields, so they are first limited to what those can hold.
    const int16_t precision = in_precision < 0 ? 0 : (in_precision > 127 ? 127 : in_precision);
    const int16_t scale = in_scale < -128 ? -128 : (in_scale > 127 ? 127 : in_scale);
    // Works on a copy, since setting the scale changes the number.
    TDWExactNumericType copy(*this);
    if (copy.m_exponent != -static_cast<int32_t>(scale))
    {
        out_truncated = copy.SetScale(scale, out_overflow);
        if (out_overflow)
        {
            return;
        }
    }
    // Has to follow the change of scale, which adds or removes digits.
    if (copy.GetPrecision() > precision)
    {
        out_overflow = true;
        return;
    }
    uint8_t digits = 0;
    uint8_t bytes[SQL_MAX_NUMERIC_LEN] = {};
    copy.m_magnitude.GetAsSqlStructArr(bytes, digits, out_overflow);
    if (out_overflow)
    {
        return;
    }
    // The output is written only after all overflow checks, so a failed call leaves it as it was.
    std::memcpy(out_value.val, bytes, sizeof(bytes));
    out_value.sign = m_sign > 0 ? 1 : 0;
    out_value.scale = static_cast<SQLSCHAR>(scale);
    out_value.precision = static_cast<SQLCHAR>(precision);
}

// Changes the scale by cutting, not rounding, and returns whether nonzero digits were lost. For
// 12.345 and scale 2 the difference is -1, so 12345 becomes 1234 and the result is true. When
// out_flag is set the number is unchanged.
bool TDWExactNumericType::SetScale(int16_t in_scale, bool& out_flag)
{
    out_flag = false;
    const int32_t difference = static_cast<int32_t>(in_scale) + m_exponent;
    LargeInteger value(m_magnitude);
    LargeInteger remainder;
    if (difference > 0)
    {
        // A zero can take any scale, so it is neither scaled nor able to overflow.
        if (!value.IsZero() && (difference > MAX_DIGITS + 1 || value.ScaleByPow10(difference)))
        {
            out_flag = true;
            return false;
        }
    }
    else if (difference < 0)
    {
        value.ScaleByPow10(difference, &remainder);
        // A negative scale also drops digits before the point, which counts as a failure and not
        // as a cut. 1250 at scale -2 leaves 50 whole units and is refused; 1200.5 leaves only the
        // half and becomes 12 with exponent 2.
        if (in_scale < 0 && !remainder.IsZero())
        {
            // A remainder of whole units: digits before the point would be lost.
            LargeInteger wholePart(remainder);
            // The remainder is still in units of the old exponent, so scaling by that exponent
            // leaves its whole units.
            const bool overflow = wholePart.ScaleByPow10(m_exponent);
            if (overflow || !wholePart.IsZero())
            {
                out_flag = true;
                return false;
            }
        }
    }
    m_magnitude = value;
    m_exponent = -static_cast<int32_t>(in_scale);
    return !remainder.IsZero();
}

bool TDWExactNumericType::SetScale(int16_t in_scale)
{
    bool flag = false;
    const bool truncated = SetScale(in_scale, flag);
    if (flag)
    {
        // A failed change leaves the number alone, so the message shows the original value.
        TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_ARITHMETIC, {ToText(), "SetScale"});
    }
    return truncated;
}

void TDWExactNumericType::Adjust(uint16_t in_precision, int16_t in_scale, bool* out_truncated)
{
    // A scale above the precision would ask for more decimal places than there are digits.
    if (static_cast<int32_t>(in_precision) < in_scale)
    {
        TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_RANGE, {ToText(), "Adjust"});
    }
    const bool truncated = SetScale(in_scale);
    if (out_truncated)
    {
        *out_truncated = truncated;
    }
    // The new scale is already in place when this throws. Precision 4 and scale 2 turn 123.456
    // into 12345, which has one digit too many.
    if (m_magnitude.DigitCount() > in_precision)
    {
        TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_RANGE, {ToText(), "Adjust"});
    }
}

// Unlike SetScale, this does not report lost digits and accepts a negative scale that drops whole
// units. It throws only when adding decimal places overflows, and then the number is unchanged.
void TDWExactNumericType::Round(int16_t in_scale)
{
    const int32_t difference = static_cast<int32_t>(in_scale) + m_exponent;
    LargeInteger value(m_magnitude);
    if (difference > 0 && !value.IsZero() &&
        (difference > MAX_DIGITS + 1 || value.ScaleByPow10AndRound(difference)))
    {
        TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_ARITHMETIC, {"Round"});
    }
    if (difference < 0)
    {
        // A shift beyond the longest magnitude leaves nothing, so the result is zero at the new
        // scale.
        if (difference < -(MAX_DIGITS + 1))
        {
            value.Clear();
        }
        else
        {
            value.ScaleByPow10AndRound(difference);
        }
    }
    m_magnitude = value;
    m_exponent = -static_cast<int32_t>(in_scale);
}

// Brings both operands to the smaller exponent, so no digit is lost: for 1.5 + 0.25 the 15 becomes
// 150, and 150 + 25 gives 175 with exponent -2.
TDWExactNumericType TDWExactNumericType::operator+(const TDWExactNumericType& in_other) const
{
    const bool scaleThis = m_exponent > in_other.m_exponent;
    const TDWExactNumericType& larger = scaleThis ? *this : in_other;
    const TDWExactNumericType& smaller = scaleThis ? in_other : *this;
    const int32_t difference = larger.m_exponent - smaller.m_exponent;
    LargeInteger aligned(larger.m_magnitude);
    if (difference > 0 && !aligned.IsZero())
    {
        // Counting digits first refuses a sum whose aligned operand would be longer than
        // MAX_DIGITS. A zero needs no alignment and skips this.
        if (aligned.DigitCount() + difference > MAX_DIGITS || aligned.ScaleByPow10(difference))
        {
            TDWErrors::ThrowSupport(SI_ERR_TDW_NUMERIC_ARITHMETIC, {"+"});
        }
    }
    TDWExactNumericType result;
    result.m_exponent = smaller.m_exponent;
    // The left operand stays on the left, because DoAdd takes the sign of the right one when the
    // two cancel out.
    if (scaleThis)
    {
        DoAdd(aligned, m_sign, in_other.m_magnitude, in_other.m_sign, result.m_magnitude, result.m_sign);
    }
    else
    {
        DoAdd(m_magnitude, m_sign, aligned, in_other.m_sign, result.m_magnitude, result.m_sign);
    }
    return result;
}

void TDWExactNumericType::DoAdd(const LargeInteger& in_left, int8_t in_leftSign, const LargeInteger& in_right,
                                int8_t in_rightSign, LargeInteger& out_magnitude, int8_t& out_sign)
{
    if (in_leftSign == in_rightSign)
    {
        out_magnitude = in_left + in_right;
        out_sign = in_leftSign;
        return;
    }
    // Magnitudes have no sign, so the smaller is taken from the larger, whose sign wins: 5 and -8
    // give 8 - 5 = 3, negative.
    const int32_t order = in_left.Compare(in_right);
    if (0 == order)
    {
        out_magnitude.Clear();
        out_sign = in_rightSign;
    }
    else if (order > 0)
    {
        out_magnitude = in_left - in_right;
        out_sign = in_leftSign;
    }
    else
    {
        out_magnitude = in_right - in_left;
        out_sign = in_rightSign;
    }
}

int16_t TDWExactNumericType::ComputeMaximumNumberBytesForPrecision(int16_t in_precision)
{
    // The table has entries for 0 up to and including MAX_DIGITS + 1.
    if (in_precision < 0 || in_precision > MAX_DIGITS + 1)
    {
        return -1;
    }
    // Bit length of 10^p - 1 (1 for p = 0): 10^p is never a power of two for p > 0.
    static const struct MaxBits
    {
        uint16_t bits[MAX_DIGITS + 2];
        // Runs once, on the first call that gets here; later calls only read the table.
        MaxBits()
        {
            bits[0] = 1;
            for (int32_t p = 1; p <= MAX_DIGITS + 1; ++p)
            {
                // The factor is the binary logarithm of 10. For 3 digits it gives 9.97, so 10
                // bits, and 999 is indeed below 1024.
                bits[p] = static_cast<uint16_t>(std::floor(p * 3.32192809488736234787L) + 1);
            }
        }
    } s_maxBits;
    // Rounds up to whole bytes, so 10 bits take 2.
    return static_cast<int16_t>((s_maxBits.bits[in_precision] + 7) / 8);
}

// Checks raw memory that is meant to hold one of these objects. A null pointer or a wrong size
// fails an assertion, while a sign other than 1 or -1 throws.
void TDWExactNumericType::Validate(const void*, const void* in_data, uint32_t in_length)
{
    ORLEK_TDW_ASSERT(in_data);
    ORLEK_TDW_ASSERT(sizeof(TDWExactNumericType) == in_length);
    const TDWExactNumericType* value = static_cast<const TDWExactNumericType*>(in_data);
    value->m_magnitude.Validate();
    if (1 != value->m_sign && -1 != value->m_sign)
    {
        TDWErrors::ThrowInvalidNumeric();
    }
}

}  // namespace Support
}  // namespace Orlek
