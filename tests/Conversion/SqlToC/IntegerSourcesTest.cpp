// The eight integer SQL types into every C type their rows offer.
#include "SqlToCTestSupport.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <limits>

using namespace SqlToCTest;

namespace
{

// An integer column of one of the eight types, holding in_value.
struct Source
{
    std::int16_t sqlType;
    bool isUnsigned;
    // Size of the SQL type in bytes, which is how much of the value is handed to the converter.
    int width;
    std::int64_t value;  // the bits of an unsigned 64-bit value
};

Source Of(std::int16_t in_sqlType, bool in_isUnsigned, int in_width, std::int64_t in_value)
{
    return Source{in_sqlType, in_isUnsigned, in_width, in_value};
}

// Passes the first bytes of the 64-bit value, which on a little-endian machine are its low ones:
// -1 with width 2 becomes FF FF. The caller owns the returned result, and the tests read it within
// the same expression, while the temporary is still alive.
AutoPtr<ConversionResult> ConvertSource(Column& io_column, const Source& in_source)
{
    return io_column.ConvertBytes(&in_source.value, static_cast<std::size_t>(in_source.width));
}

}  // namespace

TEST(IntegerSourcesTest, IntegerTargetsStoreOrRefuse)
{
    struct Case
    {
        Source source;
        std::int16_t cType;
        const char* outcome;
        // Compared only when the outcome is empty; the 0 in refused rows is a filler.
        std::int64_t stored;
    };
    // The rows sit on the edges of the ranges: -128 fits a signed byte and -129 does not. A
    // negative source never wraps into an unsigned target, however wide. For unsigned 64-bit
    // sources the listed value is only the bit pattern: INT64_MIN means 2^63, one more than a
    // signed target holds, and -1 means 2^64 - 1. A bit accepts 0 and 1 only, so 2 is too large.
    const Case cases[] = {
        {Of(SQL_TINYINT, true, 1, 200), SQL_C_STINYINT, "22003 large", 0},
        {Of(SQL_TINYINT, true, 1, 200), SQL_C_UTINYINT, "", 200},
        {Of(SQL_TINYINT, false, 1, -1), SQL_C_UTINYINT, "22003 small", 0},
        {Of(SQL_SMALLINT, false, 2, -1), SQL_C_USHORT, "22003 small", 0},
        {Of(SQL_SMALLINT, false, 2, -1), SQL_C_ULONG, "22003 small", 0},
        {Of(SQL_SMALLINT, false, 2, -1), SQL_C_UBIGINT, "22003 small", 0},
        {Of(SQL_SMALLINT, false, 2, -300), SQL_C_SBIGINT, "", -300},
        {Of(SQL_INTEGER, false, 4, -129), SQL_C_STINYINT, "22003 small", 0},
        {Of(SQL_INTEGER, false, 4, -128), SQL_C_STINYINT, "", -128},
        {Of(SQL_INTEGER, true, 4, 4294967295LL), SQL_C_SLONG, "22003 large", 0},
        {Of(SQL_INTEGER, true, 4, 4294967295LL), SQL_C_ULONG, "", 4294967295LL},
        {Of(SQL_BIGINT, false, 8, 2147483648LL), SQL_C_SLONG, "22003 large", 0},
        {Of(SQL_BIGINT, false, 8, INT64_MIN), SQL_C_SBIGINT, "", INT64_MIN},
        {Of(SQL_BIGINT, true, 8, INT64_MIN), SQL_C_SBIGINT, "22003 large", 0},  // 2^63
        {Of(SQL_BIGINT, true, 8, INT64_MAX), SQL_C_SBIGINT, "", INT64_MAX},
        {Of(SQL_BIGINT, true, 8, -1), SQL_C_UBIGINT, "", -1},
        {Of(SQL_BIGINT, false, 8, 1), SQL_C_BIT, "", 1},
        {Of(SQL_BIGINT, false, 8, 2), SQL_C_BIT, "22003 large", 0},
        {Of(SQL_BIGINT, false, 8, -1), SQL_C_BIT, "22003 small", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.source.sqlType) + (c.source.isUnsigned ? " unsigned " : " ") +
                     std::to_string(c.source.value) + " to " + std::to_string(c.cType));
        Column column(c.source.sqlType, c.cType, 0, Encodings(), c.source.isUnsigned);
        // A length no conversion here would report, so the check below proves that the converter
        // sets the length on refusal as well as on success.
        column.Target().SetConvertedLength(-7);
        EXPECT_EQ(c.outcome, Outcome(ConvertSource(column, c.source).Get()));
        EXPECT_NE(-7, column.Length());
        if (0 == std::string(c.outcome).size())
        {
            EXPECT_EQ(c.stored, IntegerIn(column, c.cType));
        }
        else
        {
            // A refused integer leaves the target as it was, whereas interval sources store the
            // cut bits (see IntervalSourcesTest).
            EXPECT_TRUE(column.IsUntouchedFrom(0));
        }
        EXPECT_TRUE(column.GuardsIntact());
    }
}

