// Character values read as integers, floating point, NUMERIC and BIT, narrow and wide.
#include "SqlToCTestSupport.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cmath>
#include <limits>

using namespace SqlToCTest;

namespace
{

// Converts text to integers, floating point, BIT and NUMERIC and checks the reported state against
// the stored number. Check encodes a table row for its column type, converts it and compares the
// result through ReadBack, or expects an untouched target when the row says nothing was written.
// NUMERIC and the length query have tests of their own, because they depend on the binding's
// precision and scale or write nothing.
struct Case
{
    const char* text;
    std::int16_t cType;
    const char* outcome;
    double stored;  // ignored when the outcome says nothing was written
    // Not implied by the outcome: "300" as an unsigned byte reports 22003 and still stores 44,
    // while an overflowing float reports 22003 and writes nothing.
    bool isWritten;
};

double ReadBack(const Column& in_column, std::int16_t in_cType)
{
    switch (in_cType)
    {
        case SQL_C_FLOAT:
            return in_column.Value<float>();
        case SQL_C_DOUBLE:
            return in_column.Value<double>();
        default:
            // Integers are compared as doubles, which is exact for the small values in these
            // tables but would not be beyond 2^53.
            return static_cast<double>(IntegerIn(in_column, in_cType));
    }
}

void Check(std::int16_t in_sqlType, const Case& c)
{
    SCOPED_TRACE(std::string("'") + c.text + "' to " + std::to_string(c.cType));
    Column column(in_sqlType, c.cType, 0);
    const bool isWide = SQL_WVARCHAR == in_sqlType;
    const std::string bytes = isWide ? Encode(c.text, ENC_UTF16_LE) : std::string(c.text);
    EXPECT_EQ(c.outcome, Outcome(column.ConvertText(bytes).Get()));
    if (c.isWritten)
    {
        const double value = ReadBack(column, c.cType);
        // NaN is unequal to itself, so a plain comparison could not pass.
        if (std::isnan(c.stored))
        {
            EXPECT_TRUE(std::isnan(value));
        }
        else
        {
            EXPECT_EQ(c.stored, value);
        }
    }
    else
    {
        EXPECT_TRUE(column.IsUntouchedFrom(0));
    }
    EXPECT_TRUE(column.GuardsIntact());
}

const double INF = std::numeric_limits<double>::infinity();

}  // namespace

TEST(CharacterNumberTest, TextIsTrimmedOfBlanksOnlyAndReadStrictly)
{
    // Fractions are cut toward zero, so 127.9 goes "down" to 127 and -128.5 goes "up" to -128,
    // which still fits a signed byte. 300 stores 300 - 256 = 44. Only spaces are trimmed, not a
    // tab, and "+INFINITY" is refused although "-Infinity" is known. 1e-310, below the smallest
    // normal double, is expected as 0 with no report.
    const Case cases[] = {
        {"  42  ", SQL_C_SLONG, "", 42, true},
        {"4 2", SQL_C_SLONG, "22018", 0, false},
        {"\t42", SQL_C_SLONG, "22018", 0, false},
        {"", SQL_C_SLONG, "22018", 0, false},
        {"   ", SQL_C_DOUBLE, "22018", 0, false},
        {"127.9", SQL_C_STINYINT, "01S07 down", 127, true},
        {"-128.5", SQL_C_STINYINT, "01S07 up", -128, true},
        {"128", SQL_C_STINYINT, "22003 large", 0, true},
        {"300", SQL_C_UTINYINT, "22003 large", 44, true},
        {"-1", SQL_C_UTINYINT, "22003 small", 0, true},
        {"-0.4", SQL_C_UTINYINT, "01S07 up", 0, true},
        {"12.000", SQL_C_SSHORT, "", 12, true},
        {"1.5e1", SQL_C_SSHORT, "", 15, true},
        {"1e-1", SQL_C_SSHORT, "01S07 down", 0, true},
        {"inf", SQL_C_SBIGINT, "22003 large", 0, false},
        {"-Infinity", SQL_C_SBIGINT, "22003 small", 0, false},
        {"nan", SQL_C_SBIGINT, "22003 invalid", 0, false},
        {"in", SQL_C_SBIGINT, "22018", 0, false},
        {"+INFINITY", SQL_C_SBIGINT, "22018", 0, false},
        {"inf", SQL_C_DOUBLE, "", INF, true},
        {"-INF", SQL_C_DOUBLE, "", -INF, true},
        {"NaN", SQL_C_DOUBLE, "", std::nan(""), true},
        {"1e-310", SQL_C_DOUBLE, "", 0.0, true},
        {"3.5e38", SQL_C_FLOAT, "22003 large", 0, false},
        {"-3.5e38", SQL_C_FLOAT, "22003 small", 0, false},
        {"0.1", SQL_C_FLOAT, "", 0.1f, true},
        {"1", SQL_C_BIT, "", 1, true},
        {" 0 ", SQL_C_BIT, "", 0, true},
        {"0.5", SQL_C_BIT, "01S07 down", 0, true},
        {"1.5", SQL_C_BIT, "01S07 down", 1, true},
        {"2", SQL_C_BIT, "22003 large", 0, false},
        {"-1", SQL_C_BIT, "22003 small", 0, false},
        {"", SQL_C_BIT, "22003 invalid", 0, false},
        {"NaN", SQL_C_BIT, "22003 invalid", 0, false},
        {"yes", SQL_C_BIT, "22018", 0, false},
    };
    for (const Case& c : cases)
    {
        Check(SQL_VARCHAR, c);
    }
}

