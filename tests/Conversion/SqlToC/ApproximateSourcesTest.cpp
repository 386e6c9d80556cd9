// REAL, FLOAT and DOUBLE values into every C type their rows offer.
#include "SqlToCTestSupport.h"

#include "fakes/Platform/GermanLocale.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <limits>

using namespace SqlToCTest;

namespace
{

// Feeds double and float values through a Column made from a SQL type, a C type and a byte
// capacity, then compares the outcome, the reported length and the buffer with expected ones.
// Outcome gives an empty string for success, or a SQLSTATE with a word: a cut 2.5 stored as 2 is
// "01S07 down", a cut -2.5 stored as -2 is "01S07 up". Tables of rows drive the larger tests, each
// row with a fresh Column, so rows do not affect one another. Tests that set precision or scale do
// so on the target metadata before they call Convert.
struct TextCase
{
    double value;
    const char* text;
};

// Shared by the plain test and the locale test below, so one table of expected texts has to hold
// in both.
void CheckDoubleTexts()
{
    // Texts carry at most 15 significant digits: 2147483647.1234567 keeps ten before the point and
    // five after. Exponent form starts at 1e15 and below 1e-15, with at least three exponent
    // digits. Negative zero loses its sign.
    const TextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {100.0, "100"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123.456, "123.456"},
        {2147483647.1234567, "2147483647.12346"},
        {3e9, "3000000000"},
        {123456789012345.6, "123456789012346"},
        {1e15, "1e+015"},
        {1.5e300, "1.5e+300"},
        {1e-15, "0.000000000000001"},
        {9.9e-16, "9.9e-016"},
        {1e-20, "1e-020"},
        {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
        {-2.5, "-2.5"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The longest text here has 21 characters, so 32 bytes leave room for the terminator and
        // no row is cut.
        Column column(SQL_DOUBLE, SQL_C_CHAR, 32);
        EXPECT_EQ("", Outcome(column.Convert(c.value).Get()));
        EXPECT_EQ(c.text, column.CText());
        EXPECT_EQ(static_cast<std::int64_t>(std::string(c.text).size()), column.Length());
    }
}

}  // namespace

TEST(ApproximateSourcesTest, DoubleTexts)
{
    CheckDoubleTexts();
}

using ApproximateSourcesInCommaLocaleTest = Fake::GermanLocaleTest;

// A decimal comma taken from the current locale would turn "0.1" into "0,1" and fail the shared
// table.
TEST_F(ApproximateSourcesInCommaLocaleTest, DoubleTextsIgnoreTheApplicationsLocale)
{
    CheckDoubleTexts();
}

// REAL switches to exponent form earlier than DOUBLE: 3e9 is "3000000000" from a double but
// "3e+009" from a float. One third shows seven digits, yet 16777216 keeps all eight of its digits.
TEST(ApproximateSourcesTest, RealTexts)
{
    const struct
    {
        // Stays a float so that Convert is handed the four-byte type of a REAL column.
        float value;
        const char* text;
    } cases[] = {
        {1.0f / 3, "0.3333333"},          {0.1f, "0.1"},     {16777216.0f, "16777216"}, {3e9f, "3e+009"},
        {2147483648.0f, "2.147484e+009"}, {1e-8f, "1e-008"}, {8388607.5f, "8388608"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Column column(SQL_REAL, SQL_C_CHAR, 32);
        EXPECT_EQ("", Outcome(column.Convert(c.value).Get()));
        EXPECT_EQ(c.text, column.CText());
    }
}

// Digits after the point may be dropped with 01S07. If the whole part, the exponent or a special
// name does not fit, the result is 22003 and the buffer keeps its old bytes.
TEST(ApproximateSourcesTest, CharTextIsCutOnlyInTheFraction)
{
    struct Case
    {
        double value;
        std::int64_t capacity;
        const char* text;
        std::int64_t length;
        const char* outcome;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Capacity counts the terminator. 123.456 in 5 bytes leaves four characters, "123.", while 3
    // bytes leave two, too few for "123". 1.5e300 in 7 bytes loses ".5" but keeps its exponent, as
    // "1e+300". 1e15 in 4 bytes has no fraction to give up.
    const Case cases[] = {
        {123.456, 5, "123.", 7, "01S07 down"},
        {123.456, 3, "", 7, "22003 invalid"},
        {-2.5, 3, "-2", 4, "01S07 up"},
        {1e15, 4, "", 6, "22003 invalid"},
        {1.5e300, 7, "1e+300", 8, "01S07 down"},
        {nan, 4, "NaN", 3, ""},
        {nan, 3, "", 3, "22003 invalid"},
        {-std::numeric_limits<double>::infinity(), 10, "-INFINITY", 9, ""},
        {0.5, 0, "", 3, "22003 invalid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.capacity));
        Column column(SQL_DOUBLE, SQL_C_CHAR, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(c.value).Get()));
        // The length is that of the uncut text, even after a cut or a 22003, so an application can
        // size its next buffer from it.
        EXPECT_EQ(c.length, column.Length());
        if (0 == std::string(c.outcome).find("22003"))
        {
            // Not even a terminator is written on 22003, so the text column of such a row is not
            // compared.
            EXPECT_TRUE(column.IsUntouchedFrom(0));
        }
        else
        {
            EXPECT_EQ(c.text, column.CText());
        }
        EXPECT_TRUE(column.GuardsIntact());
    }

    // Two bytes hold one digit and the terminator, yet the query posts nothing. It gives 17, for
    // "0." and fifteen digits.
    Column query(SQL_DOUBLE, SQL_C_CHAR, 2);
    const double third = 1.0 / 3;
    EXPECT_EQ("", Outcome(query.QueryLength(&third, sizeof(third)).Get()));
    EXPECT_EQ(17, query.Length());
}

// Capacities and lengths are in bytes, not characters.
TEST(ApproximateSourcesTest, WideTextReportsWhatItWrote)
{
    Column fits(SQL_DOUBLE, SQL_C_WCHAR, 8);
    EXPECT_EQ("", Outcome(fits.Convert(0.5).Get()));
    EXPECT_EQ(6, fits.Length());
    EXPECT_EQ(Encode("0.5", ENC_UTF16_LE) + std::string(2, '\0'), fits.BufferBytes(8));

    Column cut(SQL_DOUBLE, SQL_C_WCHAR, 6);
    EXPECT_EQ("01S07 down", Outcome(cut.Convert(0.5).Get()));
    // A cut wide text reports the 4 bytes written, not the 6 of the whole text. This differs from
    // the C CHAR target, whose length stays whole.
    EXPECT_EQ(4, cut.Length());
    EXPECT_EQ(Encode("0.", ENC_UTF16_LE) + std::string(2, '\0'), cut.BufferBytes(6));
    EXPECT_TRUE(cut.GuardsIntact());

    // Eight bytes are two UTF-32 units, one of them for the terminator. "12" needs two units
    // before the fraction, so this is an error and not a cut.
    Column utf32(SQL_FLOAT, SQL_C_WCHAR, 8, WideAs(ENC_UTF32_LE));
    EXPECT_EQ("22003 invalid", Outcome(utf32.Convert(12.5).Get()));
    EXPECT_TRUE(utf32.IsUntouchedFrom(0));
}

// The range check comes before the fraction is dropped. 2147483647.5 would fit a 32-bit integer
// once cut, but it is rejected as too large, and -0.5 is too small for an unsigned target. BIT
// still accepts 1.5 and stores 1; its upper bound is reached at 2.
TEST(ApproximateSourcesTest, BitAndIntegersCompareTheUncutValue)
{
    struct Case
    {
        double value;
        std::int16_t cType;
        const char* outcome;
        double stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A double cannot hold 2^63 - 1, which rounds up to 2^63, so the 64-bit rows pin the limit
    // itself: 2^63 must fail for SBIGINT, while -2^63 is exact and fits.
    const Case cases[] = {
        {0.5, SQL_C_BIT, "01S07 down", 0},
        {1.5, SQL_C_BIT, "01S07 down", 1},
        {1.0, SQL_C_BIT, "", 1},
        {2.0, SQL_C_BIT, "22003 large", 0},
        {-0.1, SQL_C_BIT, "22003 small", 0},
        {nan, SQL_C_BIT, "22003 invalid", 0},
        {2.5, SQL_C_SLONG, "01S07 down", 2},
        {-2.5, SQL_C_SLONG, "01S07 up", -2},
        {2147483647.5, SQL_C_SLONG, "22003 large", 0},
        {-2147483648.0, SQL_C_SLONG, "", -2147483648.0},
        {nan, SQL_C_SLONG, "22003 invalid", 0},
        {127.5, SQL_C_STINYINT, "22003 large", 0},
        {-0.5, SQL_C_UTINYINT, "22003 small", 0},
        {255.0, SQL_C_UTINYINT, "", 255},
        {255.5, SQL_C_UTINYINT, "22003 large", 0},
        {9223372036854775808.0, SQL_C_SBIGINT, "22003 large", 0},
        {-9223372036854775808.0, SQL_C_SBIGINT, "", -9223372036854775808.0},
        {18446744073709551616.0, SQL_C_UBIGINT, "22003 large", 0},
        {9223372036854775808.0, SQL_C_UBIGINT, "", 9223372036854775808.0},
        {65534.9, SQL_C_USHORT, "01S07 down", 65534},
        {65535.9, SQL_C_USHORT, "22003 large", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.cType));
        Column column(SQL_DOUBLE, c.cType, 0);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(c.value).Get()));
        if (0 == std::string(c.outcome).find("22003"))
        {
            EXPECT_TRUE(column.IsUntouchedFrom(0));
            continue;
        }
        // The UBIGINT row stores 2^63, beyond a signed 64-bit integer, so it is read through its
        // own unsigned type.
        const double stored = SQL_C_UBIGINT == c.cType ? static_cast<double>(column.Value<std::uint64_t>())
                                                       : static_cast<double>(IntegerIn(column, c.cType));
        EXPECT_EQ(c.stored, stored);
    }

    // 2^31 and 2^32 are exact as floats and lie one past the largest integer of each target. The
    // nearest smaller floats would still fit.
    Column real(SQL_REAL, SQL_C_SLONG, 0);
    EXPECT_EQ("22003 large", Outcome(real.Convert(2147483648.0f).Get()));
    Column realUnsigned(SQL_REAL, SQL_C_ULONG, 0);
    EXPECT_EQ("22003 large", Outcome(realUnsigned.Convert(4294967296.0f).Get()));
}

TEST(ApproximateSourcesTest, FloatingPointTargets)
{
    // Unlike the integer targets, an overflow here is both reported and stored: 1e39 lies beyond
    // the largest float, and the buffer receives an infinity of the same sign.
    Column narrowed(SQL_DOUBLE, SQL_C_FLOAT, 0);
    EXPECT_EQ("22003 large", Outcome(narrowed.Convert(1e39).Get()));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), narrowed.Value<float>());
    EXPECT_EQ(4, narrowed.Length());
    EXPECT_EQ("22003 small", Outcome(narrowed.Convert(-1e39).Get()));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), narrowed.Value<float>());
    // Loss of precision and underflow are silent: 0.1 is rounded to the nearest float and 1e-50
    // becomes 0, both without a diagnostic.
    EXPECT_EQ("", Outcome(narrowed.Convert(0.1).Get()));
    EXPECT_EQ(0.1f, narrowed.Value<float>());
    EXPECT_EQ("", Outcome(narrowed.Convert(1e-50).Get()));
    EXPECT_EQ(0.0f, narrowed.Value<float>());

    // A length query to a float still checks the range and posts the overflow, but it leaves the
    // buffer alone, infinity included.
    Column query(SQL_DOUBLE, SQL_C_FLOAT, 0);
    const double big = 1e39;
    EXPECT_EQ("22003 large", Outcome(query.QueryLength(&big, sizeof(big)).Get()));
    EXPECT_TRUE(query.IsUntouchedFrom(0));

    Column widened(SQL_REAL, SQL_C_DOUBLE, 0);
    EXPECT_EQ("", Outcome(widened.Convert(0.1f).Get()));
    // The expected value is the widened float, which is not the double 0.1.
    EXPECT_EQ(static_cast<double>(0.1f), widened.Value<double>());
    EXPECT_EQ(8, widened.Length());
}

