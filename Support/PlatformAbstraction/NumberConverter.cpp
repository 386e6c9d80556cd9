/*
 * Turns integers into wide or narrow text and back, counts decimal digits, tests for NaN by bit
 * pattern, writes bytes as hexadecimal and takes integers back out of pointer values. The number
 * conversions are thin wrappers: they choose a type and, where needed, a buffer size, then hand
 * over to the IntegerToString, UIntegerToString, StringToInteger and ConvertStringToFloatingPoint
 * templates. Wide input is first turned into UTF-8, and wide output is built from narrow text. No
 * state is kept between calls, so the functions need no set order.
 */
#include "Support/NumberConverter.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{
namespace
{
// Room for the longest text of each width, sign and NUL included.
const std::uint16_t INT8_TEXT_SIZE = 5;
const std::uint16_t INT16_TEXT_SIZE = 7;
const std::uint16_t INT32_TEXT_SIZE = 12;
// This size serves unsigned values too: 18446744073709551615 has 20 digits, and
// -9223372036854775808 has 19 digits and a sign, so both need 21 characters with the NUL. The
// shared helpers below size their buffers by it.
const std::uint16_t INT64_TEXT_SIZE = 21;

// Measures the text with strlen, so in_text must be non-null and end in a NUL.
orlek_wstring ToWString(const char* in_text)
{
    return orlek_wstring(in_text, static_cast<std::int32_t>(std::strlen(in_text)), ENC_UTF8);
}

// The buffer has the largest size whatever T is, while in_size is the limit given to
// IntegerToString. A caller must therefore not pass an in_size above INT64_TEXT_SIZE.
template <typename T>
orlek_wstring SignedToWString(T in_value, std::uint16_t in_size)
{
    char buffer[INT64_TEXT_SIZE];
    return ToWString(IntegerToString<T, long long, unsigned long long, true>(in_value, in_size, buffer));
}

// Narrower unsigned arguments widen to unsigned long long without changing value, so one helper
// and one buffer size serve them.
orlek_wstring UnsignedToWString(unsigned long long in_value)
{
    char buffer[INT64_TEXT_SIZE];
    return ToWString(UIntegerToString<unsigned long long, true>(in_value, INT64_TEXT_SIZE, buffer));
}

std::string UnsignedToString(unsigned long long in_value)
{
    char buffer[INT64_TEXT_SIZE];
    return std::string(UIntegerToString<unsigned long long, true>(in_value, INT64_TEXT_SIZE, buffer));
}

// The UTF-8 form of a wide string; the null string reads as empty.
std::string ToUtf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsAnsiString(ENC_UTF8);
}

// The digits of a magnitude, by comparisons only.
std::uint8_t CountDigits(std::uint64_t in_magnitude)
{
    // Narrows the range from a first split at 10^10, so no division or loop is needed. For
    // example, 12345 is below 10^10 and 100000 but not below 100, 1000 or 10000, which gives 5.
    // Zero counts as one digit.
    if (in_magnitude < 10000000000ULL)
    {
        if (in_magnitude < 100000ULL)
        {
            if (in_magnitude < 100ULL)
            {
                return (in_magnitude < 10ULL) ? 1 : 2;
            }
            if (in_magnitude < 1000ULL)
            {
                return 3;
            }
            return (in_magnitude < 10000ULL) ? 4 : 5;
        }
        if (in_magnitude < 10000000ULL)
        {
            return (in_magnitude < 1000000ULL) ? 6 : 7;
        }
        if (in_magnitude < 100000000ULL)
        {
            return 8;
        }
        return (in_magnitude < 1000000000ULL) ? 9 : 10;
    }
    if (in_magnitude < 1000000000000000ULL)
    {
        if (in_magnitude < 1000000000000ULL)
        {
            return (in_magnitude < 100000000000ULL) ? 11 : 12;
        }
        if (in_magnitude < 10000000000000ULL)
        {
            return 13;
        }
        return (in_magnitude < 100000000000000ULL) ? 14 : 15;
    }
    if (in_magnitude < 100000000000000000ULL)
    {
        return (in_magnitude < 10000000000000000ULL) ? 16 : 17;
    }
    if (in_magnitude < 1000000000000000000ULL)
    {
        return 18;
    }
    // 10^19 still fits in 64 unsigned bits, and the largest value, 18446744073709551615, has 20
    // digits, so no further step is needed.
    return (in_magnitude < 10000000000000000000ULL) ? 19 : 20;
}
}  // namespace

