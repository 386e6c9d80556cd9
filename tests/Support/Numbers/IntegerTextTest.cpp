/*
 * Checks the conversion of integers to and from text, with attention to the limits of each type.
 * Parsing cases are tables of lambdas, so calls with different result types share one row format,
 * and a common checker compares either the value or the exception's kind, message key and
 * parameter. Two tables are needed because the parser for terminated text and the one for counted
 * text report different parameters. The later tests cover printing, right-aligned writing into a
 * caller's buffer, digit counts, hex text and pointer-sized values.
 */
#include "Support/NumberConverter.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace Orlek::Support;

namespace
{
// Gives a null string its own text, so a failed comparison cannot confuse it with an empty one.
std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.IsNull() ? std::string("<null>") : in_text.GetAsAnsiString(ENC_UTF8);
}

// Passes the byte count along, so the length does not depend on a terminator.
orlek_wstring Wide(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), ENC_UTF8);
}

// The order matters: Check uses the value as an index into its table of message keys and takes
// everything from OVERFLOW upwards as a range error. A new outcome needs a matching entry there.
enum Outcome
{
    VALUE,
    INVALID,    // NumberConversionInvalidDataException "StrToNumConvFailed"
    OVERFLOW,   // NumberConversionOutOfRangeException "StrToNumConvFailedOverflow"
    UNDERFLOW,  // ... "StrToNumConvFailedUnderflow"
    UNSIGNED    // ... "StrToNumConvFailedUnsigned"
};

// One row of a parsing table: a call and what it should return or throw.
struct ParseCase
{
    const char* m_name;
    // Returns long double so that signed and unsigned results fit one type. The 64-bit limits stay
    // exact where long double has a 64-bit mantissa, as on x86.
    std::function<long double()> m_parse;
    Outcome m_outcome;
    // Compared only when the call returns; rows that expect an exception put 0 here.
    long double m_value;
    // The single message parameter expected with an exception; ignored when the call returns.
    std::string m_parameter;
};

// Runs one row and accepts exactly one of three endings: a return, an invalid-data exception or an
// out-of-range exception. The outcome is compared in whichever branch is reached, so a return
// where an exception was due fails too.
void Check(const ParseCase& in_case)
{
    // Adds the row's name to any failure reported below, since all rows share these lines.
    SCOPED_TRACE(in_case.m_name);
    try
    {
        const long double value = in_case.m_parse();
        EXPECT_EQ(VALUE, in_case.m_outcome) << "gave " << static_cast<double>(value);
        EXPECT_EQ(in_case.m_value, value);
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        EXPECT_EQ(INVALID, in_case.m_outcome);
        EXPECT_EQ("StrToNumConvFailed", Utf8(e.GetMessageKeyOrText()));
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(in_case.m_parameter, Utf8(e.GetMessageParams()[0]));
    }
    catch (const NumberConversionOutOfRangeException& e)
    {
        // The two blanks stand for VALUE and INVALID, which the assertion below keeps from being
        // looked up.
        const char* keys[] = {"", "", "StrToNumConvFailedOverflow", "StrToNumConvFailedUnderflow",
                              "StrToNumConvFailedUnsigned"};
        ASSERT_GE(in_case.m_outcome, OVERFLOW) << Utf8(e.GetMessageKeyOrText());
        EXPECT_EQ(keys[in_case.m_outcome], Utf8(e.GetMessageKeyOrText()));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(in_case.m_parameter, Utf8(e.GetMessageParams()[0]));
    }
}

// Named so that the last argument in the tables reads as a mode, not a bare true or false.
const bool STRICT = true;
const bool LENIENT = false;
}  // namespace

