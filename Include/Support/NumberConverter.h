#pragma once

#include "Support/orlek_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orlek
{
namespace Support
{
// "00" "01" ... "99": the two digits of n are at 2n and 2n + 1.
extern const char s_digitPairs[201];

// Right-aligned writers: the NUL goes to io_buffer[in_length - 1] and the
// text ends just before it; the result points at its first character.
// A text that does not fit raises "NumToStrConvFailed". With
// t_bufferAlwaysFits the caller guarantees room for every digit.
template <typename UWide, bool t_bufferAlwaysFits>
char* UIntegerToString(UWide in_value, std::uint16_t in_length, char* io_buffer);

template <typename T, typename Wide, typename UWide, bool t_bufferAlwaysFits>
char* IntegerToString(T in_value, std::uint16_t in_length, char* io_buffer);

// Writes the text of the type's minimum value right-aligned before the NUL.
template <typename T>
char* CopyMinimumIntToBuffer(std::uint16_t in_length, char* io_buffer);

// Decimal text to an integer: an optional sign, then digits only. Strict
// parsing throws at the first other character; lenient parsing stops
// there. A value out of range throws in both modes.
template <typename T, bool t_checkRange>
T StringToInteger(const char* in_text, bool in_strict);

// The same over exactly in_length characters; an empty text always throws.
template <typename T, bool t_checkRange>
T StringToInteger(const char* in_text, std::size_t in_length, bool in_strict);

template <typename T>
T ConvertStringToFloatingPoint(const char* in_text, std::size_t in_length, bool in_strict);

// Short decimal text of a finite double with at most 15 (in_precision)
// significant digits, independent of the locale; out_buffer holds 23 bytes.
// Returns the length written before the NUL.
int modp_dtoa3(char* out_buffer, std::uint16_t in_precision, double in_value);

// Conversions between numbers and text, independent of the process locale.
class NumberConverter
{
public:
    static const std::uint8_t s_isDigitLookupTable[256];

    // Members for signed char, short, int, unsigned int, unsigned long long.
    template <typename T>
    static orlek_wstring ConvertToWString(T in_value);

    static orlek_wstring ConvertUInt8ToWString(std::uint8_t in_value);
    static orlek_wstring ConvertInt16ToWString(std::int16_t in_value);
    static orlek_wstring ConvertUInt16ToWString(std::uint16_t in_value);
    static orlek_wstring ConvertInt32ToWString(std::int32_t in_value);
    static orlek_wstring ConvertUInt32ToWString(std::uint32_t in_value);
    static orlek_wstring ConvertInt64ToWString(std::int64_t in_value);
    static orlek_wstring ConvertUInt64ToWString(std::uint64_t in_value);
    static orlek_wstring ConvertIntNativeToWString(long long in_value);
    static orlek_wstring ConvertUIntNativeToWString(unsigned long long in_value);

    static std::string ConvertUInt16ToString(std::uint16_t in_value);
    static std::string ConvertInt32ToString(std::int32_t in_value);
    static std::string ConvertUInt32ToString(std::uint32_t in_value);

    // Members for unsigned short, unsigned int, short and int; see
    // UIntegerToString for the buffer contract.
    template <typename T>
    static char* ConvertToString(T in_value, std::uint16_t in_length, char* io_buffer);

    static char* ConvertUInt32ToString(std::uint32_t in_value, std::uint16_t in_length, char* io_buffer);

    static signed char ConvertStringToInt8(const char* in_text, bool in_strict);
    static short ConvertStringToInt16(const char* in_text, bool in_strict);
    static short ConvertStringToInt16(const char* in_text, std::size_t in_length, bool in_strict);
    static short ConvertWStringToInt16(const orlek_wstring& in_text, bool in_strict);
    static unsigned short ConvertStringToUInt16(const char* in_text, bool in_strict);
    static unsigned short ConvertStringToUInt16(const std::string& in_text, bool in_strict);
    static unsigned short ConvertWStringToUInt16(const orlek_wstring& in_text, bool in_strict);
    static int ConvertStringToInt32(const char* in_text, bool in_strict);
    static int ConvertStringToInt32(const std::string& in_text, bool in_strict);
    static int ConvertWStringToInt32(const orlek_wstring& in_text, bool in_strict);
    static unsigned int ConvertStringToUInt32(const char* in_text, std::size_t in_length, bool in_strict);
    static unsigned int ConvertStringToUInt32(const std::string& in_text, bool in_strict);
    static unsigned int ConvertWStringToUInt32(const orlek_wstring& in_text, bool in_strict);
    static long long ConvertStringToInt64(const char* in_text, std::size_t in_length, bool in_strict);
    static long long ConvertWStringToInt64(const orlek_wstring& in_text, bool in_strict);
    static long long ConvertWStringToIntNative(const orlek_wstring& in_text, bool in_strict);
    static unsigned long long ConvertStringToUIntNative(const std::string& in_text, bool in_strict);
    static unsigned long long ConvertWStringToUIntNative(const orlek_wstring& in_text, bool in_strict);

    // Members for float and double. Accepts the words of infinity and NaN;
    // otherwise reads with orlek_strtod or std::from_chars as the conversion
    // switch says, correctly rounded either way.
    template <typename T>
    static T ConvertStringToType(const char* in_text, std::size_t in_length, bool in_strict);

    // Decimal digits of the magnitude, 1 for zero.
    template <typename T>
    static std::uint8_t GetNumberOfDigits(T in_value);

    static bool IsNan(const double& in_value);
    static bool IsNan(const float& in_value);
};

// The members of the templates above, defined with the converter.
template <>
orlek_wstring NumberConverter::ConvertToWString<signed char>(signed char in_value);
template <>
orlek_wstring NumberConverter::ConvertToWString<short>(short in_value);
template <>
orlek_wstring NumberConverter::ConvertToWString<int>(int in_value);
template <>
orlek_wstring NumberConverter::ConvertToWString<unsigned int>(unsigned int in_value);
template <>
orlek_wstring NumberConverter::ConvertToWString<unsigned long long>(unsigned long long in_value);
template <>
char* NumberConverter::ConvertToString<unsigned short>(unsigned short in_value, std::uint16_t in_length,
                                                       char* io_buffer);
template <>
char* NumberConverter::ConvertToString<unsigned int>(unsigned int in_value, std::uint16_t in_length,
                                                     char* io_buffer);
template <>
char* NumberConverter::ConvertToString<short>(short in_value, std::uint16_t in_length, char* io_buffer);
template <>
char* NumberConverter::ConvertToString<int>(int in_value, std::uint16_t in_length, char* io_buffer);
template <>
float NumberConverter::ConvertStringToType<float>(const char* in_text, std::size_t in_length, bool in_strict);
template <>
double NumberConverter::ConvertStringToType<double>(const char* in_text, std::size_t in_length,
                                                    bool in_strict);

class TypeConverter
{
public:
    // Two upper-case hex digits per byte, high half first, no NUL. With
    // in_reverse the bytes are read from the last to the first.
    static void ConvertToHexString(const std::uint8_t* in_bytes, std::uint64_t in_count, char* out_text,
                                   bool in_reverse);
};

// An ODBC attribute value arrives as a pointer-sized integer.
class VoidPtrConverter
{
public:
    static std::int32_t GetInt32FromVoidPtr(void* in_value);
    static std::uint32_t GetUInt32FromVoidPtr(void* in_value);
    static std::int16_t GetInt16FromVoidPtr(void* in_value);
    static std::uint16_t GetUInt16FromVoidPtr(void* in_value);
    static void* GetHandleFromVoidPtr(void* in_value);
};

template <typename T, bool t_isSigned>
struct equivalent_orlek_int;

template <>
struct equivalent_orlek_int<void*, false>
{
    static void* CastFrom(std::uint64_t in_value)
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(in_value));
    }
};
}  // namespace Support
}  // namespace Orlek