TEST(IntegerSourcesTest, FloatingPointTakesTheNearestValue)
{
    Column dbl(SQL_BIGINT, SQL_C_DOUBLE, 0);
    // 2^53 + 1 lies halfway between two doubles and goes to the even one, 2^53. The lost unit
    // posts nothing, so no result object comes back.
    EXPECT_TRUE(dbl.Convert<std::int64_t>((std::int64_t(1) << 53) + 1).IsNull());
    EXPECT_EQ(9007199254740992.0, dbl.Value<double>());

    Column real(SQL_BIGINT, SQL_C_FLOAT, 0, Encodings(), true);
    // The nearest float to 2^64 - 1 is 2^64. If the source were read as signed, the result would
    // be -1.
    EXPECT_TRUE(real.Convert<std::uint64_t>(std::numeric_limits<std::uint64_t>::max()).IsNull());
    EXPECT_EQ(18446744073709551616.0f, real.Value<float>());
    EXPECT_EQ(4, real.Length());

    Column negative(SQL_INTEGER, SQL_C_FLOAT, 0);
    // -(2^24 + 1) is halfway between two floats and becomes -2^24, again without a warning.
    EXPECT_TRUE(negative.Convert<std::int32_t>(-16777217).IsNull());
    EXPECT_EQ(-16777216.0f, negative.Value<float>());
}

