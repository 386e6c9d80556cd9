#include "Support/LargeInteger.h"

#include "Support/TypedDataWrapper/TDWErrors.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

const char* const UNIT_NAME = "TypedDataWrapper/LargeInteger";
const uint32_t TEN_POW_9 = 1000000000u;
const uint32_t SMALL_POWERS_OF_TEN[10] = {1u,      10u,      100u,      1000u,      10000u,
                                          100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
const int32_t POWERS_OF_TEN_COUNT = 134;
const int32_t POWERS_OF_FIVE_COUNT = 165;
const int32_t MAX_BITS = 448;
// Powers of ten up to the largest below 2^64: a magnitude of two words scaled by one of them fits in 128 bits.
const int32_t MAX_SHORT_SCALE10 = 19;
const uint64_t POWERS_OF_TEN_64[MAX_SHORT_SCALE10 + 1] = {1u,
                                                         10u,
                                                         100u,
                                                         1000u,
                                                         10000u,
                                                         100000u,
                                                         1000000u,
                                                         10000000u,
                                                         100000000u,
                                                         1000000000u,
                                                         10000000000u,
                                                         100000000000u,
                                                         1000000000000u,
                                                         10000000000000u,
                                                         100000000000000u,
                                                         1000000000000000u,
                                                         10000000000000000u,
                                                         100000000000000000u,
                                                         1000000000000000000u,
                                                         10000000000000000000u};

struct Tables
{
    LargeInteger powersOfTen[POWERS_OF_TEN_COUNT];
    LargeInteger powersOfFive[POWERS_OF_FIVE_COUNT];
    uint8_t maxDigits[MAX_BITS + 1];

    Tables()
    {
        LargeInteger ten(static_cast<uint32_t>(10));
        powersOfTen[0] = ten;
        for (int32_t i = 1; i < POWERS_OF_TEN_COUNT; ++i)
        {
            powersOfTen[i] = powersOfTen[i - 1] * static_cast<uint64_t>(10);
        }
        powersOfFive[0] = LargeInteger(static_cast<uint32_t>(5));
        for (int32_t i = 1; i < POWERS_OF_FIVE_COUNT; ++i)
        {
            powersOfFive[i] = powersOfFive[i - 1] * static_cast<uint64_t>(5);
        }
        // Digits of 2^b - 1: the number of powers of ten that are at most 2^b - 1, plus one.
        maxDigits[0] = 1;
        uint32_t words[LargeInteger::WORD_ARRAY_SIZE] = {};
        int32_t digits = 1;
        for (int32_t b = 1; b <= MAX_BITS; ++b)
        {
            words[(b - 1) / 32] |= (1u << ((b - 1) % 32));
            const LargeInteger allOnes(words, static_cast<uint16_t>((b + 31) / 32));
            while (digits - 1 < POWERS_OF_TEN_COUNT && powersOfTen[digits - 1].Compare(allOnes) <= 0)
            {
                ++digits;
            }
            maxDigits[b] = static_cast<uint8_t>(digits);
        }
    }
};

const Tables& GetTables()
{
    static const Tables s_tables;
    return s_tables;
}

uint32_t BitLength32(uint32_t in_word)
{
    uint32_t length = 0;
    while (in_word)
    {
        ++length;
        in_word >>= 1;
    }
    return length;
}

// Digits of a chunk of 1 to 9 characters; any other count gives 0.
uint32_t FastStringToInt(const char* in_text, int32_t in_count)
{
    if (in_count < 1 || in_count > 9)
    {
        return 0;
    }
    uint32_t value = 0;
    for (int32_t i = 0; i < in_count; ++i)
    {
        const char c = in_text[i];
        if (c < '0' || c > '9')
        {
            TDWErrors::ThrowInvalidArgument("FromString", UNIT_NAME, __LINE__);
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

}  // namespace

LargeInteger::LargeInteger() : m_wordCount(0)
{
    std::memset(m_words, 0, sizeof(m_words));
}

LargeInteger::LargeInteger(const uint32_t* in_words, uint16_t in_wordCount) : m_wordCount(in_wordCount)
{
    ORLEK_TDW_ASSERT(in_wordCount <= WORD_ARRAY_SIZE);
    std::memset(m_words, 0, sizeof(m_words));
    if (in_wordCount > 0)
    {
        std::memcpy(m_words, in_words, in_wordCount * sizeof(uint32_t));
    }
}

LargeInteger::LargeInteger(uint8_t in_value) : LargeInteger(static_cast<uint32_t>(in_value)) {}

LargeInteger::LargeInteger(uint16_t in_value) : LargeInteger(static_cast<uint32_t>(in_value)) {}

LargeInteger::LargeInteger(uint32_t in_value) : m_wordCount(0)
{
    std::memset(m_words, 0, sizeof(m_words));
    m_words[0] = in_value;
    m_wordCount = in_value ? 1 : 0;
}

LargeInteger::LargeInteger(uint64_t in_value) : m_wordCount(0)
{
    std::memset(m_words, 0, sizeof(m_words));
    m_words[0] = static_cast<uint32_t>(in_value);
    m_words[1] = static_cast<uint32_t>(in_value >> 32);
    // Only the two low words can be set: no need to look at the other twelve.
    m_wordCount = (0 != m_words[1]) ? 2 : ((0 != m_words[0]) ? 1 : 0);
}

LargeInteger& LargeInteger::operator=(uint32_t in_value)
{
    *this = LargeInteger(in_value);
    return *this;
}

LargeInteger& LargeInteger::operator=(uint64_t in_value)
{
    *this = LargeInteger(in_value);
    return *this;
}

LargeInteger& LargeInteger::operator=(int32_t in_value)
{
    const uint32_t magnitude =
        in_value < 0 ? 0u - static_cast<uint32_t>(in_value) : static_cast<uint32_t>(in_value);
    *this = LargeInteger(magnitude);
    return *this;
}

LargeInteger& LargeInteger::operator=(int64_t in_value)
{
    const uint64_t magnitude =
        in_value < 0 ? 0u - static_cast<uint64_t>(in_value) : static_cast<uint64_t>(in_value);
    *this = LargeInteger(magnitude);
    return *this;
}

void LargeInteger::Clear()
{
    std::memset(m_words, 0, sizeof(m_words));
    m_wordCount = 0;
}

void LargeInteger::Normalize()
{
    uint16_t count = WORD_ARRAY_SIZE;
    while (count > 0 && 0 == m_words[count - 1])
    {
        --count;
    }
    m_wordCount = count;
}

uint32_t LargeInteger::BitLength() const
{
    if (0 == m_wordCount)
    {
        return 0;
    }
    return 32 * (m_wordCount - 1) + BitLength32(m_words[m_wordCount - 1]);
}

LargeInteger& LargeInteger::operator+=(const LargeInteger& in_other)
{
    if (in_other.IsZero())
    {
        return *this;
    }
    if (IsZero())
    {
        *this = in_other;
        return *this;
    }
    const uint16_t count = m_wordCount > in_other.m_wordCount ? m_wordCount : in_other.m_wordCount;
    uint64_t carry = 0;
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint64_t sum = static_cast<uint64_t>(m_words[i]) + in_other.m_words[i] + carry;
        m_words[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    m_wordCount = count;
    if (carry)
    {
        if (count >= WORD_ARRAY_SIZE)
        {
            TDWErrors::ThrowNumericArithmetic("Add");
        }
        m_words[count] = static_cast<uint32_t>(carry);
        m_wordCount = count + 1;
    }
    return *this;
}

LargeInteger& LargeInteger::operator+=(uint32_t in_value)
{
    return *this += LargeInteger(in_value);
}

LargeInteger& LargeInteger::operator+=(uint64_t in_value)
{
    return *this += LargeInteger(in_value);
}

LargeInteger LargeInteger::operator+(const LargeInteger& in_other) const
{
    LargeInteger result(*this);
    result += in_other;
    return result;
}

LargeInteger LargeInteger::operator-(const LargeInteger& in_other) const
{
    if (Compare(in_other) < 0)
    {
        TDWErrors::ThrowInvalidArgument("Subtract", UNIT_NAME, __LINE__);
    }
    LargeInteger result(*this);
    int64_t borrow = 0;
    for (uint16_t i = 0; i < m_wordCount; ++i)
    {
        int64_t difference = static_cast<int64_t>(result.m_words[i]) - in_other.m_words[i] - borrow;
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0)
        {
            difference += (static_cast<int64_t>(1) << 32);
        }
        result.m_words[i] = static_cast<uint32_t>(difference);
    }
    result.Normalize();
    return result;
}

LargeInteger& LargeInteger::operator*=(const LargeInteger& in_other)
{
    if (IsZero() || in_other.IsZero())
    {
        Clear();
        return *this;
    }
    if (1 == in_other.m_wordCount && 1 == in_other.m_words[0])
    {
        return *this;
    }
    if (1 == m_wordCount && 1 == m_words[0])
    {
        *this = in_other;
        return *this;
    }
    LargeInteger product;
    for (uint16_t i = 0; i < m_wordCount; ++i)
    {
        if (0 == m_words[i])
        {
            continue;
        }
        LargeInteger row;
        uint64_t carry = 0;
        for (uint16_t j = 0; j < in_other.m_wordCount; ++j)
        {
            const uint64_t cell = static_cast<uint64_t>(m_words[i]) * in_other.m_words[j] + carry;
            const uint32_t position = i + j;
            if (position >= WORD_ARRAY_SIZE)
            {
                if (static_cast<uint32_t>(cell) != 0 || (cell >> 32) != 0)
                {
                    TDWErrors::ThrowNumericArithmetic("Multiply");
                }
                carry = 0;
                continue;
            }
            row.m_words[position] = static_cast<uint32_t>(cell);
            carry = cell >> 32;
        }
        if (carry)
        {
            const uint32_t position = i + in_other.m_wordCount;
            if (position >= WORD_ARRAY_SIZE)
            {
                TDWErrors::ThrowNumericArithmetic("Multiply");
            }
            row.m_words[position] = static_cast<uint32_t>(carry);
        }
        row.Normalize();
        product += row;
    }
    *this = product;
    return *this;
}

LargeInteger LargeInteger::operator*(uint64_t in_value) const
{
    LargeInteger result(*this);
    result *= LargeInteger(in_value);
    return result;
}

int32_t LargeInteger::Compare(const LargeInteger& in_other) const
{
    if (m_wordCount != in_other.m_wordCount)
    {
        return m_wordCount > in_other.m_wordCount ? 1 : -1;
    }
    for (int32_t i = m_wordCount - 1; i >= 0; --i)
    {
        if (m_words[i] != in_other.m_words[i])
        {
            return m_words[i] > in_other.m_words[i] ? 1 : -1;
        }
    }
    return 0;
}

bool LargeInteger::operator>(int32_t in_value) const
{
    if (m_wordCount > 1 || in_value < 0)
    {
        return true;
    }
    return m_words[0] > static_cast<uint32_t>(in_value);
}

bool LargeInteger::operator!=(int32_t in_value) const
{
    if (m_wordCount > 1 || in_value < 0)
    {
        return true;
    }
    return m_words[0] != static_cast<uint32_t>(in_value);
}

uint16_t LargeInteger::DigitCount() const
{
    const uint32_t bits = BitLength();
    if (bits < 4)
    {
        return 1;
    }
    const Tables& tables = GetTables();
    const uint16_t digits = tables.maxDigits[bits];
    if (digits >= 2 && Compare(tables.powersOfTen[digits - 2]) < 0)
    {
        return digits - 1;
    }
    return digits;
}

const LargeInteger& LargeInteger::PowerOfTen(int32_t in_exponent)
{
    ORLEK_TDW_ASSERT(in_exponent >= 1 && in_exponent <= POWERS_OF_TEN_COUNT);
    return GetTables().powersOfTen[in_exponent - 1];
}

uint32_t LargeInteger::DivideSmall(uint32_t in_divisor)
{
    uint64_t remainder = 0;
    for (int32_t i = m_wordCount - 1; i >= 0; --i)
    {
        const uint64_t current = (remainder << 32) | m_words[i];
        m_words[i] = static_cast<uint32_t>(current / in_divisor);
        remainder = current % in_divisor;
    }
    Normalize();
    return static_cast<uint32_t>(remainder);
}

bool LargeInteger::MultiplySmall(uint32_t in_multiplier)
{
    uint64_t carry = 0;
    for (uint16_t i = 0; i < m_wordCount; ++i)
    {
        const uint64_t cell = static_cast<uint64_t>(m_words[i]) * in_multiplier + carry;
        m_words[i] = static_cast<uint32_t>(cell);
        carry = cell >> 32;
    }
    if (carry)
    {
        if (m_wordCount >= WORD_ARRAY_SIZE)
        {
            return true;
        }
        m_words[m_wordCount++] = static_cast<uint32_t>(carry);
    }
    return false;
}

bool LargeInteger::ScaleByPow10(int32_t in_exponent, LargeInteger* io_remainder)
{
    if (IsZero() || 0 == in_exponent)
    {
        return false;
    }
    if (in_exponent > 0)
    {
        int32_t remaining = in_exponent;
        while (remaining > 8)
        {
            if (MultiplySmall(TEN_POW_9))
            {
                return true;
            }
            remaining -= 9;
        }
        return MultiplySmall(SMALL_POWERS_OF_TEN[remaining]);
    }

    int32_t remaining = -in_exponent;
    int32_t step = 0;
    while (remaining > 8 && !IsZero())
    {
        const uint32_t digits = DivideSmall(TEN_POW_9);
        if (io_remainder && digits)
        {
            LargeInteger part(digits);
            if (step > 0)
            {
                part *= PowerOfTen(9 * step);
            }
            *io_remainder += part;
        }
        remaining -= 9;
        ++step;
    }
    if (remaining > 0 && !IsZero())
    {
        const uint32_t digits = DivideSmall(SMALL_POWERS_OF_TEN[remaining]);
        if (io_remainder && digits)
        {
            LargeInteger part(digits);
            if (step > 0)
            {
                part *= PowerOfTen(9 * step);
            }
            *io_remainder += part;
        }
    }
    return false;
}

bool LargeInteger::ScaleByPow10AndRound(int32_t in_exponent)
{
    if (in_exponent >= 0)
    {
        return ScaleByPow10(in_exponent);
    }
    if (IsZero())
    {
        return false;
    }
    ScaleByPow10(in_exponent + 1);
    const uint32_t dropped = DivideSmall(10);
    if (dropped >= 5)
    {
        *this += static_cast<uint32_t>(1);
    }
    return false;
}

void LargeInteger::FromString(const char* in_digits, int32_t in_length)
{
    if (in_length <= 0 || nullptr == in_digits)
    {
        TDWErrors::ThrowInvalidArgument("FromString", UNIT_NAME, __LINE__);
    }
    const int32_t chunkCount = (in_length + 8) / 9;
    ORLEK_TDW_ASSERT_MSG(chunkCount <= 15, "Invalid length: %u", static_cast<unsigned>(chunkCount));

    // Horner over base-10^9 chunks in a wider accumulator, so that an overflow is
    // seen as a value needing a fifteenth word.
    uint32_t accumulator[WORD_ARRAY_SIZE + 2] = {};
    const int32_t leading = in_length - 9 * (chunkCount - 1);
    const char* position = in_digits;
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
    {
        const int32_t count = (0 == chunk) ? leading : 9;
        uint64_t carry = FastStringToInt(position, count);
        position += count;
        for (uint32_t& word : accumulator)
        {
            const uint64_t cell = static_cast<uint64_t>(word) * TEN_POW_9 + carry;
            word = static_cast<uint32_t>(cell);
            carry = cell >> 32;
        }
    }
    if (accumulator[WORD_ARRAY_SIZE] || accumulator[WORD_ARRAY_SIZE + 1])
    {
        TDWErrors::ThrowNumericArithmetic("RadixTwoConversion");
    }
    std::memcpy(m_words, accumulator, sizeof(m_words));
    Normalize();
}

int32_t LargeInteger::ToString(char* out_string, int32_t in_fracDigitCount) const
{
    if (IsZero())
    {
        out_string[0] = '0';
        out_string[1] = '\0';
        return 1;
    }
    // Base-10^9 chunks, least significant first; 448 bits need at most 15.
    uint32_t chunks[16];
    int32_t chunkCount = 0;
    LargeInteger rest(*this);
    while (!rest.IsZero())
    {
        chunks[chunkCount++] = rest.DivideSmall(TEN_POW_9);
    }
    char digits[160];
    int32_t digitCount = 0;
    for (int32_t i = chunkCount - 1; i >= 0; --i)
    {
        char text[10];
        int32_t length = 0;
        uint32_t chunk = chunks[i];
        do
        {
            text[length++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        } while (chunk);
        if (i != chunkCount - 1)
        {
            while (length < 9)
            {
                text[length++] = '0';
            }
        }
        while (length > 0)
        {
            digits[digitCount++] = text[--length];
        }
    }

    char* out = out_string;
    if (in_fracDigitCount > 0)
    {
        if (digitCount <= in_fracDigitCount)
        {
            *out++ = '.';
            for (int32_t i = digitCount; i < in_fracDigitCount; ++i)
            {
                *out++ = '0';
            }
            std::memcpy(out, digits, digitCount);
            out += digitCount;
        }
        else
        {
            const int32_t integerDigits = digitCount - in_fracDigitCount;
            std::memcpy(out, digits, integerDigits);
            out += integerDigits;
            *out++ = '.';
            std::memcpy(out, digits + integerDigits, in_fracDigitCount);
            out += in_fracDigitCount;
        }
    }
    else
    {
        std::memcpy(out, digits, digitCount);
        out += digitCount;
    }
    *out = '\0';
    return static_cast<int32_t>(out - out_string);
}

int16_t LargeInteger::SetValueScaleByPow2(uint64_t in_mantissa, int16_t in_pow2)
{
    *this = LargeInteger(in_mantissa);
    if (0 == in_mantissa || 0 == in_pow2)
    {
        return 0;
    }
    int32_t exponent10 = 0;
    auto roundTo19Digits = [this, &exponent10]()
    {
        const int32_t digits = DigitCount();
        if (digits > 19)
        {
            ScaleByPow10AndRound(19 - digits);
            exponent10 += digits - 19;
        }
    };
    if (in_pow2 > 0)
    {
        int32_t wordShift = in_pow2 / 32;
        const int32_t bitShift = in_pow2 % 32;
        while (wordShift >= 12)
        {
            // The value has at most two words here: move them up by twelve words.
            m_words[12] = m_words[0];
            m_words[13] = m_words[1];
            for (int32_t i = 0; i < 12; ++i)
            {
                m_words[i] = 0;
            }
            Normalize();
            roundTo19Digits();
            wordShift -= 12;
        }
        if (wordShift > 0)
        {
            for (int32_t i = WORD_ARRAY_SIZE - 1; i >= 0; --i)
            {
                m_words[i] = (i >= wordShift) ? m_words[i - wordShift] : 0;
            }
            Normalize();
        }
        if (bitShift > 0)
        {
            for (int32_t i = WORD_ARRAY_SIZE - 1; i >= 0; --i)
            {
                const uint32_t low = (i > 0) ? (m_words[i - 1] >> (32 - bitShift)) : 0;
                m_words[i] = (m_words[i] << bitShift) | low;
            }
            Normalize();
        }
        return static_cast<int16_t>(exponent10);
    }

    int32_t k = -static_cast<int32_t>(in_pow2);
    const Tables& tables = GetTables();
    while (k > POWERS_OF_FIVE_COUNT)
    {
        *this *= tables.powersOfFive[POWERS_OF_FIVE_COUNT - 1];
        roundTo19Digits();
        exponent10 -= POWERS_OF_FIVE_COUNT;
        k -= POWERS_OF_FIVE_COUNT;
    }
    *this *= tables.powersOfFive[k - 1];
    exponent10 -= k;
    return static_cast<int16_t>(exponent10);
}

void LargeInteger::AdjustLargeIntegerToScale(LargeInteger& io_value, int32_t in_pow10, int16_t& out_wordShift)
{
    // Digits kept through the scaling. Nineteen would give a 53-bit mantissa but
    // let the truncations decide the rounding of values far from a tie; 38 digits
    // (at most four words) keep the first dropped bit exact in practice.
    const int32_t WORKING_DIGITS = 38;
    const uint16_t WORKING_WORDS = 4;

    out_wordShift = 0;
    if (io_value.IsZero())
    {
        return;
    }
    int32_t power = in_pow10;
    int32_t digits = io_value.DigitCount();
    if (digits > WORKING_DIGITS)
    {
        io_value.ScaleByPow10(WORKING_DIGITS - digits);
        power += digits - WORKING_DIGITS;
        digits = WORKING_DIGITS;
        if (0 == power)
        {
            out_wordShift = static_cast<int16_t>(io_value.m_wordCount - 2);
            return;
        }
    }

    // Shifts the words down so that only the top in_keep words remain; returns the shift.
    auto keepTopWords = [&io_value](uint16_t in_keep) -> int32_t {
        const uint16_t count = io_value.m_wordCount;
        if (count <= in_keep)
        {
            return 0;
        }
        const uint16_t shift = count - in_keep;
        for (uint16_t i = 0; i < WORD_ARRAY_SIZE; ++i)
        {
            io_value.m_words[i] = (i + shift < WORD_ARRAY_SIZE) ? io_value.m_words[i + shift] : 0;
        }
        io_value.Normalize();
        return shift;
    };
    // Shifts the words up so that the top word is the last one; returns the shift.
    auto moveToTop = [&io_value]() -> int32_t {
        const int32_t shift = WORD_ARRAY_SIZE - io_value.m_wordCount;
        for (int32_t i = WORD_ARRAY_SIZE - 1; i >= 0; --i)
        {
            io_value.m_words[i] = (i >= shift) ? io_value.m_words[i - shift] : 0;
        }
        io_value.Normalize();
        return shift;
    };

    int32_t wordShift = 0;
    if (power > 0)
    {
        while (power + digits > POWERS_OF_TEN_COUNT)
        {
            const int32_t applied = POWERS_OF_TEN_COUNT - digits;
            const bool overflow = io_value.ScaleByPow10(applied);
            ORLEK_TDW_ASSERT(!overflow);
            // The words below the top ones are beneath the precision we need.
            wordShift += keepTopWords(WORKING_WORDS);
            digits = io_value.DigitCount();
            power -= applied;
        }
        const bool overflow = io_value.ScaleByPow10(power);
        ORLEK_TDW_ASSERT(!overflow);
        wordShift += io_value.m_wordCount - 2;
        out_wordShift = static_cast<int16_t>(wordShift);
        return;
    }

    // The value is moved to the top words, so that the division keeps its digits.
    // Each move by s words is accounted as -s (the first against the two words the
    // representation counts from).
    wordShift = 12 - moveToTop();
    digits = io_value.DigitCount();
    while (power + digits < WORKING_DIGITS)
    {
        const int32_t removed = digits - WORKING_DIGITS;
        io_value.ScaleByPow10(-removed);
        wordShift -= moveToTop();
        digits = io_value.DigitCount();
        power += removed;
    }
    io_value.ScaleByPow10(power);
    wordShift += io_value.m_wordCount - 14;
    out_wordShift = static_cast<int16_t>(wordShift);
}

uint64_t LargeInteger::GetTopBits(int32_t in_scale10, int32_t in_bits, int32_t in_minExponent,
                                  int32_t in_shiftLimit, int16_t& out_exponent2) const
{
    if (IsZero())
    {
        out_exponent2 = static_cast<int16_t>(in_minExponent);
        return 0;
    }
    if ((m_wordCount <= 2) && (in_scale10 >= -MAX_SHORT_SCALE10) && (in_scale10 <= MAX_SHORT_SCALE10))
    {
        return GetTopBitsShort(in_scale10, in_bits, out_exponent2);
    }
    LargeInteger value(*this);
    int16_t wordShift = 0;
    if (0 != in_scale10)
    {
        AdjustLargeIntegerToScale(value, in_scale10, wordShift);
    }
    else
    {
        wordShift = static_cast<int16_t>(value.m_wordCount - 2);
    }
    if (value.IsZero())
    {
        out_exponent2 = static_cast<int16_t>(in_minExponent);
        return 0;
    }
    // The highest set bit of the value, and its weight as a power of two.
    const int32_t topBit = static_cast<int32_t>(value.BitLength()) - 1;
    int32_t exponent2 =
        32 * wordShift + static_cast<int32_t>(BitLength32(value.m_words[value.m_wordCount - 1])) + 31;

    auto bitAt = [&value](int32_t in_position) -> uint64_t
    {
        if (in_position < 0)
        {
            return 0;
        }
        return (value.m_words[in_position / 32] >> (in_position % 32)) & 1u;
    };
    uint64_t mantissa = 0;
    for (int32_t i = 0; i < in_bits; ++i)
    {
        mantissa = (mantissa << 1) | bitAt(topBit - i);
    }
    const int32_t firstDropped = topBit - in_bits;
    if (firstDropped >= 0 && exponent2 > in_minExponent)
    {
        mantissa += bitAt(firstDropped);
    }
    if (mantissa >> in_bits)
    {
        mantissa >>= 1;
        ++exponent2;
    }
    if (exponent2 <= in_minExponent)
    {
        const int32_t shift = (in_minExponent + 1) - exponent2;
        if (shift > in_shiftLimit)
        {
            mantissa = 0;
        }
        else
        {
            const uint64_t lastOut = (mantissa >> (shift - 1)) & 1u;
            mantissa = (mantissa >> shift) + lastOut;
        }
        exponent2 = in_minExponent;
    }
    out_exponent2 = static_cast<int16_t>(exponent2 > 32767 ? 32767 : exponent2);
    return mantissa;
}

uint64_t LargeInteger::GetTopBitsShort(int32_t in_scale10, int32_t in_bits, int16_t& out_exponent2) const
{
    typedef unsigned __int128 Wide;
    const uint64_t magnitude = (static_cast<uint64_t>(1 < m_wordCount ? m_words[1] : 0) << 32) | m_words[0];
    // The value is in_scaled * 2^-weight. A quotient is taken of the magnitude moved up to the top of
    // 128 bits, so it keeps at least 64 bits: its bits down to the first dropped one are those of the
    // exact value, as in the general path, which truncates far below them.
    Wide scaled = 0;
    int32_t weight = 0;
    if (in_scale10 >= 0)
    {
        scaled = static_cast<Wide>(magnitude) * POWERS_OF_TEN_64[in_scale10];
    }
    else
    {
        weight = 64 + __builtin_clzll(magnitude);
        scaled = (static_cast<Wide>(magnitude) << weight) / POWERS_OF_TEN_64[-in_scale10];
    }
    const uint64_t high = static_cast<uint64_t>(scaled >> 64);
    const int32_t topBit = (0 != high) ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(scaled));
    int32_t exponent2 = topBit - weight;
    uint64_t mantissa = 0;
    if (topBit < in_bits)
    {
        mantissa = static_cast<uint64_t>(scaled) << (in_bits - 1 - topBit);
    }
    else
    {
        // Rounded half up on the first dropped bit alone, as the general path rounds.
        const int32_t shift = topBit + 1 - in_bits;
        mantissa = static_cast<uint64_t>(scaled >> shift) + static_cast<uint64_t>((scaled >> (shift - 1)) & 1u);
    }
    if (mantissa >> in_bits)
    {
        mantissa >>= 1;
        ++exponent2;
    }
    out_exponent2 = static_cast<int16_t>(exponent2);
    return mantissa;
}

uint64_t LargeInteger::GetTop53Bits(int32_t in_scale10, int16_t& out_exponent2) const
{
    return GetTopBits(in_scale10, 53, -1023, 63, out_exponent2);
}

uint32_t LargeInteger::GetTop24Bits(int32_t in_scale10, int16_t& out_exponent2) const
{
    return static_cast<uint32_t>(GetTopBits(in_scale10, 24, -127, 31, out_exponent2));
}

void LargeInteger::GetAsSqlStructArr(uint8_t* out_array, uint8_t& out_precision, bool& out_overflow) const
{
    if (m_wordCount >= 5)
    {
        out_overflow = true;
        return;
    }
    for (int32_t i = 0; i < 16; ++i)
    {
        out_array[i] = static_cast<uint8_t>(m_words[i / 4] >> (8 * (i % 4)));
    }
    const uint16_t digits = DigitCount();
    out_precision = static_cast<uint8_t>(digits);
    out_overflow = digits > 38;
}

namespace
{

template <typename T>
T SignedFrom(uint64_t in_magnitude, bool in_isNegative, bool& out_overflow)
{
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (in_isNegative)
    {
        if (in_magnitude > limit + 1)
        {
            out_overflow = true;
            return 0;
        }
        out_overflow = false;
        return static_cast<T>(-static_cast<int64_t>(in_magnitude - 1) - 1);
    }
    if (in_magnitude > limit)
    {
        out_overflow = true;
        return 0;
    }
    out_overflow = false;
    return static_cast<T>(in_magnitude);
}

}  // namespace

int8_t LargeInteger::GetInt8(bool in_isNegative, bool& out_overflow) const
{
    if (m_wordCount > 1)
    {
        out_overflow = true;
        return 0;
    }
    return SignedFrom<int8_t>(m_words[0], in_isNegative, out_overflow);
}

int16_t LargeInteger::GetInt16(bool in_isNegative, bool& out_overflow) const
{
    if (m_wordCount > 1)
    {
        out_overflow = true;
        return 0;
    }
    return SignedFrom<int16_t>(m_words[0], in_isNegative, out_overflow);
}

int32_t LargeInteger::GetInt32(bool in_isNegative, bool& out_overflow) const
{
    if (m_wordCount > 1)
    {
        out_overflow = true;
        return 0;
    }
    return SignedFrom<int32_t>(m_words[0], in_isNegative, out_overflow);
}

int64_t LargeInteger::GetInt64(bool in_isNegative, bool& out_overflow) const
{
    if (m_wordCount > 2)
    {
        out_overflow = true;
        return 0;
    }
    const uint64_t magnitude = (static_cast<uint64_t>(m_words[1]) << 32) | m_words[0];
    if (0 == magnitude)
    {
        out_overflow = false;
        return 0;
    }
    return SignedFrom<int64_t>(magnitude, in_isNegative, out_overflow);
}

uint8_t LargeInteger::GetUInt8(bool& out_overflow) const
{
    out_overflow = m_wordCount > 1 || m_words[0] > 0xFFu;
    return static_cast<uint8_t>(m_words[0]);
}

uint16_t LargeInteger::GetUInt16(bool& out_overflow) const
{
    out_overflow = m_wordCount > 1 || m_words[0] > 0xFFFFu;
    return static_cast<uint16_t>(m_words[0]);
}

uint32_t LargeInteger::GetUInt32(bool& out_overflow) const
{
    out_overflow = m_wordCount > 1;
    return m_words[0];
}

uint64_t LargeInteger::GetUInt64(bool& out_overflow) const
{
    out_overflow = m_wordCount > 2;
    return (static_cast<uint64_t>(m_words[1]) << 32) | m_words[0];
}

void LargeInteger::Validate() const
{
    if (m_wordCount > WORD_ARRAY_SIZE)
    {
        TDWErrors::ThrowInvalidNumeric();
    }
}

}  // namespace Support
}  // namespace Orlek
