// NUMERIC and DECIMAL values into every C type their rows offer.
#include "SqlToCTestSupport.h"

#include "Support/ConversionUtilities.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace SqlToCTest;

namespace
{

// One row for the two text tests. The capacity counts bytes and includes the terminator, so
// "12E2", whose text is "1200", passes in 5 bytes and is refused in 4.
struct TextCase
{
    const char* value;
    std::int64_t capacity;
    const char* text;
    // The length the converter reports, which can exceed the text in the buffer: "123.45" cut to
    // "123" still reports 6.
    std::int64_t length;
    // Empty when the conversion posts nothing; otherwise the SQLSTATE and, for some states, a word
    // for the direction or kind of the failure.
    const char* outcome;
};

}  // namespace

TEST(ExactSourcesTest, DecimalTextIsCutInTheFractionOnly)
{
    // "123.45" needs 7 bytes with its terminator. With 6 it loses one digit; with 5 there is room
    // for "123.", but a trailing point is dropped, so the result equals that of 4 bytes. A zero
    // before the point is never written: "0.5" becomes ".5". In 2 bytes only the point would fit,
    // so the text is empty, yet this is a cut (01004) and not a range error because no whole digit
    // is lost.
    const TextCase cases[] = {
        {"1.50", 20, "1.50", 4, ""},        {"-1.50", 20, "-1.50", 5, ""},
        {"0.5", 20, ".5", 2, ""},           {"-0.5", 20, "-.5", 3, ""},
        {"0.00", 20, "0", 1, ""},           {"123.45", 6, "123.4", 6, "01004"},
        {"123.45", 5, "123", 6, "01004"},   {"123.45", 4, "123", 6, "01004"},
        {"-123.45", 6, "-123", 7, "01004"}, {"0.5", 2, "", 2, "01004"},
        {"12E2", 5, "1200", 4, ""},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " in " + std::to_string(c.capacity));
        Column column(SQL_DECIMAL, SQL_C_CHAR, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertExact(c.value).Get()));
        EXPECT_EQ(c.text, column.CText());
        EXPECT_EQ(c.length, column.Length());
        // The offset skips the text and its terminator, so a stray write fails the test even
        // inside the capacity. For "123.45" in 5 bytes, writing "123." first and shortening it
        // afterwards would touch byte 4.
        EXPECT_TRUE(column.IsUntouchedFrom(std::string(c.text).size() + 1));
        EXPECT_TRUE(column.GuardsIntact());
    }
}

TEST(ExactSourcesTest, TextWithoutRoomForTheWholeDigitsIsOutOfRange)
{
    // Each capacity is one byte short of the whole digits plus terminator. The reported length is
    // then the capacity, not the length of the full text as in a cut: "123.45" in 3 bytes reports
    // 3.
    const TextCase cases[] = {
        {"123.45", 3, "", 3, "22003 invalid"},
        {"0", 1, "", 1, "22003 invalid"},
        {"12E2", 4, "", 4, "22003 invalid"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " in " + std::to_string(c.capacity));
        Column column(SQL_NUMERIC, SQL_C_CHAR, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertExact(c.value).Get()));
        EXPECT_EQ(c.length, column.Length());
        // Offset 0 means that not even a terminator may be written when the value is refused.
        EXPECT_TRUE(column.IsUntouchedFrom(0));
    }
}

// A length query gets the whole text's length and nothing posted, whatever the room.
TEST(ExactSourcesTest, LengthQueryGivesTheWholeTextAndPostsNothing)
{
    const TDWExactNumericType value("-123.45", 7, true);
    Column roomy(SQL_DECIMAL, SQL_C_CHAR, 20);
    EXPECT_EQ("", Outcome(roomy.QueryLength(&value, sizeof(value)).Get()));
    EXPECT_EQ(7, roomy.Length());

    // A conversion into 6 bytes would cut this value to "-123" and post 01004, as a row of the
    // first test shows; the query must not.
    Column cut(SQL_DECIMAL, SQL_C_CHAR, 6);
    EXPECT_EQ("", Outcome(cut.QueryLength(&value, sizeof(value)).Get()));
    EXPECT_EQ(7, cut.Length());

    // "-123" and its terminator need 5 bytes, so a conversion here would be refused, but the query
    // still answers 7.
    Column tight(SQL_DECIMAL, SQL_C_CHAR, 3);
    EXPECT_EQ("", Outcome(tight.QueryLength(&value, sizeof(value)).Get()));
    EXPECT_EQ(7, tight.Length());
    EXPECT_TRUE(tight.IsUntouchedFrom(0));
}

