// C FLOAT and C DOUBLE converted into text, bits, integers, exact and approximate numbers and single-field
// intervals.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlApproxRules.h"
#include "Conversion/Common/ApproxNumTypesConversion.h"
#include "fakes/Conversion/RecordingConversionListener.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <limits>

using namespace CToSqlTest;

namespace
{

// Tables of float and double inputs are pushed through parameter conversion, and each row names
// the expected diagnostic and stored value, with nullptr where the conversion fails.
// CheckParameter runs the value rows, and CheckCapacity compares the buffer size the rule asks for
// with the row's figure. The last test calls the text routines directly with their terminated
// template form, where the length argument is both the room available and the reported result.
// Together they separate harmless fraction loss from a value that cannot be represented.
const SqlShape NONE = SqlShape();
// Names the fourth argument of Shape, which would otherwise be a bare true in the rows.
const bool UNSIGNED = true;
// NaN compares false with both limits of a range, so a test for too large or too small does not
// catch it. That is why it has rows of its own, with an invalid diagnostic instead of a direction.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

// Digits after the point may be lost with 01S07, but the integer part, the exponent and the
// special words are stored whole or refused with 22003.
TEST(ApproxParameterTest, TextKeepsTheIntegerPartAndTheExponent)
{
    // Cutting does not round: 123.456 in 5 characters gives 123.4, not 123.5, and in 4 characters
    // the point that would end the text goes too, giving 123. Exponents have at least three
    // digits, so e+020 takes 5 characters: a column of 8 leaves 3 for 1.2, one of 6 leaves 1, and
    // one of 5 leaves none and fails. Minus infinity needs 9 characters and is refused at 8.
    const ParameterCase cases[] = {
        {"fits", SQL_C_DOUBLE, SQL_VARCHAR, Shape(10), Raw(123.456), "", "123.456"},
        {"fraction cut", SQL_C_DOUBLE, SQL_VARCHAR, Shape(5), Raw(123.456), "01S07 down", "123.4"},
        {"negative fraction cut", SQL_C_DOUBLE, SQL_VARCHAR, Shape(6), Raw(-123.456), "01S07 up", "-123.4"},
        {"no point left over", SQL_C_DOUBLE, SQL_VARCHAR, Shape(4), Raw(123.456), "01S07 down", "123"},
        {"integer part does not fit", SQL_C_DOUBLE, SQL_VARCHAR, Shape(2), Raw(123.456), "22003 invalid",
         nullptr},
        {"exponent widened", SQL_C_DOUBLE, SQL_VARCHAR, Shape(30), Raw(1e20), "", "1e+020"},
        {"negative exponent widened", SQL_C_DOUBLE, SQL_VARCHAR, Shape(30), Raw(1.5e-20), "", "1.5e-020"},
        {"exponent kept, digits cut", SQL_C_DOUBLE, SQL_VARCHAR, Shape(8), Raw(1.2345e20), "01S07 down",
         "1.2e+020"},
        {"exponent kept, point dropped", SQL_C_DOUBLE, SQL_VARCHAR, Shape(6), Raw(1.2345e20), "01S07 down",
         "1e+020"},
        {"exponent never cut", SQL_C_DOUBLE, SQL_VARCHAR, Shape(5), Raw(1.2345e20), "22003 invalid", nullptr},
        {"float 0.1", SQL_C_FLOAT, SQL_VARCHAR, Shape(30), Raw(0.1f), "", "0.1"},
        {"double 0.1", SQL_C_DOUBLE, SQL_VARCHAR, Shape(30), Raw(0.1), "", "0.1"},
        {"a column of 30 still gets 24", SQL_C_DOUBLE, SQL_VARCHAR, Shape(30), Raw(-1.2345678901234567e-300),
         "", "-1.23456789012346e-300"},
        {"infinity", SQL_C_DOUBLE, SQL_VARCHAR, Shape(10), Raw(INFINITE), "", "INFINITY"},
        {"minus infinity never cut", SQL_C_DOUBLE, SQL_VARCHAR, Shape(8), Raw(-INFINITE), "22003 invalid",
         nullptr},
        {"NaN", SQL_C_DOUBLE, SQL_CHAR, Shape(10), Raw(NOT_A_NUMBER), "", "NaN"},
        {"wide text", SQL_C_DOUBLE, SQL_WVARCHAR, Shape(10), Raw(123.456), "", "123.456"},
        {"wide cut", SQL_C_FLOAT, SQL_WCHAR, Shape(5), Raw(123.456f), "01S07 down", "123.4"},
        {"wide NaN", SQL_C_DOUBLE, SQL_WLONGVARCHAR, Shape(10), Raw(NOT_A_NUMBER), "", "NaN"},
        {"wide infinity too long", SQL_C_DOUBLE, SQL_WVARCHAR, Shape(5), Raw(INFINITE), "22003 invalid",
         nullptr},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// Integer targets drop a fraction without a diagnostic, while BIT and NUMERIC report the same loss
// as 01S07.
TEST(ApproxParameterTest, NumbersAndBits)
{
    // The range is checked before the fraction is dropped, so 2147483647.5 and -0.5 into an
    // unsigned byte fail although their integer parts would fit. The 64-bit limits need care
    // because 2^63 - 1 and 2^64 - 1 round up as doubles: 2^64 must fail, while the next lower
    // double, 2^64 - 2048, must pass. A float has the same problem at 2^31, hence the comparison
    // in double. For NUMERIC, the double nearest 0.1 is slightly larger than 0.1, so keeping 0.10
    // still counts as a cut.
    const ParameterCase cases[] = {
        {"2.7 cut silently", SQL_C_DOUBLE, SQL_INTEGER, NONE, Raw(2.7), "", "2"},
        {"-2.7 cut silently", SQL_C_DOUBLE, SQL_INTEGER, NONE, Raw(-2.7), "", "-2"},
        {"2147483647.5 too large", SQL_C_DOUBLE, SQL_INTEGER, NONE, Raw(2147483647.5), "22003 large",
         nullptr},
        {"127.5 too large for a byte", SQL_C_FLOAT, SQL_TINYINT, NONE, Raw(127.5f), "22003 large", nullptr},
        {"-0.5 below an unsigned byte", SQL_C_DOUBLE, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED), Raw(-0.5),
         "22003 small", nullptr},
        {"2^64 too large", SQL_C_DOUBLE, SQL_BIGINT, Shape(0, 0, 0, UNSIGNED), Raw(18446744073709551616.0),
         "22003 large", nullptr},
        {"largest double below 2^64", SQL_C_DOUBLE, SQL_BIGINT, Shape(0, 0, 0, UNSIGNED),
         Raw(18446744073709549568.0), "", "18446744073709549568"},
        {"2^63 too large for SBIGINT", SQL_C_DOUBLE, SQL_BIGINT, NONE, Raw(9223372036854775808.0),
         "22003 large", nullptr},
        {"-2^63 fits", SQL_C_DOUBLE, SQL_BIGINT, NONE, Raw(-9223372036854775808.0), "",
         "-9223372036854775808"},
        {"float 2^31 checked in double", SQL_C_FLOAT, SQL_INTEGER, NONE, Raw(2147483648.0f), "22003 large",
         nullptr},
        {"NaN into an integer", SQL_C_DOUBLE, SQL_INTEGER, NONE, Raw(NOT_A_NUMBER), "22003 invalid", nullptr},
        {"0.5 into BIT", SQL_C_DOUBLE, SQL_BIT, NONE, Raw(0.5), "01S07 down", "0"},
        {"1.0 into BIT", SQL_C_DOUBLE, SQL_BIT, NONE, Raw(1.0), "", "1"},
        {"2.0 into BIT", SQL_C_DOUBLE, SQL_BIT, NONE, Raw(2.0), "22003 large", nullptr},
        {"-0.0 into BIT", SQL_C_DOUBLE, SQL_BIT, NONE, Raw(-0.0), "", "0"},
        {"NaN into BIT", SQL_C_FLOAT, SQL_BIT, NONE, Raw(std::numeric_limits<float>::quiet_NaN()),
         "22003 invalid", nullptr},
        {"double into REAL", SQL_C_DOUBLE, SQL_REAL, NONE, Raw(0.5), "", "0.5"},
        {"double beyond REAL", SQL_C_DOUBLE, SQL_REAL, NONE, Raw(1e39), "22003 large", nullptr},
        {"double below REAL", SQL_C_DOUBLE, SQL_REAL, NONE, Raw(-1e39), "22003 small", nullptr},
        {"float widened", SQL_C_FLOAT, SQL_DOUBLE, NONE, Raw(0.1f), "", "0.10000000149011612"},
        {"float copied into REAL", SQL_C_FLOAT, SQL_REAL, NONE, Raw(0.1f), "", "0.10000000149011612"},
        {"double copied", SQL_C_DOUBLE, SQL_FLOAT, NONE, Raw(0.1), "", "0.10000000000000001"},
        {"0.1 into NUMERIC(10,2)", SQL_C_DOUBLE, SQL_NUMERIC, Shape(0, 10, 2), Raw(0.1), "01S07 down",
         "0.10"},
        {"1234.5 into NUMERIC(4,1)", SQL_C_DOUBLE, SQL_NUMERIC, Shape(0, 4, 1), Raw(1234.5), "22003 large",
         nullptr},
        {"-0.125 into NUMERIC(5,2)", SQL_C_DOUBLE, SQL_DECIMAL, Shape(0, 5, 2), Raw(-0.125), "01S07 up",
         "-0.12"},
        {"float 2.5 into DECIMAL(3,1)", SQL_C_FLOAT, SQL_DECIMAL, Shape(0, 3, 1), Raw(2.5f), "", "2.5"},
        {"infinity into NUMERIC", SQL_C_DOUBLE, SQL_NUMERIC, Shape(0, 10, 2), Raw(-INFINITE), "22003 small",
         nullptr},
        {"NaN into NUMERIC", SQL_C_DOUBLE, SQL_NUMERIC, Shape(0, 10, 2), Raw(NOT_A_NUMBER), "22003 invalid",
         nullptr},
        {"1e300 into NUMERIC", SQL_C_DOUBLE, SQL_NUMERIC, Shape(0, 38, 2), Raw(1e300), "22003 large",
         nullptr},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

TEST(ApproxParameterTest, SingleFieldIntervals)
{
    // The first number in Shape is the leading precision, so 123 overflows a precision of 2 and
    // 10^9, with ten digits, overflows 9. Overflow and NaN give 22015 here, not the 22003 of the
    // numeric targets. SECOND keeps its fraction to the given precision: 1.25 at precision 1 is 1
    // second and 2 tenths, and the lost hundredths are not reported, unlike the half day cut from
    // 3.5.
    const ParameterCase cases[] = {
        {"3.5 days", SQL_C_DOUBLE, SQL_INTERVAL_DAY, Shape(2), Raw(3.5), "01S07 down", "3"},
        {"-3.5 days", SQL_C_DOUBLE, SQL_INTERVAL_DAY, Shape(2), Raw(-3.5), "01S07 up", "-3"},
        {"123 days", SQL_C_DOUBLE, SQL_INTERVAL_DAY, Shape(2), Raw(123.0), "22015 large", nullptr},
        {"-123 days", SQL_C_FLOAT, SQL_INTERVAL_HOUR, Shape(2), Raw(-123.0f), "22015 small", nullptr},
        {"10^9 months", SQL_C_DOUBLE, SQL_INTERVAL_MONTH, Shape(9), Raw(1e9), "22015 large", nullptr},
        {"1.25 seconds at precision 1", SQL_C_DOUBLE, SQL_INTERVAL_SECOND, Shape(2, 1), Raw(1.25), "", "1 2"},
        {"NaN seconds", SQL_C_DOUBLE, SQL_INTERVAL_SECOND, Shape(2, 6), Raw(NOT_A_NUMBER), "22015 invalid",
         nullptr},
        {"NaN years", SQL_C_FLOAT, SQL_INTERVAL_YEAR, Shape(2), Raw(std::numeric_limits<float>::quiet_NaN()),
         "22015 invalid", nullptr},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

TEST(ApproxParameterTest, CapacitiesFollowTheRowsLimit)
{
    // Text needs at most 24 characters for a double and 14 for a float, or the column length if
    // that is smaller. The result is in bytes, so a float takes 14 * 2 = 28 in UTF-16 and 14 * 4 =
    // 56 in UTF-32, and a 5-character UTF-16 column takes 10. Other targets use the size of their
    // fixed value, whatever the source type.
    const CapacityCase cases[] = {
        {"double, narrow", SQL_C_DOUBLE, SQL_VARCHAR, 100, ENC_UTF16_LE, 24},
        {"double, short column", SQL_C_DOUBLE, SQL_VARCHAR, 10, ENC_UTF16_LE, 10},
        {"float, narrow", SQL_C_FLOAT, SQL_CHAR, 100, ENC_UTF16_LE, 14},
        {"float, column of 0", SQL_C_FLOAT, SQL_CHAR, 0, ENC_UTF16_LE, 0},
        {"float, UTF-16", SQL_C_FLOAT, SQL_WVARCHAR, 100, ENC_UTF16_LE, 28},
        {"float, UTF-32", SQL_C_FLOAT, SQL_WVARCHAR, 100, ENC_UTF32_LE, 56},
        {"float, UTF-16 short column", SQL_C_FLOAT, SQL_WVARCHAR, 5, ENC_UTF16_LE, 10},
        {"double, UTF-32", SQL_C_DOUBLE, SQL_WCHAR, 100, ENC_UTF32_LE, 96},
        {"into DECIMAL", SQL_C_DOUBLE, SQL_DECIMAL, 0, ENC_UTF16_LE, 68},
        {"float into DOUBLE", SQL_C_FLOAT, SQL_DOUBLE, 0, ENC_UTF16_LE, 8},
        {"double into REAL", SQL_C_DOUBLE, SQL_REAL, 0, ENC_UTF16_LE, 4},
        {"into SECOND", SQL_C_DOUBLE, SQL_INTERVAL_SECOND, 2, ENC_UTF16_LE, 12},
        {"into YEAR", SQL_C_DOUBLE, SQL_INTERVAL_YEAR, 2, ENC_UTF16_LE, 8},
    };
    for (const CapacityCase& c : cases)
    {
        CheckCapacity<ApproxToSqlRule>(c);
    }
}

// The terminated instances the fetching rules use: room for the NUL, and the
// whole text's length reported after a cut.
TEST(ApproxTextTest, TerminatedInstancesKeepRoomForTheNul)
{
    Fake::RecordingConversionListener listener;
    char text[16] = {};
    const double value = 123.456;
    // The room includes the NUL: 6 leaves five characters, 123.4. The call overwrites this with 7,
    // the length of the uncut 123.456, which tells a caller how much text there was.
    std::int64_t length = 6;
    ApproxNumTypesConversion::ConvertToChar<TDW_SQL_DOUBLE, true>(&value, 8, text, length, listener);
    EXPECT_EQ(std::string("123.4"), text);
    EXPECT_EQ(7, length);
    EXPECT_EQ("01S07", listener.LastState());

    char16_t wide[16] = {};
    // Wide lengths are in bytes, so this is again room for five characters and the NUL. The length
    // expected back is 10, the five characters kept at two bytes each.
    length = 6 * 2;
    Fake::RecordingConversionListener wideListener;
    ApproxNumTypesConversion::ConvertToWChar<TDW_SQL_DOUBLE, true>(&value, 8, wide, length, ENC_UTF16_LE,
                                                                   wideListener);
    EXPECT_EQ(u"123.4", std::u16string(wide));
    EXPECT_EQ(10, length);
    EXPECT_EQ("01S07", wideListener.LastState());

    const float special = std::numeric_limits<float>::infinity();
    // INFINITY has eight letters and cannot be shortened, so 8 bytes with a NUL to place must fail
    // and 9 are just enough. The length is set again before the second call because the conversion
    // may have changed it.
    length = 8;
    Fake::RecordingConversionListener specialListener;
    ApproxNumTypesConversion::ConvertToChar<TDW_SQL_REAL, true>(&special, 4, text, length, specialListener);
    EXPECT_EQ("22003", specialListener.LastState());
    length = 9;
    ApproxNumTypesConversion::ConvertToChar<TDW_SQL_REAL, true>(&special, 4, text, length, specialListener);
    EXPECT_EQ(std::string("INFINITY"), text);
}

}  // namespace