// Entries beyond the listed ones are zero by the language's rules, so the table covers 256
// indexes. Index it with an unsigned byte, because a plain char may be negative.
const std::uint8_t NumberConverter::s_isDigitLookupTable[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};

template <>
orlek_wstring NumberConverter::ConvertToWString<signed char>(signed char in_value)
{
    return SignedToWString<signed char>(in_value, INT8_TEXT_SIZE);
}

template <>
orlek_wstring NumberConverter::ConvertToWString<short>(short in_value)
{
    return SignedToWString<short>(in_value, INT16_TEXT_SIZE);
}

template <>
orlek_wstring NumberConverter::ConvertToWString<int>(int in_value)
{
    return SignedToWString<int>(in_value, INT32_TEXT_SIZE);
}

template <>
orlek_wstring NumberConverter::ConvertToWString<unsigned int>(unsigned int in_value)
{
    return UnsignedToWString(in_value);
}

template <>
orlek_wstring NumberConverter::ConvertToWString<unsigned long long>(unsigned long long in_value)
{
    return UnsignedToWString(in_value);
}

// Widening to unsigned long long makes the byte come out as a number: 65 gives the two digits 65,
// not the letter A.
orlek_wstring NumberConverter::ConvertUInt8ToWString(std::uint8_t in_value)
{
    return UnsignedToWString(in_value);
}

orlek_wstring NumberConverter::ConvertInt16ToWString(std::int16_t in_value)
{
    return SignedToWString<short>(in_value, INT16_TEXT_SIZE);
}

orlek_wstring NumberConverter::ConvertUInt16ToWString(std::uint16_t in_value)
{
    return UnsignedToWString(in_value);
}

orlek_wstring NumberConverter::ConvertInt32ToWString(std::int32_t in_value)
{
    return SignedToWString<int>(in_value, INT32_TEXT_SIZE);
}

orlek_wstring NumberConverter::ConvertUInt32ToWString(std::uint32_t in_value)
{
    return UnsignedToWString(in_value);
}

// std::int64_t is long on some platforms and long long on others; naming long long here gives the
// same instantiation on both.
orlek_wstring NumberConverter::ConvertInt64ToWString(std::int64_t in_value)
{
    return SignedToWString<long long>(in_value, INT64_TEXT_SIZE);
}

orlek_wstring NumberConverter::ConvertUInt64ToWString(std::uint64_t in_value)
{
    return UnsignedToWString(in_value);
}

orlek_wstring NumberConverter::ConvertIntNativeToWString(long long in_value)
{
    return SignedToWString<long long>(in_value, INT64_TEXT_SIZE);
}

orlek_wstring NumberConverter::ConvertUIntNativeToWString(unsigned long long in_value)
{
    return UnsignedToWString(in_value);
}

std::string NumberConverter::ConvertUInt16ToString(std::uint16_t in_value)
{
    return UnsignedToString(in_value);
}

// Uses a buffer of the 32-bit size: -2147483648 takes 11 characters, and the NUL makes 12.
std::string NumberConverter::ConvertInt32ToString(std::int32_t in_value)
{
    char buffer[INT32_TEXT_SIZE];
    return std::string(
        IntegerToString<int, long long, unsigned long long, true>(in_value, INT32_TEXT_SIZE, buffer));
}

std::string NumberConverter::ConvertUInt32ToString(std::uint32_t in_value)
{
    return UnsignedToString(in_value);
}

// Writes into the caller's buffer instead of a local one. in_length is handed on unchecked, so it
// must not be larger than io_buffer really is. Use the returned pointer as the text, as the
// helpers above do.
template <>
char* NumberConverter::ConvertToString<unsigned short>(unsigned short in_value, std::uint16_t in_length,
                                                       char* io_buffer)
{
    return UIntegerToString<unsigned long long, false>(in_value, in_length, io_buffer);
}

template <>
char* NumberConverter::ConvertToString<unsigned int>(unsigned int in_value, std::uint16_t in_length,
                                                     char* io_buffer)
{
    return UIntegerToString<unsigned long long, false>(in_value, in_length, io_buffer);
}

template <>
char* NumberConverter::ConvertToString<short>(short in_value, std::uint16_t in_length, char* io_buffer)
{
    return IntegerToString<short, long long, unsigned long long, false>(in_value, in_length, io_buffer);
}

