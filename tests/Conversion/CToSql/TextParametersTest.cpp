// Narrow and wide parameter text parsed into numbers, bits, dates, times, GUIDs and bytes, under a German application locale.
#include "CToSqlTestSupport.h"

#include "Conversion/Common/StringTypesConversion.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"
#include "fakes/Platform/GermanLocale.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <memory>

using namespace CToSqlTest;

namespace
{

// The application runs in a German locale, whose decimal comma the parsers must ignore.
using GermanApplicationLocale = Fake::GermanLocaleTest;

// One text with its target and what is expected of it. The same row is used for the narrow and the
// wide form, so the text is written once in narrow characters.
struct Case
{
    const char* text;
    std::int16_t sqlType;
    SqlShape shape;
    const char* expected;  // the value as Render writes it; nullptr: not looked at
    // Empty when the conversion is expected to report nothing.
    const char* state;
    int overflow;  // -1: not looked at
};

const int ANY = -1;

// Binds the text as the given C type, converts it, and compares the state, the overflow direction
// and the value in turn. These are non-fatal checks, so one run shows every mismatch of a row.
void Check(const Case& in_case, std::int16_t in_cType)
{
    SCOPED_TRACE(std::string("\"") + in_case.text + "\" as " + (SQL_C_CHAR == in_cType ? "CHAR" : "WCHAR"));
    Binding binding(in_cType, in_case.sqlType, in_case.shape);
    // Wide parameters receive the same characters as UTF-16 little-endian, so the binding sees
    // bytes of the encoding it expects.
    const std::string text = SQL_C_CHAR == in_cType ? std::string(in_case.text) : Encode(in_case.text, ENC_UTF16_LE);
    AutoPtr<ConversionResult> result = binding.Convert(text);
    EXPECT_EQ(in_case.state, StateOf(result.Get()));
    // Without a result there is no direction to ask for. A row that wrongly succeeds is still
    // caught by the state check above.
    if (ANY != in_case.overflow && !result.IsNull())
    {
        EXPECT_EQ(in_case.overflow, result->GetOverflowSpecifier());
    }
    if (nullptr != in_case.expected)
    {
        EXPECT_EQ(in_case.expected, Render(binding));
    }
}

// Running both forms of each row holds the narrow and wide parsers to the same states, directions
// and values.
void CheckAll(const std::vector<Case>& in_cases)
{
    for (const Case& c : in_cases)
    {
        Check(c, SQL_C_CHAR);
        Check(c, SQL_C_WCHAR);
    }
}

const SqlShape NONE = Shape(0);
const SqlShape UNSIGNED = Shape(0, 0, 0, true);

TEST_F(GermanApplicationLocale, TextToIntegers)
{
    // A cut fraction still stores the integer, so 12.5 leaves 12 along with 22001. Exponents count
    // as integers when the value is whole: 1e3 is 1000. Infinity is recognised in any of the
    // spellings shown, even the partial "Infin", and is out of range by its sign, while "nan" has
    // no direction and is invalid. Trailing letters, as in "nanx", make the text malformed
    // instead. "1,5" must fail although the locale uses a decimal comma.
    CheckAll({
        {" 42 ", SQL_INTEGER, NONE, "42", "", ANY},
        {"4 2", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"12.5", SQL_INTEGER, NONE, "12", "22001", ANY},
        {"-12.5", SQL_BIGINT, NONE, "-12", "22001", ANY},
        {"1e3", SQL_SMALLINT, NONE, "1000", "", ANY},
        {"300", SQL_TINYINT, UNSIGNED, nullptr, "22003", TCO_TOO_LARGE},
        {"-1", SQL_TINYINT, UNSIGNED, nullptr, "22003", TCO_TOO_SMALL},
        {"-128", SQL_TINYINT, NONE, "-128", "", ANY},
        {"99999999999", SQL_INTEGER, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"18446744073709551615", SQL_BIGINT, UNSIGNED, "18446744073709551615", "", ANY},
        {"inf", SQL_INTEGER, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {" INFINITY ", SQL_INTEGER, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"Infin", SQL_INTEGER, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"-inf", SQL_INTEGER, NONE, nullptr, "22003", TCO_TOO_SMALL},
        {"nan", SQL_INTEGER, NONE, nullptr, "22003", TCO_INVALID},
        {"nanx", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"infinityx", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"1,5", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"-", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"   ", SQL_INTEGER, NONE, nullptr, "22018", ANY},
        {"", SQL_INTEGER, NONE, nullptr, "22018", ANY},
    });
}

// The same fraction that gives a parameter 22001 gives fetched text 01S07, together with the
// direction of the rounding. Cutting goes toward zero, so 12.5 moves down to 12 and -12.5 moves up
// to -12.
TEST_F(GermanApplicationLocale, FetchedTextCutsAFractionWithAWarning)
{
    struct FetchCase
    {
        const char* text;
        std::int32_t value;
        TypeConversionFractionalTruncationSpecifier direction;
    };
    // The element type is spelled out in each entry because a range-based for loop cannot deduce
    // it from bare nested braces.
    for (const FetchCase& c : {FetchCase{"12.5", 12, TCFT_ROUNDED_DOWN}, FetchCase{"-12.5", -12, TCFT_ROUNDED_UP}})
    {
        SCOPED_TRACE(c.text);
        // Created anew for each text, so the count of one posted entry below refers to this
        // conversion alone.
        Fake::RecordingConversionListener listener;
        std::int32_t value = 0;
        // "12.5" has four characters, and the comparison adds 1 for the leading minus of "-12.5".
        StringTypesConversion::StringToInteger<std::int32_t>(c.text, 4 + ('-' == c.text[0]), false, value, listener);
        EXPECT_EQ(c.value, value);
        // Fatal on purpose, since the next lines index the first entry.
        ASSERT_EQ(1u, listener.m_posted.size());
        EXPECT_EQ("01S07", listener.m_posted[0].state);
        EXPECT_EQ(c.direction, listener.m_posted[0].fraction);
    }
}

TEST_F(GermanApplicationLocale, TextToApproximateNumbers)
{
    // Unlike integers, these targets can hold infinities and NaN, so such texts are values and not
    // errors. Finite text that is too big is an error: 1e400 passes the double limit of about
    // 1.8e308, and 1e39 the float limit of about 3.4e38. Underflow is silent: 1e-400 and, for
    // REAL, 1e-39 become 0.
    CheckAll({
        {" 2.5 ", SQL_DOUBLE, NONE, "2.5", "", ANY},
        {"-1.25e2", SQL_FLOAT, NONE, "-125", "", ANY},
        {"1.5", SQL_REAL, NONE, "1.5", "", ANY},
        {"inf", SQL_DOUBLE, NONE, "+inf", "", ANY},
        {"-Infinity", SQL_REAL, NONE, "-inf", "", ANY},
        {"NaN", SQL_DOUBLE, NONE, "nan", "", ANY},
        {"1e400", SQL_DOUBLE, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"-1e400", SQL_DOUBLE, NONE, nullptr, "22003", TCO_TOO_SMALL},
        {"1e-400", SQL_DOUBLE, NONE, "0", "", ANY},
        {"1e39", SQL_REAL, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"1e-39", SQL_REAL, NONE, "0", "", ANY},
        {"1,5", SQL_DOUBLE, NONE, nullptr, "22018", ANY},
        {"abc", SQL_DOUBLE, NONE, nullptr, "22018", ANY},
        {"", SQL_DOUBLE, NONE, nullptr, "22018", ANY},
    });
}

TEST_F(GermanApplicationLocale, TextToBits)
{
    // The accepted range is from 0 up to but not including 2, and it is judged before the fraction
    // is cut. 1.5 becomes 1 with a warning, but -0.5 is too small and does not become 0. Empty
    // text is 22003 here, where the integer and approximate targets give 22018.
    CheckAll({
        {" 1 ", SQL_BIT, NONE, "1", "", ANY},
        {"0", SQL_BIT, NONE, "0", "", ANY},
        {"0.5", SQL_BIT, NONE, "0", "01S07", ANY},
        {"1.5", SQL_BIT, NONE, "1", "01S07", ANY},
        {"1.0", SQL_BIT, NONE, "1", "", ANY},
        {"2", SQL_BIT, NONE, nullptr, "22003", TCO_TOO_LARGE},
        {"-0.5", SQL_BIT, NONE, nullptr, "22003", TCO_TOO_SMALL},
        {"inf", SQL_BIT, NONE, nullptr, "22003", TCO_INVALID},
        {"", SQL_BIT, NONE, nullptr, "22003", TCO_INVALID},
        {"yes", SQL_BIT, NONE, nullptr, "22018", ANY},
    });
}

TEST_F(GermanApplicationLocale, TextToExactNumbers)
{
    // Held in a named string because its row keeps a bare pointer to the characters, which must
    // stay alive until CheckAll returns.
    const std::string tooManyDigits(140, '7');
    // A digit may be dropped if it is zero: at scale 1, 1.20 becomes 1.2, but 123.45 and -1.25
    // fail, in the direction of their sign. DECIMAL(4,2) leaves two integer digits, too few for
    // 123. Missing digits are padded, so -0.5 at scale 2 reads -0.50.
    CheckAll({
        {"123.45", SQL_NUMERIC, Shape(0, 5, 2), "123.45", "", ANY},
        {"123.45", SQL_NUMERIC, Shape(0, 5, 1), nullptr, "22003", TCO_TOO_LARGE},
        {"123.45", SQL_DECIMAL, Shape(0, 4, 2), nullptr, "22003", ANY},
        {"1.20", SQL_NUMERIC, Shape(0, 5, 1), "1.2", "", ANY},
        {"-1.25", SQL_DECIMAL, Shape(0, 5, 1), nullptr, "22003", TCO_TOO_SMALL},
        {" -0.5 ", SQL_NUMERIC, Shape(0, 3, 2), "-0.50", "", ANY},
        {"inf", SQL_NUMERIC, Shape(0, 5, 2), nullptr, "22003", TCO_TOO_LARGE},
        {"1,5", SQL_NUMERIC, Shape(0, 5, 2), nullptr, "22018", ANY},
        {"abc", SQL_NUMERIC, Shape(0, 5, 2), nullptr, "22018", ANY},
        {"", SQL_NUMERIC, Shape(0, 5, 2), nullptr, "22018", ANY},
        {tooManyDigits.c_str(), SQL_NUMERIC, Shape(0, 38, 0), nullptr, "22003", TCO_INVALID},
    });
}

TEST_F(GermanApplicationLocale, TextToDatesTimesAndTimestamps)
{
    // A timestamp fits a DATE when its time is midnight; at 10:00:00 the date is still stored, but
    // 22008 is reported. In the other direction the date is dropped without a report. Fractions
    // follow the zero rule: .500 fits precision 1, while .5 does not fit precision 0. A blank
    // before the brace is refused, as are a two-digit year and 2023-02-29, which is not in a leap
    // year.
    CheckAll({
        {"2024-02-29", SQL_TYPE_DATE, NONE, "2024-02-29", "", ANY},
        {"{d '2024-02-29'}", SQL_TYPE_DATE, NONE, "2024-02-29", "", ANY},
        {"{ts '2024-02-29 00:00:00'}", SQL_TYPE_DATE, NONE, "2024-02-29", "", ANY},
        {"{ts '2024-02-29 10:00:00'}", SQL_TYPE_DATE, NONE, "2024-02-29", "22008", ANY},
        {"24-02-29", SQL_TYPE_DATE, NONE, nullptr, "22018", ANY},
        {" {d '2024-02-29'}", SQL_TYPE_DATE, NONE, nullptr, "22018", ANY},
        {"2023-02-29", SQL_TYPE_DATE, NONE, nullptr, "22018", ANY},
        {"", SQL_TYPE_DATE, NONE, nullptr, "22018", ANY},
        {"10:20:30", SQL_TYPE_TIME, NONE, "10:20:30.000000000", "", ANY},
        {"{t '10:20:30'}", SQL_TYPE_TIME, NONE, "10:20:30.000000000", "", ANY},
        {"10:20:30.5", SQL_TYPE_TIME, Shape(0, 0), nullptr, "22008", ANY},
        {"10:20:30.500", SQL_TYPE_TIME, Shape(0, 1), "10:20:30.500000000", "", ANY},
        {"2024-01-01", SQL_TYPE_TIME, NONE, nullptr, "22018", ANY},
        {"2024-01-01 10:20:30", SQL_TYPE_TIME, NONE, "10:20:30.000000000", "", ANY},
        {"25:00:00", SQL_TYPE_TIME, NONE, nullptr, "22018", ANY},
        {"{ts '2024-01-01 10:20:30.123456789'}", SQL_TYPE_TIMESTAMP, Shape(0, 3), nullptr, "22008", ANY},
        {"{ts '2024-01-01 10:20:30.123456789'}", SQL_TYPE_TIMESTAMP, Shape(0, 9), "2024-01-01 10:20:30.123456789",
         "", ANY},
        {"2024-01-01 10:20:30.120", SQL_TYPE_TIMESTAMP, Shape(0, 2), "2024-01-01 10:20:30.120000000", "", ANY},
        {"", SQL_TYPE_TIMESTAMP, NONE, nullptr, "22018", ANY},
    });
}

// The fetch side reports the same losses as 01S07, and empty text as 22003, where the parameter
// side uses 22008 and 22018.
TEST_F(GermanApplicationLocale, FetchedDatesAndTimesWarnInsteadOfFailing)
{
    Fake::RecordingConversionListener listener;
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    const std::string stamp = "{ts '2024-02-29 10:00:00'}";
    StringTypesConversion::StringToDate(stamp.data(), static_cast<std::int64_t>(stamp.size()), false, year, month,
                                        day, listener);
    EXPECT_EQ(2024, year);
    EXPECT_EQ("01S07", listener.LastState());
    StringTypesConversion::StringToDate("", 0, false, year, month, day, listener);
    EXPECT_EQ("22003", listener.LastState());

    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0;
    // The length of 10 counts the whole text with its ".5". Precision 0 leaves no fraction digits,
    // so the seconds stay 30 and are not rounded up. The listener last held 22003, so the 01S07
    // below must come from this call.
    StringTypesConversion::StringToTime("10:20:30.5", 10, false, 0, hour, minute, second, fraction, listener);
    EXPECT_EQ("01S07", listener.LastState());
    EXPECT_EQ(30u, second);
    EXPECT_EQ(0u, fraction);
}

TEST_F(GermanApplicationLocale, HexadecimalTextToBytes)
{
    // The prefix is optional and may be 0x or 0X. An odd last digit is dropped without a report,
    // so "0aF" gives one byte. A prefix with no digits is malformed, while blanks alone are an
    // empty value. BINARY(4) is not padded here: "0x1F" stays one byte. The last row declares a
    // length of 0x7FFFFFFF for a value of two bytes.
    CheckAll({
        {"0x0aFf", SQL_VARBINARY, Shape(2), "0A FF", "", ANY},
        {"0aF", SQL_VARBINARY, Shape(2), "0A", "", ANY},
        {"0A FF", SQL_VARBINARY, Shape(2), nullptr, "22018", ANY},
        {"0A0B0C", SQL_BINARY, Shape(2), "0A 0B", "01004", ANY},
        {"ABCD", SQL_VARBINARY, Shape(1), "AB", "01004", ANY},
        {"0x1F", SQL_BINARY, Shape(4), "1F", "", ANY},
        {"0x", SQL_VARBINARY, Shape(4), nullptr, "22018", ANY},
        {"   ", SQL_LONGVARBINARY, Shape(4), "", "", ANY},
        {"0X0102  ", SQL_LONGVARBINARY, Shape(0x7FFFFFFF), "01 02", "", ANY},
    });
}

TEST_F(GermanApplicationLocale, GuidTextInEveryForm)
{
    const char* expected = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // Braces and surrounding blanks are optional and the digits may be in either case, but the
    // keyword must be lower-case: "{GUID" is refused. Malformed GUID text gives 22003 with the
    // invalid marker, not 22018.
    CheckAll({
        {"{guid '6F9619FF-8B86-D011-B42D-00C04FC964FF'}", SQL_GUID, NONE, expected, "", ANY},
        {"{6f9619ff-8b86-d011-b42d-00c04fc964ff}", SQL_GUID, NONE, expected, "", ANY},
        {" 6F9619FF-8B86-D011-B42D-00C04FC964FF ", SQL_GUID, NONE, expected, "", ANY},
        {"{GUID '6F9619FF-8B86-D011-B42D-00C04FC964FF'}", SQL_GUID, NONE, nullptr, "22003", TCO_INVALID},
        {"6F9619FF-8B86-D011-B42D", SQL_GUID, NONE, nullptr, "22003", TCO_INVALID},
        {"", SQL_GUID, NONE, nullptr, "22003", TCO_INVALID},
    });
}

// A character that does not fit in one byte is refused with 22018 whatever the target, even for
// BIT and GUID, which report other malformed text as 22003.
TEST_F(GermanApplicationLocale, WideTextBeyondOneByteIsNoValue)
{
    for (std::int16_t sqlType : {SQL_INTEGER, SQL_DOUBLE, SQL_BIT, SQL_NUMERIC, SQL_TYPE_DATE, SQL_GUID, SQL_VARBINARY})
    {
        SCOPED_TRACE(sqlType);
        // One shape serves the whole list: length 4 for the bytes, precision 5 and scale 0 for
        // NUMERIC.
        Binding binding(SQL_C_WCHAR, sqlType, Shape(4, 5, 0));
        // The digit 4 is followed by U+0100, whose low byte is zero. Keeping just the low byte
        // could make the text look like a valid "4".
        AutoPtr<ConversionResult> result = binding.Convert(Encode("4\xC4\x80", ENC_UTF16_LE));
        EXPECT_EQ("22018", StateOf(result.Get()));
    }
    Encodings utf32;
    // Wide parameter text is read in the driver manager's encoding. With UTF-32 the two digits
    // take eight bytes, and reading them as UTF-16 would put a zero unit after the 4.
    utf32.driverManager = ENC_UTF32_LE;
    Binding binding(SQL_C_WCHAR, SQL_INTEGER, NONE, utf32);
    EXPECT_TRUE(binding.Convert(Encode("42", ENC_UTF32_LE)).IsNull());
    EXPECT_EQ(42, binding.Value<std::int32_t>());
}

}  // namespace