// This parser's parameter is the unread rest of the text once digits have been read: "12abc"
// reports "abc", "999x" reports "x", and a plain overflow such as "128" reports nothing. A leading
// space or a minus sign on an unsigned type reports the whole text.
TEST(IntegerText, TerminatedParser)
{
    // Lenient mode forgives stray characters but not range errors, so "128" still overflows an
    // int8. Spaces are not skipped: " 12" leniently gives 0 because reading stops at the first
    // character. Leading zeros must not use up the digits a type can hold, hence the long row
    // ending in 2147483647. Nine digits always fit an int32, since 999999999 is below 2147483647,
    // so "123456789x" meets its stray character just where the checked steps begin.
    const ParseCase cases[] = {
        {"int32 123", [] { return NumberConverter::ConvertStringToInt32("123", STRICT); }, VALUE, 123, ""},
        {"int32 +7", [] { return NumberConverter::ConvertStringToInt32("+7", STRICT); }, VALUE, 7, ""},
        {"int32 007", [] { return NumberConverter::ConvertStringToInt32("007", STRICT); }, VALUE, 7, ""},
        {"int32 -0", [] { return NumberConverter::ConvertStringToInt32("-0", STRICT); }, VALUE, 0, ""},
        {"int32 ' 12' strict", [] { return NumberConverter::ConvertStringToInt32(" 12", STRICT); }, INVALID,
         0, " 12"},
        {"int32 ' 12' lenient", [] { return NumberConverter::ConvertStringToInt32(" 12", LENIENT); }, VALUE,
         0, ""},
        {"int32 12abc strict", [] { return NumberConverter::ConvertStringToInt32("12abc", STRICT); }, INVALID,
         0, "abc"},
        {"int32 12abc lenient", [] { return NumberConverter::ConvertStringToInt32("12abc", LENIENT); }, VALUE,
         12, ""},
        {"int32 empty strict", [] { return NumberConverter::ConvertStringToInt32("", STRICT); }, INVALID, 0,
         ""},
        {"int32 empty lenient", [] { return NumberConverter::ConvertStringToInt32("", LENIENT); }, VALUE, 0,
         ""},
        {"int32 + lenient", [] { return NumberConverter::ConvertStringToInt32("+", LENIENT); }, VALUE, 0, ""},
        {"int32 max", [] { return NumberConverter::ConvertStringToInt32("2147483647", STRICT); }, VALUE,
         2147483647, ""},
        {"int32 min", [] { return NumberConverter::ConvertStringToInt32("-2147483648", STRICT); }, VALUE,
         -2147483648.0L, ""},
        {"int8 127", [] { return NumberConverter::ConvertStringToInt8("127", STRICT); }, VALUE, 127, ""},
        {"int8 128", [] { return NumberConverter::ConvertStringToInt8("128", STRICT); }, OVERFLOW, 0, ""},
        {"int8 128 lenient", [] { return NumberConverter::ConvertStringToInt8("128", LENIENT); }, OVERFLOW, 0,
         ""},
        {"int8 -128", [] { return NumberConverter::ConvertStringToInt8("-128", STRICT); }, VALUE, -128, ""},
        {"int8 -129", [] { return NumberConverter::ConvertStringToInt8("-129", STRICT); }, UNDERFLOW, 0, ""},
        // The digits a type always holds are read without a check of each step, the rest with it.
        {"int32 max+1", [] { return NumberConverter::ConvertStringToInt32("2147483648", STRICT); }, OVERFLOW, 0,
         ""},
        {"int32 min-1", [] { return NumberConverter::ConvertStringToInt32("-2147483649", STRICT); }, UNDERFLOW,
         0, ""},
        {"int32 leading zeros", [] { return NumberConverter::ConvertStringToInt32("000000000002147483647", STRICT); },
         VALUE, 2147483647, ""},
        {"int32 9 digits then x", [] { return NumberConverter::ConvertStringToInt32("123456789x", LENIENT); },
         VALUE, 123456789, ""},
        {"int8 99", [] { return NumberConverter::ConvertStringToInt8("-99", STRICT); }, VALUE, -99, ""},
        {"int8 999x lenient", [] { return NumberConverter::ConvertStringToInt8("999x", LENIENT); }, OVERFLOW,
         0, "x"},
        {"uint16 -5 strict", [] { return NumberConverter::ConvertStringToUInt16("-5", STRICT); }, UNSIGNED, 0,
         "-5"},
        {"uint16 -5 lenient", [] { return NumberConverter::ConvertStringToUInt16("-5", LENIENT); }, UNSIGNED,
         0, "-5"},
        {"uint16 65535", [] { return NumberConverter::ConvertStringToUInt16("65535", STRICT); }, VALUE, 65535,
         ""},
        {"uint16 65536", [] { return NumberConverter::ConvertStringToUInt16("65536", STRICT); }, OVERFLOW, 0,
         ""},
        {"uint32 string",
         [] { return NumberConverter::ConvertStringToUInt32(std::string("4294967295"), STRICT); }, VALUE,
         4294967295.0L, ""},
        {"uint64 max",
         [] { return NumberConverter::ConvertStringToUIntNative("18446744073709551615", STRICT); }, VALUE,
         18446744073709551615.0L, ""},
        {"uint64 max+1",
         [] { return NumberConverter::ConvertStringToUIntNative("18446744073709551616", STRICT); }, OVERFLOW,
         0, ""},
        {"int64 min",
         [] { return NumberConverter::ConvertWStringToIntNative(Wide("-9223372036854775808"), STRICT); },
         VALUE, -9223372036854775808.0L, ""},
        {"int64 min-1",
         [] { return NumberConverter::ConvertWStringToIntNative(Wide("-9223372036854775809"), STRICT); },
         UNDERFLOW, 0, ""},
        {"wide int16", [] { return NumberConverter::ConvertWStringToInt16(Wide("-32768"), STRICT); }, VALUE,
         -32768, ""},
        {"wide uint16", [] { return NumberConverter::ConvertWStringToUInt16(Wide("42"), STRICT); }, VALUE, 42,
         ""},
        {"wide int32", [] { return NumberConverter::ConvertWStringToInt32(Wide("-7"), STRICT); }, VALUE, -7,
         ""},
        {"wide uint32", [] { return NumberConverter::ConvertWStringToUInt32(Wide("7"), STRICT); }, VALUE, 7,
         ""},
        {"wide native empty lenient",
         [] { return NumberConverter::ConvertWStringToIntNative(Wide(""), LENIENT); }, VALUE, 0, ""},
    };
    // An assertion that fails inside Check returns from Check alone, so the remaining rows still
    // run.
    for (const ParseCase& c : cases)
    {
        Check(c);
    }
}