TEST(CharacterNumberTest, WideTextIsNarrowedFirst)
{
    const Case cases[] = {
        {"42", SQL_C_SLONG, "", 42, true},
        {" -7.25 ", SQL_C_DOUBLE, "", -7.25, true},
        {"\xC3\xA9", SQL_C_SLONG, "22018", 0, false},       // U+00E9 narrows, and is no digit
        {"4\xE2\x82\xAC", SQL_C_SLONG, "22018", 0, false},  // U+20AC does not narrow
        {"\xE2\x82\xAC", SQL_C_BIT, "22018", 0, false},
        {"0.5", SQL_C_BIT, "01S07 down", 0, true},
    };
    for (const Case& c : cases)
    {
        Check(SQL_WVARCHAR, c);
    }

    // A trailing half code unit is not read.
    Column column(SQL_WVARCHAR, SQL_C_SLONG, 0);
    // The bytes are two whole UTF-16 units, "4" and "2", and half of a third. The explicit length
    // 5 keeps the embedded zeros, and the literal is split because "\0" directly followed by "2"
    // would be read as one octal escape.
    EXPECT_EQ("", Outcome(column
                              .ConvertText(std::string("4\0"
                                                       "2\0"
                                                       "9",
                                                       5))
                              .Get()));
    EXPECT_EQ(42, column.Value<std::int32_t>());
}

TEST(CharacterNumberTest, NumericTakesPrecisionAndScaleOfTheBinding)
{
    Column column(SQL_VARCHAR, SQL_C_NUMERIC, 0);
    column.TargetMetadata().SetPrecision(10);
    column.TargetMetadata().SetScale(3);
    // At scale 3 the value becomes 12.345, held as the integer 12345, and the lost 67 gives the
    // warning.
    EXPECT_EQ("01S07 down", Outcome(column.ConvertText(" 12.34567 ").Get()));
    SQL_NUMERIC_STRUCT value = column.Value<SQL_NUMERIC_STRUCT>();
    // val holds the least significant byte first: 12345 is 0x3039, so val[0] is 0x39 and val[1] is
    // 0x30.
    EXPECT_EQ(12345, value.val[0] | (value.val[1] << 8));
    EXPECT_EQ(3, value.scale);
    EXPECT_EQ(1, value.sign);
    // Precision, scale and sign take one byte each and val takes 16, which makes 19.
    EXPECT_EQ(19, column.Length());

    // The state for too many digits depends on the target: 22003 for NUMERIC, 22018 for a 64-bit
    // integer.
    const std::string digits135(135, '7');
    Column big(SQL_VARCHAR, SQL_C_NUMERIC, 0);
    EXPECT_EQ("22003 invalid", Outcome(big.ConvertText(digits135).Get()));
    EXPECT_TRUE(big.IsUntouchedFrom(0));
    Column bigint(SQL_VARCHAR, SQL_C_SBIGINT, 0);
    EXPECT_EQ("22018", Outcome(bigint.ConvertText(digits135).Get()));

    // NUMERIC has no infinity, so the word is out of range, while "12a" is no number at all.
    Column word(SQL_VARCHAR, SQL_C_NUMERIC, 0);
    EXPECT_EQ("22003 small", Outcome(word.ConvertText("-inf").Get()));
    EXPECT_EQ("22018", Outcome(word.ConvertText("12a").Get()));
    EXPECT_TRUE(word.IsUntouchedFrom(0));
}

TEST(CharacterNumberTest, LengthQueryPostsAsAConversionWould)
{
    Column column(SQL_VARCHAR, SQL_C_SSHORT, 0);
    // 99999 is above 32767, the largest 16-bit value. The query reports that as a conversion
    // would, gives the target's 2 bytes as the length and writes nothing.
    EXPECT_EQ("22003 large", Outcome(column.QueryLength("99999", 5).Get()));
    EXPECT_EQ(2, column.Length());
    EXPECT_TRUE(column.IsUntouchedFrom(0));
}
