#pragma once

#include "Support/LargeInteger.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct tagSQL_NUMERIC_STRUCT;

namespace Orlek
{
namespace Support
{

// An exact decimal: sign * magnitude * 10^exponent, with up to 134 significant
// digits. It is the value of SQL NUMERIC and DECIMAL and the intermediate form of
// every conversion to and from exact numerics.
class TDWExactNumericType
{
public:
    // Longest key ToCharKey writes; its buffer needs this many bytes.
    static const int32_t MAX_KEY_LENGTH = 144;
    static const int32_t MAX_DIGITS = 134;

    TDWExactNumericType();
    TDWExactNumericType(uint64_t in_magnitude, int32_t in_scale, int16_t in_sign);
    TDWExactNumericType(uint32_t in_magnitude, int32_t in_scale, int16_t in_sign);
    explicit TDWExactNumericType(int8_t in_value);
    explicit TDWExactNumericType(uint8_t in_value);
    explicit TDWExactNumericType(int16_t in_value);
    explicit TDWExactNumericType(uint16_t in_value);
    explicit TDWExactNumericType(int32_t in_value);
    explicit TDWExactNumericType(uint32_t in_value);
    explicit TDWExactNumericType(int64_t in_value);
    explicit TDWExactNumericType(uint64_t in_value);
    explicit TDWExactNumericType(float in_value);
    explicit TDWExactNumericType(double in_value);
    explicit TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_value);
    TDWExactNumericType(const char* in_text, size_t in_length, bool in_strict);

    // The copy is valid whatever the source was.
    TDWExactNumericType(const TDWExactNumericType& in_other);
    // Copies the invalid flag too.
    TDWExactNumericType& operator=(const TDWExactNumericType& in_other);

    TDWExactNumericType& operator=(int8_t in_value);
    TDWExactNumericType& operator=(uint8_t in_value);
    TDWExactNumericType& operator=(int16_t in_value);
    TDWExactNumericType& operator=(uint16_t in_value);
    TDWExactNumericType& operator=(int32_t in_value);
    TDWExactNumericType& operator=(uint32_t in_value);
    TDWExactNumericType& operator=(int64_t in_value);
    TDWExactNumericType& operator=(uint64_t in_value);
    TDWExactNumericType& operator=(float in_value);
    TDWExactNumericType& operator=(double in_value);

    void Set(const char* in_text, size_t in_length, bool in_strict);
    // Little-endian magnitude bytes (0 to 55).
    void Set(const uint8_t* in_bytes, int16_t in_length, bool in_isPositive, int16_t in_scale,
             bool in_strict);

    bool IsZero() const { return m_magnitude.IsZero(); }
    bool IsPositive() const { return m_sign > 0 || IsZero(); }
    bool IsValid() const { return !m_isInvalid; }
    int16_t GetScale() const { return static_cast<int16_t>(-m_exponent); }
    int32_t GetExponent() const { return m_exponent; }
    int8_t GetSign() const { return m_sign; }
    const LargeInteger& GetMagnitude() const { return m_magnitude; }
    int32_t GetPrecision() const;
    bool HasFraction() const;

    int32_t Compare(const TDWExactNumericType& in_other) const;
    bool operator==(int32_t in_value) const;
    bool operator>=(int32_t in_value) const;
    bool operator<(int32_t in_value) const;

    uint64_t Hash(uint32_t in_seed) const;
    int32_t ToCharKey(char* out_buffer) const;

    // A new NUL-terminated array the caller deletes with delete[].
    char* ToCharArray(int32_t& out_length, bool in_keepLeadingZero) const;

    int8_t GetInt8(bool& out_overflow) const;
    int16_t GetInt16(bool& out_overflow) const;
    int32_t GetInt32(bool& out_overflow) const;
    int64_t GetInt64(bool& out_overflow) const;
    uint8_t GetUInt8(bool& out_overflow) const;
    uint16_t GetUInt16(bool& out_overflow) const;
    uint32_t GetUInt32(bool& out_overflow) const;
    uint64_t GetUInt64(bool& out_overflow) const;
    float GetSingle(bool& out_overflow) const { return ToSingle(out_overflow); }
    double GetDouble(bool& out_overflow) const { return ToDouble(out_overflow); }
    float ToSingle(bool& out_overflow) const;
    double ToDouble(bool& out_overflow) const;
    uint32_t GetFraction(bool& out_truncated, bool& out_overflow, uint16_t in_digits) const;
    void ToSqlNumericStruct(tagSQL_NUMERIC_STRUCT& out_value, int16_t in_precision, int16_t in_scale,
                            bool& out_overflow, bool& out_truncated) const;

    // Returns whether non-zero digits were cut; io_flag reports a scale that
    // cannot be reached (the value is then unchanged).
    bool SetScale(int16_t in_scale, bool& out_flag);
    bool SetScale(int16_t in_scale);
    void Adjust(uint16_t in_precision, int16_t in_scale, bool* out_truncated = nullptr);
    void Round(int16_t in_scale);

    TDWExactNumericType operator+(const TDWExactNumericType& in_other) const;
    static void DoAdd(const LargeInteger& in_left, int8_t in_leftSign, const LargeInteger& in_right,
                      int8_t in_rightSign, LargeInteger& out_magnitude, int8_t& out_sign);

    static int16_t ComputeMaximumNumberBytesForPrecision(int16_t in_precision);
    static void Validate(const void* in_ignored, const void* in_data, uint32_t in_length);

private:
    void FromString(const char* in_text, size_t in_length);
    // The common short form (a sign, at most 19 significant digits and a point) read without the
    // arbitrary-precision path; false, with nothing changed, for any other text.
    bool FromShortString(const char* in_text, size_t in_length);
    void FromDouble(double in_value);
    void FromSingle(float in_value);
    void FromUInt64(uint64_t in_magnitude, bool in_isNegative);
    // The integer part (fraction cut), false on overflow.
    bool IntegerPart(LargeInteger& out_value) const;
    std::string ToText() const;

    int32_t m_exponent;
    LargeInteger m_magnitude;
    int8_t m_sign;
    bool m_isInvalid;
};

}  // namespace Support
}  // namespace Orlek