// Unlike the terminated parser, this one reports the whole counted text for invalid input and
// range errors alike. An empty text is invalid even in lenient mode, although a lone "-" leniently
// gives 0.
TEST(IntegerText, CountedParser)
{
    // The count decides what is read: "1234" with 2 gives 12, and a NUL inside the count is a
    // stray character, refused when strict and a stop when lenient. The expected parameter is then
    // built with a length to keep its NUL. "-1x" for an unsigned type is invalid when strict, not
    // unsigned, so the stray character is reported ahead of the sign. Eighteen digits always fit
    // an int64 and four an int16, which puts the stray character of those rows right after the
    // digits that need no overflow check.
    const ParseCase cases[] = {
        {"int16 '-' strict", [] { return NumberConverter::ConvertStringToInt16("-", 1, STRICT); }, INVALID, 0,
         "-"},
        {"int16 '-' lenient", [] { return NumberConverter::ConvertStringToInt16("-", 1, LENIENT); }, VALUE, 0,
         ""},
        {"int16 '+' strict", [] { return NumberConverter::ConvertStringToInt16("+", 1, STRICT); }, INVALID, 0,
         "+"},
        {"int16 prefix", [] { return NumberConverter::ConvertStringToInt16("1234", 2, STRICT); }, VALUE, 12,
         ""},
        {"int16 overflow", [] { return NumberConverter::ConvertStringToInt16("32768", 5, LENIENT); },
         OVERFLOW, 0, "32768"},
        {"uint32 -12", [] { return NumberConverter::ConvertStringToUInt32("-12", 3, LENIENT); }, UNSIGNED, 0,
         "-12"},
        {"uint32 -12 strict", [] { return NumberConverter::ConvertStringToUInt32("-12", 3, STRICT); },
         UNSIGNED, 0, "-12"},
        {"uint32 -1x strict", [] { return NumberConverter::ConvertStringToUInt32("-1x", 3, STRICT); },
         INVALID, 0, "-1x"},
        {"uint32 12x strict", [] { return NumberConverter::ConvertStringToUInt32("12x", 3, STRICT); },
         INVALID, 0, "12x"},
        {"NUL inside strict", [] { return NumberConverter::ConvertStringToUInt32("12\0", 3, STRICT); },
         INVALID, 0, std::string("12\0", 3)},
        {"NUL inside lenient", [] { return NumberConverter::ConvertStringToUInt32("12\0", 3, LENIENT); },
         VALUE, 12, ""},
        {"empty lenient", [] { return NumberConverter::ConvertStringToInt64("", 0, LENIENT); }, INVALID, 0,
         ""},
        {"wide int64 empty lenient", [] { return NumberConverter::ConvertWStringToInt64(Wide(""), LENIENT); },
         INVALID, 0, ""},
        {"int64 min",
         [] { return NumberConverter::ConvertStringToInt64("-9223372036854775808", 20, STRICT); }, VALUE,
         -9223372036854775808.0L, ""},
        {"int64 max", [] { return NumberConverter::ConvertStringToInt64("9223372036854775807", 19, STRICT); },
         VALUE, 9223372036854775807.0L, ""},
        {"int64 max+1", [] { return NumberConverter::ConvertStringToInt64("9223372036854775808", 19, STRICT); },
         OVERFLOW, 0, "9223372036854775808"},
        {"int64 min-1", [] { return NumberConverter::ConvertStringToInt64("-9223372036854775809", 20, STRICT); },
         UNDERFLOW, 0, "-9223372036854775809"},
        {"int64 leading zeros",
         [] { return NumberConverter::ConvertStringToInt64("0000000000000000000000042", 25, STRICT); }, VALUE, 42,
         ""},
        {"int64 18 digits then x",
         [] { return NumberConverter::ConvertStringToInt64("123456789012345678x", 19, LENIENT); }, VALUE,
         123456789012345678.0L, ""},
        {"int16 min-1", [] { return NumberConverter::ConvertStringToInt16("-32769", 6, STRICT); }, UNDERFLOW, 0,
         "-32769"},
        {"int16 4 digits then NUL", [] { return NumberConverter::ConvertStringToInt16("1234\0", 5, STRICT); },
         INVALID, 0, std::string("1234\0", 5)},
    };
    for (const ParseCase& c : cases)
    {
        Check(c);
    }
}