TEST(IntegerSourcesTest, TextNeverLosesADigit)
{
    struct Case
    {
        Source source;
        std::int64_t capacity;
        const char* text;
        std::int64_t length;
        const char* outcome;
    };
    // INT64_MIN has 20 characters, so 21 bytes is the least that works. One byte less is refused
    // outright, as a whole number has no fraction to cut. The length of a refused row is the
    // capacity: 20, 1 and even 0, where the text "42" would need 2.
    const Case cases[] = {
        {Of(SQL_BIGINT, false, 8, INT64_MIN), 21, "-9223372036854775808", 20, ""},
        {Of(SQL_BIGINT, false, 8, INT64_MIN), 20, "", 20, "22003 invalid"},
        {Of(SQL_BIGINT, true, 8, -1), 21, "18446744073709551615", 20, ""},
        {Of(SQL_INTEGER, false, 4, 0), 2, "0", 1, ""},
        {Of(SQL_INTEGER, false, 4, 0), 1, "", 1, "22003 invalid"},
        {Of(SQL_TINYINT, false, 1, -128), 5, "-128", 4, ""},
        {Of(SQL_SMALLINT, false, 2, 42), 0, "", 0, "22003 invalid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.source.value) + " in " + std::to_string(c.capacity));
        Column column(c.source.sqlType, SQL_C_CHAR, c.capacity, Encodings(), c.source.isUnsigned);
        EXPECT_EQ(c.outcome, Outcome(ConvertSource(column, c.source).Get()));
        EXPECT_EQ(c.length, column.Length());
        if (0 == std::string(c.outcome).size())
        {
            EXPECT_EQ(c.text, column.CText());
        }
        else
        {
            // The expected text of a refused row is not compared; the buffer must hold no new
            // byte, not even a terminator.
            EXPECT_TRUE(column.IsUntouchedFrom(0));
        }
        EXPECT_TRUE(column.GuardsIntact());
    }

    // One byte could not take "-5", but a length query ignores the room: it reports 2 characters
    // and posts nothing.
    Column query(SQL_INTEGER, SQL_C_CHAR, 1);
    const std::int32_t value = -5;
    EXPECT_EQ("", Outcome(query.QueryLength(&value, sizeof(value)).Get()));
    EXPECT_EQ(2, query.Length());
}

TEST(IntegerSourcesTest, WideTextIsWholeOrAZeroedBuffer)
{
    // Three UTF-16 units and a terminator make 8 bytes; the length reports the 6 bytes of text.
    Column fits(SQL_INTEGER, SQL_C_WCHAR, 8);
    EXPECT_TRUE(fits.Convert<std::int32_t>(123).IsNull());
    EXPECT_EQ(6, fits.Length());
    EXPECT_EQ(Encode("123", ENC_UTF16_LE) + std::string(2, '\0'), fits.BufferBytes(8));

    // The digits alone would fill the 6 bytes and leave no place for the terminator, so the value
    // is refused and the buffer zeroed.
    Column shortOne(SQL_INTEGER, SQL_C_WCHAR, 6);
    EXPECT_EQ("22003 invalid", Outcome(shortOne.Convert<std::int32_t>(123).Get()));
    EXPECT_EQ(6, shortOne.Length());
    EXPECT_EQ(std::string(6, '\0'), shortOne.BufferBytes(6));
    EXPECT_TRUE(shortOne.GuardsIntact());

    Column utf32(SQL_SMALLINT, SQL_C_WCHAR, 64, WideAs(ENC_UTF32_BE));
    EXPECT_TRUE(utf32.Convert<std::int16_t>(-7).IsNull());
    EXPECT_EQ(8, utf32.Length());
    // The length covers the two 4-byte units of "-7"; the 4 zero bytes after them are the
    // terminator.
    EXPECT_EQ(Encode("-7", ENC_UTF32_BE) + std::string(4, '\0'), utf32.BufferBytes(12));
}

TEST(IntegerSourcesTest, NumericAndBinary)
{
    Column numeric(SQL_BIGINT, SQL_C_NUMERIC, 0);
    // Must come before the first conversion, which fixes the precision and scale the converter
    // uses.
    numeric.TargetMetadata().SetPrecision(38);
    numeric.TargetMetadata().SetScale(2);
    EXPECT_TRUE(numeric.Convert<std::int64_t>(-42).IsNull());
    const SQL_NUMERIC_STRUCT value = numeric.Value<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(0, value.sign);
    EXPECT_EQ(2, value.scale);
    // -42 at scale 2 is stored as the magnitude 4200, or 0x1068: low byte 104, next byte 16, and
    // 16 * 256 + 104 = 4200. The sign is held apart, with 0 for negative.
    EXPECT_EQ(4200, value.val[0] | (value.val[1] << 8));
    numeric.TargetMetadata().SetPrecision(3);  // the converter keeps the precision it was built with
    // 4200 has four digits and would fail a precision of 3, so a null result shows that the change
    // had no effect.
    EXPECT_TRUE(numeric.Convert<std::int64_t>(-42).IsNull());

    // A fresh column does pick up the small precision: the three digits of 100 exceed 2, and the
    // negative sign makes the outcome "small".
    Column tight(SQL_INTEGER, SQL_C_NUMERIC, 0);
    tight.TargetMetadata().SetPrecision(2);
    tight.TargetMetadata().SetScale(0);
    EXPECT_EQ("22003 small", Outcome(tight.Convert<std::int32_t>(-100).Get()));

    // Binary data is never cut: 3 bytes cannot take a 4-byte integer, so nothing is written and
    // the length reported is the capacity.
    Column shortOne(SQL_INTEGER, SQL_C_BINARY, 3);
    EXPECT_EQ("22003 invalid", Outcome(shortOne.Convert<std::int32_t>(7).Get()));
    EXPECT_EQ(3, shortOne.Length());
    EXPECT_TRUE(shortOne.IsUntouchedFrom(0));

    Column binary(SQL_INTEGER, SQL_C_BINARY, 16);
    EXPECT_TRUE(binary.Convert<std::int32_t>(0x01020304).IsNull());
    EXPECT_EQ(4, binary.Length());
    // The bytes appear in memory order, lowest first. The spare 12 bytes of the buffer are neither
    // filled nor counted in the length.
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4), binary.BufferBytes(4));
    EXPECT_TRUE(binary.IsUntouchedFrom(4));
}