TEST(ExactSourcesTest, WideTextIsWholeOrNothing)
{
    // Six UTF-16 units take 12 bytes and the terminator 2, so 14 is the smallest buffer that
    // works. The reported length leaves the terminator out.
    Column fits(SQL_DECIMAL, SQL_C_WCHAR, 14);
    EXPECT_EQ("", Outcome(fits.ConvertExact("123.45").Get()));
    EXPECT_EQ(12, fits.Length());
    EXPECT_EQ(Encode("123.45", ENC_UTF16_LE) + std::string(2, '\0'), fits.BufferBytes(14));

    // All digits would fit in 12 bytes, but not the terminator. Unlike narrow text, wide text is
    // not shortened in the fraction.
    Column shortOne(SQL_DECIMAL, SQL_C_WCHAR, 12);
    EXPECT_EQ("22003 invalid", Outcome(shortOne.ConvertExact("123.45").Get()));
    EXPECT_EQ(12, shortOne.Length());
    // A refused wide conversion zeroes the buffer, whereas a refused narrow one leaves it
    // untouched.
    EXPECT_EQ(std::string(12, '\0'), shortOne.BufferBytes(12));
    EXPECT_TRUE(shortOne.GuardsIntact());

    // The leading zero is dropped here too: "-.5" is three units of 4 bytes, hence 12.
    Column utf32(SQL_NUMERIC, SQL_C_WCHAR, 64, WideAs(ENC_UTF32_LE));
    EXPECT_EQ("", Outcome(utf32.ConvertExact("-0.5").Get()));
    EXPECT_EQ(12, utf32.Length());
    EXPECT_EQ(Encode("-.5", ENC_UTF32_LE), utf32.BufferBytes(12));
}

TEST(ExactSourcesTest, IntegersBitAndFloatingPoint)
{
    struct Case
    {
        const char* value;
        std::int16_t cType;
        std::int64_t stored;  // read back with the target's width and signedness
        const char* outcome;
    };
    // "down" and "up" tell which way dropping the fraction moves the value: 3.7 falls to 3, -3.7
    // rises to -3. "-0.5" fits an unsigned target because its whole part is 0, while "-1" does
    // not. Among the refused rows, 300 leaves its low byte, 300 - 256 = 44, and the others read
    // back as 0. The largest unsigned 64-bit value is listed as -1, its bits read as signed.
    const Case cases[] = {
        {"3.7", SQL_C_SLONG, 3, "01S07 down"},
        {"-3.7", SQL_C_SLONG, -3, "01S07 up"},
        {"3000000000", SQL_C_SLONG, 0, "22003 large"},
        {"-3000000000", SQL_C_SLONG, 0, "22003 small"},
        {"300", SQL_C_UTINYINT, 44, "22003 large"},
        {"-0.5", SQL_C_UTINYINT, 0, "01S07 up"},
        {"-1", SQL_C_UTINYINT, 0, "22003 small"},
        {"127", SQL_C_STINYINT, 127, ""},
        {"-32768", SQL_C_SSHORT, -32768, ""},
        {"65535.00", SQL_C_USHORT, 65535, ""},
        {"-9223372036854775808", SQL_C_SBIGINT, INT64_MIN, ""},
        {"18446744073709551615", SQL_C_UBIGINT, -1, ""},
        {"0.4", SQL_C_BIT, 0, "01S07 down"},
        {"1.6", SQL_C_BIT, 1, "01S07 down"},
        {"1", SQL_C_BIT, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.cType));
        // Fixed-size targets are stored although the capacity given is 0.
        Column column(SQL_DECIMAL, c.cType, 0);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertExact(c.value).Get()));
        // The reported length selects the width to read, and the default branch fails for a length
        // other than 8. Signedness matters for the narrow types: 65535 read as a signed 16-bit
        // value would be -1.
        switch (column.Length())
        {
            case 1:
                EXPECT_EQ(c.stored, SQL_C_UTINYINT == c.cType || SQL_C_BIT == c.cType
                                        ? column.Value<std::uint8_t>()
                                        : column.Value<std::int8_t>());
                break;
            case 2:
                EXPECT_EQ(c.stored, SQL_C_USHORT == c.cType ? column.Value<std::uint16_t>()
                                                            : column.Value<std::int16_t>());
                break;
            case 4:
                EXPECT_EQ(c.stored, column.Value<std::int32_t>());
                break;
            default:
                EXPECT_EQ(8, column.Length());
                EXPECT_EQ(c.stored, column.Value<std::int64_t>());
                break;
        }
    }
    // The bit target checks its range before dropping the fraction: 1.6 is cut to 1, but 2 is too
    // large. -0.1 is too small even though its whole part is 0, unlike "-0.5" into an unsigned
    // byte.
    for (const char* bad : {"2", "-0.1"})
    {
        Column bit(SQL_DECIMAL, SQL_C_BIT, 0);
        EXPECT_EQ(std::string("2") == bad ? "22003 large" : "22003 small",
                  Outcome(bit.ConvertExact(bad).Get()));
        EXPECT_TRUE(bit.IsUntouchedFrom(0));
    }

    Column real(SQL_DECIMAL, SQL_C_FLOAT, 0);
    EXPECT_EQ("", Outcome(real.ConvertExact("0.1").Get()));
    EXPECT_EQ(0.1f, real.Value<float>());
    // 1E39 lies above the largest float, about 3.4E38. The column is used a second time, so the
    // target must now read 0 and not the earlier 0.1.
    EXPECT_EQ("22003 large", Outcome(real.ConvertExact("1E39").Get()));
    EXPECT_EQ(0.0f, real.Value<float>());
    Column dbl(SQL_DECIMAL, SQL_C_DOUBLE, 0);
    EXPECT_EQ("", Outcome(dbl.ConvertExact("-2.5").Get()));
    EXPECT_EQ(-2.5, dbl.Value<double>());
    EXPECT_EQ(8, dbl.Length());
}