template <>
char* NumberConverter::ConvertToString<int>(int in_value, std::uint16_t in_length, char* io_buffer)
{
    return IntegerToString<int, long long, unsigned long long, false>(in_value, in_length, io_buffer);
}

char* NumberConverter::ConvertUInt32ToString(std::uint32_t in_value, std::uint16_t in_length, char* io_buffer)
{
    return UIntegerToString<unsigned long long, false>(in_value, in_length, io_buffer);
}

// in_strict is handed on untouched: how malformed or out-of-range text is treated is decided by
// StringToInteger for the target type, not here.
signed char NumberConverter::ConvertStringToInt8(const char* in_text, bool in_strict)
{
    return StringToInteger<signed char, true>(in_text, in_strict);
}

short NumberConverter::ConvertStringToInt16(const char* in_text, bool in_strict)
{
    return StringToInteger<short, true>(in_text, in_strict);
}

short NumberConverter::ConvertStringToInt16(const char* in_text, std::size_t in_length, bool in_strict)
{
    return StringToInteger<short, true>(in_text, in_length, in_strict);
}

// The temporary UTF-8 string lives until the end of the full expression, so the pointer from
// c_str() stays valid for the whole call. A null wide string is parsed as empty text.
short NumberConverter::ConvertWStringToInt16(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<short, true>(ToUtf8(in_text).c_str(), in_strict);
}

unsigned short NumberConverter::ConvertStringToUInt16(const char* in_text, bool in_strict)
{
    return StringToInteger<unsigned short, true>(in_text, in_strict);
}

// Hands over a bare pointer without the string's size, so the parser has just the terminating NUL
// to find the end by.
unsigned short NumberConverter::ConvertStringToUInt16(const std::string& in_text, bool in_strict)
{
    return StringToInteger<unsigned short, true>(in_text.c_str(), in_strict);
}

unsigned short NumberConverter::ConvertWStringToUInt16(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<unsigned short, true>(ToUtf8(in_text).c_str(), in_strict);
}

int NumberConverter::ConvertStringToInt32(const char* in_text, bool in_strict)
{
    return StringToInteger<int, true>(in_text, in_strict);
}

int NumberConverter::ConvertStringToInt32(const std::string& in_text, bool in_strict)
{
    return StringToInteger<int, true>(in_text.c_str(), in_strict);
}

int NumberConverter::ConvertWStringToInt32(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<int, true>(ToUtf8(in_text).c_str(), in_strict);
}

unsigned int NumberConverter::ConvertStringToUInt32(const char* in_text, std::size_t in_length,
                                                    bool in_strict)
{
    return StringToInteger<unsigned int, true>(in_text, in_length, in_strict);
}

unsigned int NumberConverter::ConvertStringToUInt32(const std::string& in_text, bool in_strict)
{
    return StringToInteger<unsigned int, true>(in_text.c_str(), in_strict);
}

unsigned int NumberConverter::ConvertWStringToUInt32(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<unsigned int, true>(ToUtf8(in_text).c_str(), in_strict);
}

long long NumberConverter::ConvertStringToInt64(const char* in_text, std::size_t in_length, bool in_strict)
{
    return StringToInteger<long long, true>(in_text, in_length, in_strict);
}

// Keeps the UTF-8 text in a named variable because both its pointer and its size are needed; two
// ToUtf8 calls would take them from two different temporaries.
long long NumberConverter::ConvertWStringToInt64(const orlek_wstring& in_text, bool in_strict)
{
    const std::string text = ToUtf8(in_text);
    return StringToInteger<long long, true>(text.c_str(), text.size(), in_strict);
}

long long NumberConverter::ConvertWStringToIntNative(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<long long, true>(ToUtf8(in_text).c_str(), in_strict);
}

unsigned long long NumberConverter::ConvertStringToUIntNative(const std::string& in_text, bool in_strict)
{
    return StringToInteger<unsigned long long, true>(in_text.c_str(), in_strict);
}

unsigned long long NumberConverter::ConvertWStringToUIntNative(const orlek_wstring& in_text, bool in_strict)
{
    return StringToInteger<unsigned long long, true>(ToUtf8(in_text).c_str(), in_strict);
}

template <>
float NumberConverter::ConvertStringToType<float>(const char* in_text, std::size_t in_length, bool in_strict)
{
    return ConvertStringToFloatingPoint<float>(in_text, in_length, in_strict);
}