TEST(IntegerText, Printing)
{
    // The smallest value has no positive counterpart in its own type, so negating it before
    // printing would overflow.
    EXPECT_EQ("-9223372036854775808",
              Utf8(NumberConverter::ConvertIntNativeToWString(std::numeric_limits<long long>::min())));
    EXPECT_EQ("18446744073709551615",
              Utf8(NumberConverter::ConvertUInt64ToWString(std::numeric_limits<std::uint64_t>::max())));
    // A char-sized type must print as a number, not as the character with that code.
    EXPECT_EQ("-128", Utf8(NumberConverter::ConvertToWString<signed char>(-128)));
    EXPECT_EQ("-32768", Utf8(NumberConverter::ConvertInt16ToWString(-32768)));
    EXPECT_EQ("0", Utf8(NumberConverter::ConvertUInt8ToWString(0)));
    EXPECT_EQ("4294967295", Utf8(NumberConverter::ConvertToWString<unsigned int>(4294967295u)));
    EXPECT_EQ("-2147483648", NumberConverter::ConvertInt32ToString(std::numeric_limits<int>::min()));
    EXPECT_EQ("65535", NumberConverter::ConvertUInt16ToString(65535));
    EXPECT_EQ("1000000007", NumberConverter::ConvertUInt32ToString(1000000007u));
}

// The size argument includes the terminating NUL. The text is written to end at that size, and the
// returned pointer marks its first character, which may lie inside the buffer.
TEST(IntegerText, RightAlignedBufferWriters)
{
    char buffer[16];
    std::memset(buffer, 'z', sizeof(buffer));
    // Sign, three digits and NUL fill the 5 bytes exactly, so the text starts at the buffer
    // itself.
    EXPECT_EQ(buffer, NumberConverter::ConvertToString<int>(-123, 5, buffer));
    EXPECT_STREQ("-123", buffer);

    std::memset(buffer, 'z', sizeof(buffer));
    try
    {
        // One byte less: the NUL and the digits take all 4, and the writer finds no place for the
        // sign only after the digits are in.
        NumberConverter::ConvertToString<int>(-123, 4, buffer);
        FAIL() << "no room for the sign";
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        EXPECT_EQ("NumToStrConvFailed", Utf8(e.GetMessageKeyOrText()));
        EXPECT_TRUE(e.GetMessageParams().empty());
    }
    EXPECT_STREQ("123", buffer) << "the digits written before the failure stay";

    std::memset(buffer, 'z', sizeof(buffer));
    char* zero = NumberConverter::ConvertToString<unsigned short>(0, 10, buffer);
    // With size 10 the NUL goes to index 9 and the digit to index 8.
    EXPECT_EQ(buffer + 8, zero);
    EXPECT_STREQ("0", zero);
    EXPECT_EQ('z', buffer[7]) << "bytes in front stay untouched";

    // Each size here is the smallest that works: digits, sign if there is one, and the NUL. The
    // last of the three needs 11, and the same number with 10 throws below.
    EXPECT_STREQ("65535", NumberConverter::ConvertToString<unsigned short>(65535, 6, buffer));
    EXPECT_STREQ("-32768", NumberConverter::ConvertToString<short>(-32768, 7, buffer));
    EXPECT_STREQ("4294967295", NumberConverter::ConvertUInt32ToString(4294967295u, 11, buffer));
    EXPECT_THROW(NumberConverter::ConvertUInt32ToString(4294967295u, 10, buffer),
                 NumberConversionInvalidDataException);
    // A size of 1 has room for the NUL but not for a digit.
    EXPECT_THROW(NumberConverter::ConvertToString<unsigned int>(5u, 1, buffer),
                 NumberConversionInvalidDataException);
}