TEST(ExactSourcesTest, NumericStructureTakesTheBindingsPrecisionAndScale)
{
    struct Case
    {
        const char* value;
        std::int16_t precision;
        std::int16_t scale;
        const char* outcome;
        std::uint64_t val;
        // In this structure 1 stands for positive and 0 for negative.
        int sign;
    };
    // The stored integer is the value times ten to the scale: 123.45 at scale 2 gives 12345, whose
    // five digits pass precision 5 and fail precision 4. Scale 4 gives 1234500. Scale 0 drops .45
    // with a warning, and "-0.4" keeps its negative sign although the result is 0. Scale -1 is
    // refused, not rounded to tens.
    const Case cases[] = {
        {"123.45", 5, 2, "", 12345, 1},          {"123.45", 4, 2, "22003 large", 0, 0},
        {"123.45", 38, 0, "01S07 down", 123, 1}, {"-123.45", 38, 0, "01S07 up", 123, 0},
        {"-0.4", 38, 0, "01S07 up", 0, 0},       {"123.45", 38, 4, "", 1234500, 1},
        {"123.45", 38, -1, "22003 large", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " (" + std::to_string(c.precision) + "," +
                     std::to_string(c.scale) + ")");
        Column column(SQL_NUMERIC, SQL_C_NUMERIC, 0);
        // Precision and scale must be set before the first conversion, because the converter keeps
        // the ones it was built with.
        column.TargetMetadata().SetPrecision(c.precision);
        column.TargetMetadata().SetScale(c.scale);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertExact(c.value).Get()));
        EXPECT_EQ(19, column.Length());
        // A refused value reports the structure's 19 bytes but writes none of them, so there are
        // no fields to read.
        if (0 == std::string(c.outcome).find("22003"))
        {
            EXPECT_TRUE(column.IsUntouchedFrom(0));
            continue;
        }
        const SQL_NUMERIC_STRUCT numeric = column.Value<SQL_NUMERIC_STRUCT>();
        std::uint64_t val = 0;
        // The magnitude is stored with its low byte first, so on a little-endian machine its first
        // 8 bytes copy straight into the integer. The largest expected value, 1234500, fits
        // easily.
        std::memcpy(&val, numeric.val, sizeof(val));
        EXPECT_EQ(c.val, val);
        EXPECT_EQ(c.sign, numeric.sign);
        EXPECT_EQ(c.precision, numeric.precision);
        EXPECT_EQ(c.scale, numeric.scale);
    }
}

