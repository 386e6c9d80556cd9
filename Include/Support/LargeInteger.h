#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Unsigned 448-bit integer, the magnitude of every exact numeric value. It never
// allocates; besides arithmetic it carries the decimal scaling, text and
// binary-floating-point steps that exact numerics need.
class LargeInteger
{
public:
    static const uint16_t WORD_ARRAY_SIZE = 14;

    LargeInteger();
    LargeInteger(const uint32_t* in_words, uint16_t in_wordCount);
    explicit LargeInteger(uint8_t in_value);
    explicit LargeInteger(uint16_t in_value);
    explicit LargeInteger(uint32_t in_value);
    explicit LargeInteger(uint64_t in_value);

    LargeInteger(const LargeInteger&) = default;
    LargeInteger& operator=(const LargeInteger&) = default;

    LargeInteger& operator=(uint32_t in_value);
    LargeInteger& operator=(uint64_t in_value);
    // The magnitude of the value.
    LargeInteger& operator=(int32_t in_value);
    LargeInteger& operator=(int64_t in_value);

    void Clear();
    bool IsZero() const { return 0 == m_wordCount; }
    uint16_t GetWordCount() const { return m_wordCount; }
    const uint32_t* GetWords() const { return m_words; }

    LargeInteger& operator+=(const LargeInteger& in_other);
    LargeInteger& operator+=(uint32_t in_value);
    LargeInteger& operator+=(uint64_t in_value);
    LargeInteger operator+(const LargeInteger& in_other) const;
    LargeInteger operator-(const LargeInteger& in_other) const;
    LargeInteger& operator*=(const LargeInteger& in_other);
    LargeInteger operator*(uint64_t in_value) const;

    int32_t Compare(const LargeInteger& in_other) const;
    bool operator>(const LargeInteger& in_other) const { return Compare(in_other) > 0; }
    bool operator>(int32_t in_value) const;
    bool operator!=(int32_t in_value) const;

    uint16_t DigitCount() const;

    // Multiplies by 10^exponent, or divides (truncating) for a negative exponent;
    // the remainder of a division is added to *io_remainder. Returns true on overflow.
    bool ScaleByPow10(int32_t in_exponent, LargeInteger* io_remainder = nullptr);

    // As ScaleByPow10, a division rounds half up on the first dropped digit.
    bool ScaleByPow10AndRound(int32_t in_exponent);

    void FromString(const char* in_digits, int32_t in_length);

    // Writes decimal text with in_fracDigitCount digits after a point; returns its length.
    int32_t ToString(char* out_string, int32_t in_fracDigitCount) const;

    // Sets the value to the digits of in_mantissa * 2^in_pow2 and returns e so that
    // value * 10^e equals it to at least 19 significant digits.
    int16_t SetValueScaleByPow2(uint64_t in_mantissa, int16_t in_pow2);

    uint64_t GetTop53Bits(int32_t in_scale10, int16_t& out_exponent2) const;
    uint32_t GetTop24Bits(int32_t in_scale10, int16_t& out_exponent2) const;

    static void AdjustLargeIntegerToScale(LargeInteger& io_value, int32_t in_pow10, int16_t& out_wordShift);

    void GetAsSqlStructArr(uint8_t* out_array, uint8_t& out_precision, bool& out_overflow) const;

    int8_t GetInt8(bool in_isNegative, bool& out_overflow) const;
    int16_t GetInt16(bool in_isNegative, bool& out_overflow) const;
    int32_t GetInt32(bool in_isNegative, bool& out_overflow) const;
    int64_t GetInt64(bool in_isNegative, bool& out_overflow) const;
    uint8_t GetUInt8(bool& out_overflow) const;
    uint16_t GetUInt16(bool& out_overflow) const;
    uint32_t GetUInt32(bool& out_overflow) const;
    uint64_t GetUInt64(bool& out_overflow) const;

    void Validate() const;

    // 10^(i+1) for i in 0..133.
    static const LargeInteger& PowerOfTen(int32_t in_exponent);

private:
    void Normalize();
    uint32_t BitLength() const;
    uint32_t DivideSmall(uint32_t in_divisor);
    bool MultiplySmall(uint32_t in_multiplier);
    uint64_t GetTopBits(int32_t in_scale10, int32_t in_bits, int32_t in_minExponent, int32_t in_shiftLimit,
                        int16_t& out_exponent2) const;
    // GetTopBits of a value of at most two words scaled by at most 10^19 either way, in 128-bit
    // arithmetic: such a value is far from the limits of a float or a double.
    uint64_t GetTopBitsShort(int32_t in_scale10, int32_t in_bits, int16_t& out_exponent2) const;

    uint32_t m_words[WORD_ARRAY_SIZE];
    uint16_t m_wordCount;
};

}  // namespace Support
}  // namespace Orlek