// The sign is not counted, so -128 has 3 digits, and zero has 1.
TEST(IntegerText, DigitCounts)
{
    EXPECT_EQ(1, NumberConverter::GetNumberOfDigits<int>(0));
    EXPECT_EQ(10, NumberConverter::GetNumberOfDigits<int>(std::numeric_limits<int>::min()));
    EXPECT_EQ(20, NumberConverter::GetNumberOfDigits<unsigned long long>(18446744073709551615ULL));
    EXPECT_EQ(19, NumberConverter::GetNumberOfDigits<long long>(std::numeric_limits<long long>::min()));
    EXPECT_EQ(3, NumberConverter::GetNumberOfDigits<signed char>(-128));
    EXPECT_EQ(3, NumberConverter::GetNumberOfDigits<unsigned char>(255));
    EXPECT_EQ(5, NumberConverter::GetNumberOfDigits<short>(-32768));
    EXPECT_EQ(5, NumberConverter::GetNumberOfDigits<unsigned short>(10000));
    EXPECT_EQ(4, NumberConverter::GetNumberOfDigits<unsigned short>(9999));
    // Walks both edges of each length: 10^(n-1) is the smallest number with n digits and 10^n - 1
    // the largest. At n = 19 the upper edge is 10^19 - 1, which still fits in 64 unsigned bits;
    // the 20-digit case is checked above.
    unsigned long long power = 1;
    for (int digits = 1; digits <= 19; ++digits, power *= 10)
    {
        EXPECT_EQ(digits, NumberConverter::GetNumberOfDigits<unsigned long long>(power));
        EXPECT_EQ(digits, NumberConverter::GetNumberOfDigits<unsigned long long>(power * 10 - 1));
    }
}

TEST(IntegerText, HexAndPointerSizedValues)
{
    const std::uint8_t bytes[] = {0x01, 0xAB};
    // Two bytes give four characters and the buffer has no room for a terminator, so the strings
    // below are built with an explicit length.
    char text[4];
    TypeConverter::ConvertToHexString(bytes, 2, text, false);
    EXPECT_EQ("01AB", std::string(text, 4));
    // The flag reverses the order of the bytes, not of the two digits within a byte.
    TypeConverter::ConvertToHexString(bytes, 2, text, true);
    EXPECT_EQ("AB01", std::string(text, 4));

    void* value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x12345));
    // The narrow getters keep the low bits: 0x12345 cut to 16 bits is 0x2345.
    EXPECT_EQ(0x2345, VoidPtrConverter::GetInt16FromVoidPtr(value));
    EXPECT_EQ(0x2345u, VoidPtrConverter::GetUInt16FromVoidPtr(value));
    EXPECT_EQ(0x12345, VoidPtrConverter::GetInt32FromVoidPtr(value));
    void* allOnes = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
    // The same low 32 bits read as -1 when signed and as the largest value when unsigned.
    EXPECT_EQ(-1, VoidPtrConverter::GetInt32FromVoidPtr(allOnes));
    EXPECT_EQ(0xFFFFFFFFu, VoidPtrConverter::GetUInt32FromVoidPtr(allOnes));
    EXPECT_EQ(value, VoidPtrConverter::GetHandleFromVoidPtr(value));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ(value, (equivalent_orlek_int<void*, false>::CastFrom(0x12345)));
}