template <>
double NumberConverter::ConvertStringToType<double>(const char* in_text, std::size_t in_length,
                                                    bool in_strict)
{
    return ConvertStringToFloatingPoint<double>(in_text, in_length, in_strict);
}

// Counts the digits of the magnitude, so a minus sign adds nothing: -128 gives 3.
template <typename T>
std::uint8_t NumberConverter::GetNumberOfDigits(T in_value)
{
    if constexpr (std::numeric_limits<T>::is_signed)
    {
        // The negation is done in unsigned arithmetic, which wraps by definition. Negating the
        // smallest long long as a signed value would overflow; here it becomes
        // 9223372036854775808, which has 19 digits.
        const long long wide = in_value;
        return CountDigits((wide < 0) ? 0ULL - static_cast<unsigned long long>(wide)
                                      : static_cast<unsigned long long>(wide));
    }
    else
    {
        return CountDigits(in_value);
    }
}

// The template body is in a source file, so other source files can link just to the instantiations
// listed here. A new argument type needs its own line.
template std::uint8_t NumberConverter::GetNumberOfDigits<signed char>(signed char);
template std::uint8_t NumberConverter::GetNumberOfDigits<unsigned char>(unsigned char);
template std::uint8_t NumberConverter::GetNumberOfDigits<short>(short);
template std::uint8_t NumberConverter::GetNumberOfDigits<unsigned short>(unsigned short);
template std::uint8_t NumberConverter::GetNumberOfDigits<int>(int);
template std::uint8_t NumberConverter::GetNumberOfDigits<unsigned int>(unsigned int);
template std::uint8_t NumberConverter::GetNumberOfDigits<long long>(long long);
template std::uint8_t NumberConverter::GetNumberOfDigits<unsigned long long>(unsigned long long);

// A double is NaN when its exponent bits are all ones and its mantissa is not zero.
// 0x7FF8000000000000 passes both tests, while infinity, 0x7FF0000000000000, fails the second. The
// sign bit is masked out of both.
bool NumberConverter::IsNan(const double& in_value)
{
    std::uint64_t bits;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &in_value, sizeof(bits));
    return (0x7FF0000000000000ULL == (bits & 0x7FF0000000000000ULL)) && (0 != (bits & 0x000FFFFFFFFFFFFFULL));
}

// The same test with the single-precision masks: 8 exponent bits and 23 mantissa bits.
bool NumberConverter::IsNan(const float& in_value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &in_value, sizeof(bits));
    return (0x7F800000U == (bits & 0x7F800000U)) && (0 != (bits & 0x007FFFFFU));
}

// Writes two characters per byte and no NUL, so out_text needs room for 2 * in_count characters
// and the caller adds a terminator if it wants one. in_reverse turns the byte order round but
// keeps the two digits of a byte in place: the bytes 1A 2B give 1A2B, or 2B1A when reversed.
void TypeConverter::ConvertToHexString(const std::uint8_t* in_bytes, std::uint64_t in_count, char* out_text,
                                       bool in_reverse)
{
    static const char s_hexDigits[] = "0123456789ABCDEF";
    for (std::uint64_t i = 0; i < in_count; ++i)
    {
        const std::uint8_t byte = in_reverse ? in_bytes[in_count - 1 - i] : in_bytes[i];
        out_text[2 * i] = s_hexDigits[byte >> 4];
        out_text[2 * i + 1] = s_hexDigits[byte & 0x0F];
    }
}

// The cast goes through std::uintptr_t because a pointer cannot be cast directly to a narrower
// integer. Just the low 32 bits are kept, so a pointer value of 0xFFFFFFFF comes back as -1.
std::int32_t VoidPtrConverter::GetInt32FromVoidPtr(void* in_value)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(in_value));
}

std::uint32_t VoidPtrConverter::GetUInt32FromVoidPtr(void* in_value)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in_value));
}

// Keeps the low 16 bits: 0x12345 gives 0x2345.
std::int16_t VoidPtrConverter::GetInt16FromVoidPtr(void* in_value)
{
    return static_cast<std::int16_t>(reinterpret_cast<std::uintptr_t>(in_value));
}

std::uint16_t VoidPtrConverter::GetUInt16FromVoidPtr(void* in_value)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(in_value));
}

// Here the pointer value is itself the result, so nothing is narrowed.
void* VoidPtrConverter::GetHandleFromVoidPtr(void* in_value)
{
    return in_value;
}
}  // namespace Support
}  // namespace Orlek