TEST(ExactSourcesTest, SingleFieldIntervalsKeepTheIntegerPart)
{
    struct Case
    {
        const char* value;
        std::int16_t cType;
        std::uint64_t leading;
        std::int16_t seconds;
        const char* outcome;
        int type;
        int sign;
        std::uint32_t field;
        std::uint32_t fraction;
    };
    // Leading precision 2 admits 45 and refuses 123; the refused structure has type and field 0
    // but still carries the sign. The fraction counts units of the seconds precision: .345 is 34
    // at precision 2, with a warning for the lost digit, and 345000 at precision 6.
    const Case cases[] = {
        {"45.9", SQL_C_INTERVAL_DAY, 2, 6, "01S07 down", SQL_IS_DAY, 0, 45, 0},
        {"-45.9", SQL_C_INTERVAL_DAY, 2, 6, "01S07 up", SQL_IS_DAY, 1, 45, 0},
        {"123", SQL_C_INTERVAL_DAY, 2, 6, "22015 large", 0, 0, 0, 0},
        {"-123", SQL_C_INTERVAL_DAY, 2, 6, "22015 small", 0, 1, 0, 0},
        {"12.345", SQL_C_INTERVAL_SECOND, 2, 2, "01S07 down", SQL_IS_SECOND, 0, 12, 34},
        {"-12.345", SQL_C_INTERVAL_SECOND, 2, 2, "01S07 up", SQL_IS_SECOND, 1, 12, 34},
        {"12.345", SQL_C_INTERVAL_SECOND, 2, 6, "", SQL_IS_SECOND, 0, 12, 345000},
        {"7", SQL_C_INTERVAL_YEAR, 2, 6, "", SQL_IS_YEAR, 0, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.cType));
        Column column(SQL_DECIMAL, c.cType, 0);
        column.TargetMetadata().SetLengthOrIntervalPrecision(c.leading);
        column.TargetMetadata().SetPrecision(c.seconds);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertExact(c.value).Get()));
        EXPECT_EQ(28, column.Length());
        const SQL_INTERVAL_STRUCT interval = column.Value<SQL_INTERVAL_STRUCT>();
        EXPECT_EQ(c.type, interval.interval_type);
        EXPECT_EQ(c.sign, interval.interval_sign);
        // Refused rows have type 0 and so reach the last branch, where the seconds field must be
        // 0.
        const std::uint32_t field = SQL_IS_YEAR == c.type  ? interval.intval.year_month.year
                                    : SQL_IS_DAY == c.type ? interval.intval.day_second.day
                                                           : interval.intval.day_second.second;
        EXPECT_EQ(c.field, field);
        EXPECT_EQ(c.fraction, interval.intval.day_second.fraction);
    }

    // A plain number cannot fill an interval of several fields. The length is still reported, but
    // the structure is not written.
    Column multi(SQL_DECIMAL, SQL_C_INTERVAL_DAY_TO_SECOND, 0);
    EXPECT_EQ("22015 invalid", Outcome(multi.ConvertExact("1").Get()));
    EXPECT_EQ(28, multi.Length());
    EXPECT_TRUE(multi.IsUntouchedFrom(0));
}

TEST(ExactSourcesTest, BinaryImageNeedsItsWholeSize)
{
    // One byte less than the image needs. The reported length is the capacity, 67, not the
    // required 68.
    Column shortOne(SQL_DECIMAL, SQL_C_BINARY, 67);
    EXPECT_EQ("22003 invalid", Outcome(shortOne.ConvertExact("-123.45").Get()));
    EXPECT_EQ(67, shortOne.Length());
    EXPECT_TRUE(shortOne.IsUntouchedFrom(0));

    Column column(SQL_DECIMAL, SQL_C_BINARY, 80);
    EXPECT_EQ("", Outcome(column.ConvertExact("-123.45").Get()));
    EXPECT_EQ(68, column.Length());
    const std::string image = column.BufferBytes(68);
    // -123.45 is held as 12345 (0x3039) with exponent -2, low bytes first. The parts add up to 4 +
    // 4 + 52 + 4 + 4 = 68 bytes. The explicit counts are needed because a string built from the
    // literal alone would end at its first zero byte.
    const std::string expected = std::string("\xFE\xFF\xFF\xFF", 4)     // exponent -2
                                 + std::string("\x39\x30\x00\x00", 4)   // 12345
                                 + std::string(52, '\0')                // unused words
                                 + std::string("\x01\x00\x00\x00", 4)   // one word, padding
                                 + std::string("\xFF\x00\x00\x00", 4);  // negative, valid, padding
    EXPECT_EQ(expected, image);
    EXPECT_TRUE(column.IsUntouchedFrom(68));
}