// With scale 2, 123.456 is cut to 123.45 and stored as the integer 12345, low byte first: 57 + 48
// * 256. Sign 1 means positive, and 19 is the byte size of the structure.
TEST(ApproximateSourcesTest, NumericThroughTheExactValue)
{
    Column column(SQL_DOUBLE, SQL_C_NUMERIC, 0);
    column.TargetMetadata().SetPrecision(10);
    column.TargetMetadata().SetScale(2);
    EXPECT_EQ("01S07 down", Outcome(column.Convert(123.456).Get()));
    const SQL_NUMERIC_STRUCT value = column.Value<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(12345, value.val[0] | (value.val[1] << 8));
    EXPECT_EQ(1, value.sign);
    EXPECT_EQ(19, column.Length());

    Column special(SQL_DOUBLE, SQL_C_NUMERIC, 0);
    EXPECT_EQ("22003 invalid", Outcome(special.Convert(std::numeric_limits<double>::quiet_NaN()).Get()));
    EXPECT_EQ("22003 small", Outcome(special.Convert(-std::numeric_limits<double>::infinity()).Get()));
    EXPECT_TRUE(special.IsUntouchedFrom(0));
}

// The leading field may have two digits and seconds six fraction digits. 123 days therefore fail
// with 22015, but the structure is still written, with its type and sign and a zero field.
TEST(ApproximateSourcesTest, SingleFieldIntervals)
{
    struct Case
    {
        double value;
        std::int16_t cType;
        const char* outcome;
        int sign;
        std::uint32_t field;
        std::uint32_t fraction;
    };
    // 1.5 is exact in binary. The double nearest 1.3 lies slightly above it, so digits remain past
    // the sixth place and the row expects a cut although 300000 looks exact.
    const Case cases[] = {
        {45.7, SQL_C_INTERVAL_DAY, "01S07 down", 0, 45, 0},
        {-45.0, SQL_C_INTERVAL_DAY, "", 1, 45, 0},
        {-45.7, SQL_C_INTERVAL_DAY, "01S07 up", 1, 45, 0},
        {123.0, SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0},
        {-123.0, SQL_C_INTERVAL_DAY, "22015 small", 1, 0, 0},
        {1e10, SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0},
        {1.5, SQL_C_INTERVAL_SECOND, "", 0, 1, 500000},
        {1.3, SQL_C_INTERVAL_SECOND, "01S07 down", 0, 1, 300000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.cType));
        Column column(SQL_DOUBLE, c.cType, 0);
        column.TargetMetadata().SetLengthOrIntervalPrecision(2);
        column.TargetMetadata().SetPrecision(6);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(c.value).Get()));
        EXPECT_EQ(28, column.Length());
        const SQL_INTERVAL_STRUCT interval = column.Value<SQL_INTERVAL_STRUCT>();
        EXPECT_EQ(SQL_C_INTERVAL_DAY == c.cType ? SQL_IS_DAY : SQL_IS_SECOND, interval.interval_type);
        EXPECT_EQ(c.sign, interval.interval_sign);
        EXPECT_EQ(c.field, SQL_C_INTERVAL_DAY == c.cType ? interval.intval.day_second.day
                                                         : interval.intval.day_second.second);
        EXPECT_EQ(c.fraction, interval.intval.day_second.fraction);
    }

    // NaN leaves the structure untouched, unlike a value with too many digits.
    Column nan(SQL_FLOAT, SQL_C_INTERVAL_HOUR, 0);
    EXPECT_EQ("22015 invalid", Outcome(nan.Convert(std::numeric_limits<double>::quiet_NaN()).Get()));
    EXPECT_TRUE(nan.IsUntouchedFrom(0));

    // A single number cannot fill an interval of several fields, so even 1.0 is refused. The
    // length is still set to the structure's 28 bytes.
    Column multi(SQL_DOUBLE, SQL_C_INTERVAL_DAY_TO_SECOND, 0);
    EXPECT_EQ("22015 invalid", Outcome(multi.Convert(1.0).Get()));
    EXPECT_EQ(28, multi.Length());
    EXPECT_TRUE(multi.IsUntouchedFrom(0));
}

// Binary targets get the value's bytes in host order, whole or not at all.
TEST(ApproximateSourcesTest, BinaryNeedsTheValuesWidth)
{
    Column fits(SQL_DOUBLE, SQL_C_BINARY, 8);
    EXPECT_EQ("", Outcome(fits.Convert(1.0).Get()));
    EXPECT_EQ(8, fits.Length());
    const double one = 1.0;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one), 8), fits.BufferBytes(8));

    Column shortOne(SQL_DOUBLE, SQL_C_BINARY, 7);
    EXPECT_EQ("22003 invalid", Outcome(shortOne.Convert(1.0).Get()));
    // The reported 7 is the capacity, not the 8 bytes the value needs.
    EXPECT_EQ(7, shortOne.Length());
    EXPECT_TRUE(shortOne.IsUntouchedFrom(0));

    Column real(SQL_REAL, SQL_C_BINARY, 4);
    EXPECT_EQ("", Outcome(real.Convert(1.0f).Get()));
    EXPECT_EQ(4, real.Length());
}