TEST(IntegerSourcesTest, SingleFieldIntervalsCheckTheLeadingPrecision)
{
    struct Case
    {
        Source source;
        std::int16_t cType;
        std::uint64_t leading;
        const char* outcome;
        int type;
        int sign;
        std::uint32_t field;
    };
    // Zero counts as one digit, so leading precision 0 refuses it. 5000000000 has ten digits but
    // exceeds the 32-bit field. 1000000000 would fit that field and is refused all the same, so
    // precision 10 does not admit a tenth digit. Refused rows keep the interval type and the sign
    // and have a field of 0, whereas the exact sources leave the type 0.
    const Case cases[] = {
        {Of(SQL_INTEGER, false, 4, -45), SQL_C_INTERVAL_HOUR, 2, "", SQL_IS_HOUR, 1, 45},
        {Of(SQL_INTEGER, false, 4, 123), SQL_C_INTERVAL_HOUR, 2, "22015 large", SQL_IS_HOUR, 0, 0},
        {Of(SQL_INTEGER, false, 4, -123), SQL_C_INTERVAL_HOUR, 2, "22015 small", SQL_IS_HOUR, 1, 0},
        {Of(SQL_INTEGER, false, 4, 0), SQL_C_INTERVAL_HOUR, 0, "22015 large", SQL_IS_HOUR, 0, 0},
        {Of(SQL_BIGINT, true, 8, 5000000000LL), SQL_C_INTERVAL_DAY, 10, "22015 large", SQL_IS_DAY, 0, 0},
        {Of(SQL_BIGINT, false, 8, -5000000000LL), SQL_C_INTERVAL_DAY, 10, "22015 small", SQL_IS_DAY, 1, 0},
        {Of(SQL_BIGINT, false, 8, 999999999), SQL_C_INTERVAL_SECOND, 9, "", SQL_IS_SECOND, 0, 999999999},
        {Of(SQL_TINYINT, true, 1, 12), SQL_C_INTERVAL_MONTH, 2, "", SQL_IS_MONTH, 0, 12},
        // The bulk rows turn these by size (IntegerBulkConverterTest); a single value keeps its sign.
        {Of(SQL_TINYINT, false, 1, -123), SQL_C_INTERVAL_DAY, 2, "22015 small", SQL_IS_DAY, 1, 0},
        {Of(SQL_INTEGER, false, 4, 1000000000), SQL_C_INTERVAL_DAY, 10, "22015 large", SQL_IS_DAY, 0, 0},
        {Of(SQL_BIGINT, false, 8, -1000000000), SQL_C_INTERVAL_DAY, 10, "22015 small", SQL_IS_DAY, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.source.value) + " to " + std::to_string(c.cType));
        Column column(c.source.sqlType, c.cType, 0, Encodings(), c.source.isUnsigned);
        // Set before the conversion, since the leading precision decides whether the value is
        // accepted: 123 hours fails at 2.
        column.TargetMetadata().SetLengthOrIntervalPrecision(c.leading);
        EXPECT_EQ(c.outcome, Outcome(ConvertSource(column, c.source).Get()));
        EXPECT_EQ(28, column.Length());
        const SQL_INTERVAL_STRUCT interval = column.Value<SQL_INTERVAL_STRUCT>();
        EXPECT_EQ(c.type, interval.interval_type);
        EXPECT_EQ(c.sign, interval.interval_sign);
        // The expected type tells which member of the union was filled; a refused row still has
        // its type, so the same field can be checked for 0.
        const std::uint32_t field = SQL_IS_MONTH == c.type  ? interval.intval.year_month.month
                                    : SQL_IS_DAY == c.type  ? interval.intval.day_second.day
                                    : SQL_IS_HOUR == c.type ? interval.intval.day_second.hour
                                                            : interval.intval.day_second.second;
        EXPECT_EQ(c.field, field);
        EXPECT_EQ(0u, interval.intval.day_second.fraction);
    }

    // One integer cannot supply both years and months. The structure's size is reported, yet none
    // of it is written.
    Column multi(SQL_SMALLINT, SQL_C_INTERVAL_YEAR_TO_MONTH, 0);
    EXPECT_EQ("22015 invalid", Outcome(multi.Convert<std::int16_t>(1).Get()));
    EXPECT_EQ(28, multi.Length());
    EXPECT_TRUE(multi.IsUntouchedFrom(0));
}
