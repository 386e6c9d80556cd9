// SQL numbers and bits into numbers, bits, text and intervals.
#include "SqlToSqlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SqlToSqlTest;

namespace
{

// Converts numbers and bits from one SQL cell to another and checks both the reported diagnostic
// and the value left in the target. The usual path is to build two Cells, load the source, run
// Convert, compare the text from Outcome, then read the target. An empty outcome means nothing was
// reported; otherwise it is an SQLSTATE followed by a direction or "invalid". Tables hold values
// in one wide C++ type, and SetNumber and IntegerIn map them to and from the type that fits the
// SQL type and its signedness.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// The value is held as a double even for REAL rows and narrowed when the cell is loaded. The REAL
// values used, such as -0.5 and 2147483648, are exact in single precision or NaN, so narrowing
// does not move them across a limit.
struct ApproxCase
{
    const char* name;
    std::int16_t sourceType;
    double value;
    std::int16_t targetType;
    bool isUnsigned;
    // Rows that fail with 22003 put 0 here, and it is compared as well, so the target must read as
    // zero after a failed conversion.
    std::int64_t expected;
    const char* outcome;
};

// T decides how the value widens: the byte 0xFF becomes 255 as std::uint8_t but -1 as std::int8_t.
// It has to match the width and signedness of the target cell.
template <typename T>
std::int64_t ReadInteger(Cell& io_cell)
{
    return static_cast<std::int64_t>(io_cell.Get<T>());
}

// Widens the integer to 64 bits so that one comparison serves every integer target in the tables.
std::int64_t IntegerIn(Cell& io_cell, std::int16_t in_sqlType, bool in_isUnsigned)
{
    switch (in_sqlType)
    {
        case SQL_TINYINT:
            return in_isUnsigned ? ReadInteger<std::uint8_t>(io_cell) : ReadInteger<std::int8_t>(io_cell);
        case SQL_SMALLINT:
            return in_isUnsigned ? ReadInteger<std::uint16_t>(io_cell) : ReadInteger<std::int16_t>(io_cell);
        case SQL_INTEGER:
            return in_isUnsigned ? ReadInteger<std::uint32_t>(io_cell) : ReadInteger<std::int32_t>(io_cell);
        case SQL_BIT:
            return ReadInteger<std::uint8_t>(io_cell);
        // BIGINT is read as signed whatever in_isUnsigned says, so an unsigned value above 2^63 -
        // 1 would come back negative. A row that expects such a value needs its own std::uint64_t
        // read, not this helper.
        default:
            return ReadInteger<std::int64_t>(io_cell);
    }
}

// Casts the double to the C++ type of the source before storing it. The value must fit that type,
// because an out-of-range conversion from floating point to integer is undefined in C++. Integers
// beyond 2^53 may also lose digits in the double, which is why the tests for the 64-bit limits
// call Set directly.
void SetNumber(Cell& io_cell, std::int16_t in_sqlType, bool in_isUnsigned, double in_value)
{
    switch (in_sqlType)
    {
        case SQL_REAL:
            return io_cell.Set(static_cast<float>(in_value));
        case SQL_DOUBLE:
        case SQL_FLOAT:
            return io_cell.Set(in_value);
        case SQL_TINYINT:
            return in_isUnsigned ? io_cell.Set(static_cast<std::uint8_t>(in_value))
                                 : io_cell.Set(static_cast<std::int8_t>(in_value));
        case SQL_SMALLINT:
            return in_isUnsigned ? io_cell.Set(static_cast<std::uint16_t>(in_value))
                                 : io_cell.Set(static_cast<std::int16_t>(in_value));
        case SQL_INTEGER:
            return in_isUnsigned ? io_cell.Set(static_cast<std::uint32_t>(in_value))
                                 : io_cell.Set(static_cast<std::int32_t>(in_value));
        // Everything not listed above is stored as a 64-bit integer. SQL_BIT would land here too,
        // so tests with a bit source store a std::uint8_t themselves.
        default:
            return in_isUnsigned ? io_cell.Set(static_cast<std::uint64_t>(in_value))
                                 : io_cell.Set(static_cast<std::int64_t>(in_value));
    }
}

// The range check applies to the value before its fraction is dropped. 255.9 is too large for
// UTINYINT although 255 would fit, and -0.5 is too small although 0 would fit, while 254.9 becomes
// 254 with 01S07. "Rounded up" describes a negative value cut toward zero, as with -0.5 into
// STINYINT. 2^63 is exactly one above the largest SBIGINT, whereas -2^63 is the smallest and
// converts silently. For BIT the upper limit is 2, exclusive: 1.5 gives 1 and 2.0 fails.
TEST(NumberConvertersTest, ApproximateIntoIntegersAndBitTestTheUnroundedValue)
{
    const ApproxCase cases[] = {
        {"REAL -0.5 to UTINYINT", SQL_REAL, -0.5, SQL_TINYINT, true, 0, "22003 too small"},
        {"REAL -0.5 to STINYINT", SQL_REAL, -0.5, SQL_TINYINT, false, 0, "01S07 rounded up"},
        {"DOUBLE 254.9 to UTINYINT", SQL_DOUBLE, 254.9, SQL_TINYINT, true, 254, "01S07 rounded down"},
        {"DOUBLE 255.9 to UTINYINT", SQL_DOUBLE, 255.9, SQL_TINYINT, true, 0, "22003 too large"},
        {"DOUBLE -128.5 to STINYINT", SQL_DOUBLE, -128.5, SQL_TINYINT, false, 0, "22003 too small"},
        {"REAL 2147483648 to SINTEGER", SQL_REAL, 2147483648.0, SQL_INTEGER, false, 0, "22003 too large"},
        {"DOUBLE 2^63 to SBIGINT", SQL_DOUBLE, 9223372036854775808.0, SQL_BIGINT, false, 0,
         "22003 too large"},
        {"DOUBLE -2^63 to SBIGINT", SQL_DOUBLE, -9223372036854775808.0, SQL_BIGINT, false,
         std::numeric_limits<std::int64_t>::min(), ""},
        {"FLOAT 42 to SINTEGER", SQL_FLOAT, 42.0, SQL_INTEGER, false, 42, ""},
        {"DOUBLE infinity to USMALLINT", SQL_DOUBLE, Infinity, SQL_SMALLINT, true, 0, "22003 too large"},
        {"DOUBLE -infinity to SBIGINT", SQL_DOUBLE, -Infinity, SQL_BIGINT, false, 0, "22003 too small"},
        {"DOUBLE NaN to SINTEGER", SQL_DOUBLE, NaN, SQL_INTEGER, false, 0, "22003 invalid"},
        {"DOUBLE 0.5 to BIT", SQL_DOUBLE, 0.5, SQL_BIT, false, 0, "01S07 rounded down"},
        {"DOUBLE 1.5 to BIT", SQL_DOUBLE, 1.5, SQL_BIT, false, 1, "01S07 rounded down"},
        {"DOUBLE 2.0 to BIT", SQL_DOUBLE, 2.0, SQL_BIT, false, 0, "22003 too large"},
        {"REAL NaN to BIT", SQL_REAL, NaN, SQL_BIT, false, 0, "22003 invalid"},
    };
    for (const ApproxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(c.sourceType);
        Cell to(c.targetType, c.isUnsigned ? Unsigned() : Shape());
        // The C++ type passed to Set must match the source type, so a REAL cell needs a float and
        // the other sources here need a double.
        if (SQL_REAL == c.sourceType)
        {
            from.Set(static_cast<float>(c.value));
        }
        else
        {
            from.Set(c.value);
        }
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        EXPECT_EQ(c.expected, IntegerIn(to, c.targetType, c.isUnsigned));
    }
}

// There is no expected field: an integer that converts must keep its value, so value serves as
// both input and expected result.
struct IntegerCase
{
    const char* name;
    std::int16_t sourceType;
    bool isSourceUnsigned;
    std::int64_t value;
    std::int16_t targetType;
    bool isTargetUnsigned;
    const char* outcome;
};

// The direction comes from the source value, not from its wrapped bits. USMALLINT 300 would wrap
// to 44 in one byte, which fits STINYINT, yet it must be reported as too large; -1 into an
// unsigned target must be too small, not a huge positive number.
TEST(NumberConvertersTest, IntegersKeepTheirValueOrLeaveTheRangeByDirection)
{
    const IntegerCase cases[] = {
        {"SSMALLINT -129 to STINYINT", SQL_SMALLINT, false, -129, SQL_TINYINT, false, "22003 too small"},
        {"SSMALLINT 128 to STINYINT", SQL_SMALLINT, false, 128, SQL_TINYINT, false, "22003 too large"},
        {"SBIGINT -1 to UTINYINT", SQL_BIGINT, false, -1, SQL_TINYINT, true, "22003 too small"},
        {"UBIGINT 2^32 to UINTEGER", SQL_BIGINT, true, 4294967296, SQL_INTEGER, true, "22003 too large"},
        {"SINTEGER -1 to UBIGINT", SQL_INTEGER, false, -1, SQL_BIGINT, true, "22003 too small"},
        {"USMALLINT 300 to STINYINT", SQL_SMALLINT, true, 300, SQL_TINYINT, false, "22003 too large"},
        {"SINTEGER -7 to SBIGINT", SQL_INTEGER, false, -7, SQL_BIGINT, false, ""},
        {"SINTEGER 2 to BIT", SQL_INTEGER, false, 2, SQL_BIT, false, "22003 too large"},
        {"SINTEGER -1 to BIT", SQL_INTEGER, false, -1, SQL_BIT, false, "22003 too small"},
        {"SINTEGER 1 to BIT", SQL_INTEGER, false, 1, SQL_BIT, false, ""},
    };
    for (const IntegerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(c.sourceType, c.isSourceUnsigned ? Unsigned() : Shape());
        Cell to(c.targetType, c.isTargetUnsigned ? Unsigned() : Shape());
        // Passing through double is exact for these rows, whose largest magnitude is 2^32. A new
        // row beyond 2^53 could reach the cell already changed.
        SetNumber(from, c.sourceType, c.isSourceUnsigned, static_cast<double>(c.value));
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // Only a silent success has a value to compare; after an error the target is not read.
        if ('\0' == c.outcome[0])
        {
            EXPECT_EQ(c.value, IntegerIn(to, c.targetType, c.isTargetUnsigned));
        }
    }
}

// Losing low digits in an approximate target is not reported. The largest UBIGINT, 2^64 - 1, has
// more digits than a float can hold and becomes 2^64 with an empty outcome.
TEST(NumberConvertersTest, WideIntegersRoundIntoApproximateTargets)
{
    Cell from(SQL_BIGINT, Unsigned());
    Cell to(SQL_REAL);
    from.Set(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ("", Outcome(Convert(from, to)));
    EXPECT_EQ(18446744073709551616.0f, to.Get<float>());
    EXPECT_EQ(4, to.ConvertedLength());

    Cell real(SQL_REAL);
    Cell wide(SQL_DOUBLE);
    real.Set(0.1f);
    EXPECT_EQ("", Outcome(Convert(real, wide)));
    // The expected value is the widened float, about 0.100000001, and not the double 0.1. Widening
    // must keep the single-precision error instead of going through decimal text.
    EXPECT_EQ(static_cast<double>(0.1f), wide.Get<double>());
}

// The largest finite float is about 3.4e38, so 1e39 and -1e39 fail in opposite directions. 1e-50
// is smaller than any nonzero float and becomes zero without a warning.
TEST(NumberConvertersTest, DoubleIntoRealOverflowsOnlyBeyondTheLargestSingle)
{
    Cell from(SQL_DOUBLE);
    Cell to(SQL_REAL);
    from.Set(1e39);
    EXPECT_EQ("22003 too large", Outcome(Convert(from, to)));
    from.Set(-1e39);
    EXPECT_EQ("22003 too small", Outcome(Convert(from, to)));
    from.Set(1e-50);
    EXPECT_EQ("", Outcome(Convert(from, to)));
    EXPECT_EQ(0.0f, to.Get<float>());
}

// An empty expected string means the target is not read, which the failing rows use.
struct ExactCase
{
    const char* name;
    const char* value;
    std::int16_t targetType;
    std::int16_t precision;
    std::int16_t scale;
    const char* expected;
    const char* outcome;
};

// The source is NUMERIC(10,3), and only the target type and shape vary. NUMERIC(4,1) leaves room
// for three integer digits, so 12345.678 fails. DECIMAL with the same shape is held to the scale
// alone and yields 12345.6. A larger scale pads with zeros, giving 12345.67800.
TEST(NumberConvertersTest, ExactValuesFitTheTargetScaleAndPrecision)
{
    const ExactCase cases[] = {
        {"to DECIMAL(4,1) skips the precision", "12345.678", SQL_DECIMAL, 4, 1, "12345.6",
         "01S07 rounded down"},
        {"to NUMERIC(4,1) is too large", "12345.678", SQL_NUMERIC, 4, 1, "", "22003 too large"},
        {"negative to NUMERIC(4,1) is too small", "-12345.678", SQL_NUMERIC, 4, 1, "", "22003 too small"},
        {"to NUMERIC(12,5) widens", "12345.678", SQL_NUMERIC, 12, 5, "12345.67800", ""},
    };
    for (const ExactCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(SQL_NUMERIC, Precision(10, 3));
        Cell to(c.targetType, Precision(c.precision, c.scale));
        from.SetExact(c.value);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        if ('\0' != c.expected[0])
        {
            EXPECT_EQ(c.expected, to.ExactText());
        }
    }
}

TEST(NumberConvertersTest, ExactIntoNumbersReadsWithTheTargetsGetter)
{
    Cell from(SQL_NUMERIC, Precision(38, 0));
    Cell real(SQL_REAL);
    from.SetExact("1E-40");
    EXPECT_EQ("22003 too large", Outcome(Convert(from, real)));

    Cell unsignedTiny(SQL_TINYINT, Unsigned());
    // An exact -0.5 is cut to 0 with a warning even though the target is unsigned. This differs
    // from the approximate source above, where the same value is reported as too small.
    from.SetExact("-0.5");
    EXPECT_EQ("01S07 rounded up", Outcome(Convert(from, unsignedTiny)));
    EXPECT_EQ(0, unsignedTiny.Get<std::uint8_t>());
    from.SetExact("300");
    EXPECT_EQ("22003 too large", Outcome(Convert(from, unsignedTiny)));
    Cell tiny(SQL_TINYINT);
    from.SetExact("-300");
    EXPECT_EQ("22003 too small", Outcome(Convert(from, tiny)));
}

TEST(NumberConvertersTest, IntegersIntoExactIgnoreTheTargetPrecision)
{
    Cell from(SQL_INTEGER);
    Cell to(SQL_NUMERIC, Precision(2, 0));
    from.Set(std::int32_t(1000));
    EXPECT_EQ("", Outcome(Convert(from, to)));
    EXPECT_EQ("1000", to.ExactText());

    Cell approx(SQL_DOUBLE);
    Cell money(SQL_NUMERIC, Precision(5, 2));
    approx.Set(123.456);
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(approx, money)));
    EXPECT_EQ("123.45", money.ExactText());
    approx.Set(1234.5);
    EXPECT_EQ("22003 too large", Outcome(Convert(approx, money)));
}

TEST(NumberConvertersTest, BitWritesOneCharacterOneCodeUnitOrOneByte)
{
    Cell bit(SQL_BIT);
    bit.Set(std::uint8_t(1));
    Cell narrow(SQL_CHAR);
    EXPECT_EQ("", Outcome(Convert(bit, narrow)));
    EXPECT_EQ("1", narrow.Bytes());
    EXPECT_EQ(1, narrow.ConvertedLength());
    Cell wide(SQL_WCHAR);
    EXPECT_EQ("", Outcome(Convert(bit, wide)));
    // The explicit length keeps the zero byte, which a plain literal would lose. The expected
    // bytes are one little-endian UTF-16 code unit.
    EXPECT_EQ(std::string("1\0", 2), wide.Bytes());
    EXPECT_EQ(2, wide.ConvertedLength());
    Cell binary(SQL_BINARY);
    EXPECT_EQ("", Outcome(Convert(bit, binary)));
    // A binary target receives the byte value 1, not the character '1' that the text targets get.
    EXPECT_EQ(std::string("\x01", 1), binary.Bytes());
    Cell exact(SQL_NUMERIC);
    EXPECT_EQ("", Outcome(Convert(bit, exact)));
    EXPECT_EQ("1", exact.ExactText());
    Cell empty(SQL_CHAR, Shape(), 1);
    empty.Data().SetLength(0);
}

// The text is given in narrow form for wide targets too, while length counts bytes. That is why
// "-5" has length 4 in a WCHAR target and "-INFINITY" has 18 in a WVARCHAR one.
struct TextCase
{
    const char* name;
    std::int16_t sourceType;
    bool isUnsigned;
    double value;
    std::int16_t targetType;
    const char* text;
    std::int64_t length;
};

// The exponent has a sign and at least three digits, as in 1.5e+010. A DOUBLE is written with up
// to 15 significant digits: 1.2345678901234568e17 ends in ...346e+017, which is 16 characters of
// mantissa plus 5 of exponent. That rounding is not reported. NaN and the infinities are written
// as words without an error.
TEST(NumberConvertersTest, NumbersAreWrittenAsText)
{
    const TextCase cases[] = {
        {"SINTEGER 0", SQL_INTEGER, false, 0, SQL_VARCHAR, "0", 1},
        {"SSMALLINT -5 wide", SQL_SMALLINT, false, -5, SQL_WCHAR, "-5", 4},
        {"UINTEGER max", SQL_INTEGER, true, 4294967295.0, SQL_CHAR, "4294967295", 10},
        {"REAL 1.5e10", SQL_REAL, false, 1.5e10, SQL_VARCHAR, "1.5e+010", 8},
        {"REAL 1e-8", SQL_REAL, false, 1e-8, SQL_VARCHAR, "1e-008", 6},
        {"DOUBLE 1e100", SQL_DOUBLE, false, 1e100, SQL_VARCHAR, "1e+100", 6},
        {"DOUBLE 0.1", SQL_DOUBLE, false, 0.1, SQL_VARCHAR, "0.1", 3},
        {"DOUBLE 1.2345678901234568e17", SQL_DOUBLE, false, 1.2345678901234568e17, SQL_VARCHAR,
         "1.23456789012346e+017", 21},
        {"DOUBLE NaN", SQL_DOUBLE, false, NaN, SQL_VARCHAR, "NaN", 3},
        {"DOUBLE infinity", SQL_DOUBLE, false, Infinity, SQL_VARCHAR, "INFINITY", 8},
        {"DOUBLE -infinity", SQL_DOUBLE, false, -Infinity, SQL_VARCHAR, "-INFINITY", 9},
        {"DOUBLE -infinity wide", SQL_FLOAT, false, -Infinity, SQL_WVARCHAR, "-INFINITY", 18},
        {"REAL 2.5 wide", SQL_REAL, false, 2.5, SQL_WLONGVARCHAR, "2.5", 6},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(c.sourceType, c.isUnsigned ? Unsigned() : Shape());
        Cell to(c.targetType);
        SetNumber(from, c.sourceType, c.isUnsigned, c.value);
        EXPECT_EQ("", Outcome(Convert(from, to)));
        EXPECT_EQ(c.text, to.Text());
        EXPECT_EQ(c.length, to.ConvertedLength());
    }
}

// Both 64-bit limits are set from numeric_limits because a double cannot hold 2^64 - 1. The
// smallest value needs 19 digits and a sign, and it cannot be negated in the same signed type,
// which makes it the edge case for integer formatting.
TEST(NumberConvertersTest, SmallestBigIntIsTwentyCharacters)
{
    Cell from(SQL_BIGINT);
    Cell to(SQL_VARCHAR);
    from.Set(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ("", Outcome(Convert(from, to)));
    EXPECT_EQ("-9223372036854775808", to.Text());
    EXPECT_EQ(20, to.ConvertedLength());
    Cell largest(SQL_BIGINT, Unsigned());
    largest.Set(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ("", Outcome(Convert(largest, to)));
    EXPECT_EQ("18446744073709551615", to.Text());
}

// Only fraction digits are cut; the sign, integer digits and exponent must fit.
TEST(NumberConvertersTest, ApproximateTextInAShortTargetKeepsItsExponent)
{
    // With room for 5 characters, 123.456 loses two fraction digits and becomes 123.4. 123456.5
    // has six integer digits and fails. 1.5e+010 fails because even without its fraction, 1e+010
    // takes 6 characters.
    const TextCase cases[] = {
        {"DOUBLE 123.456", SQL_DOUBLE, false, 123.456, SQL_VARCHAR, "123.4", 5},
        {"DOUBLE 123456.5", SQL_DOUBLE, false, 123456.5, SQL_VARCHAR, "", 0},
        {"REAL 1.5e10", SQL_REAL, false, 1.5e10, SQL_VARCHAR, "", 0},
        {"DOUBLE 1.5e10", SQL_DOUBLE, false, 1.5e10, SQL_VARCHAR, "", 0},
    };
    // Paired with cases by index, so a row added to or moved in one array needs the same change in
    // the other.
    const char* const outcomes[] = {"01S07 rounded down", "22003 invalid", "22003 invalid", "22003 invalid"};
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const TextCase& c = cases[i];
        SCOPED_TRACE(c.name);
        Cell from(c.sourceType);
        Cell to(c.targetType, Shape(), 5);
        SetNumber(from, c.sourceType, false, c.value);
        EXPECT_EQ(outcomes[i], Outcome(Convert(from, to)));
        // Length 0 marks the failing rows, whose target is not read.
        if (0 != c.length)
        {
            EXPECT_EQ(c.text, to.Text());
            EXPECT_EQ(c.length, to.ConvertedLength());
        }
    }
}

// The scale of NUMERIC(4,2) is kept in the text, so the trailing zero of -12.50 is written. The
// wide form has the same six characters in 12 bytes.
TEST(NumberConvertersTest, ExactValuesAreWrittenByTheSharedFormatter)
{
    Cell from(SQL_NUMERIC, Precision(4, 2));
    from.SetExact("-12.50");
    Cell narrow(SQL_VARCHAR);
    EXPECT_EQ("", Outcome(Convert(from, narrow)));
    EXPECT_EQ("-12.50", narrow.Text());
    EXPECT_EQ(6, narrow.ConvertedLength());
    Cell wide(SQL_WVARCHAR);
    EXPECT_EQ("", Outcome(Convert(from, wide)));
    EXPECT_EQ("-12.50", wide.Text());
    EXPECT_EQ(12, wide.ConvertedLength());
}

// The sign is kept apart from the magnitude, so value and fraction are unsigned. The fraction
// counts units of the last digit allowed by fractionPrecision: 34 means .34 at precision 2, and
// 750 means .750 at precision 3.
struct IntervalCase
{
    const char* name;
    std::int16_t targetType;
    std::uint64_t leadingPrecision;
    std::int16_t fractionPrecision;
    std::uint32_t value;
    std::uint32_t fraction;
    bool isNegative;
    const char* outcome;
};

void CheckInterval(Cell& io_target, const IntervalCase& in_case)
{
    // A SECOND interval has an extra fraction field and takes 12 bytes instead of 8, so it must be
    // read through its own structure.
    if (SQL_INTERVAL_SECOND == in_case.targetType)
    {
        const TDWSecondInterval second = io_target.Get<TDWSecondInterval>();
        EXPECT_EQ(in_case.value, second.Second);
        EXPECT_EQ(in_case.fraction, second.Fraction);
        EXPECT_EQ(in_case.isNegative, second.IsNegative);
        EXPECT_EQ(12, io_target.ConvertedLength());
        return;
    }
    const TDWSingleFieldInterval single = io_target.Get<TDWSingleFieldInterval>();
    EXPECT_EQ(in_case.value, single.Value);
    EXPECT_EQ(in_case.isNegative, single.IsNegative);
    EXPECT_EQ(8, io_target.ConvertedLength());
}

// The leading precision limits the number of digits, so 123 overflows HOUR(2) and 1000000000
// overflows YEAR(9), with the sign choosing the direction. Targets other than SECOND drop the
// fraction with 01S07. The sign survives even when the magnitude becomes zero: -0.5 gives MINUTE 0
// with IsNegative set. 12.30 into one fraction digit expects 01S07 although the digit cut is a
// zero.
TEST(NumberConvertersTest, NumbersBecomeTheOneFieldOfAnInterval)
{
    // Source values are text so that NUMERIC rows reach SetExact as exact decimals, without
    // passing through a double. The other numeric rows are parsed by strtod, which also turns
    // "nan" into a NaN.
    struct Source
    {
        std::int16_t sqlType;
        bool isUnsigned;
        const char* text;
    };
    const std::pair<Source, IntervalCase> cases[] = {
        {{SQL_TINYINT, false, "-5"}, {"STINYINT -5 to DAY(2)", SQL_INTERVAL_DAY, 2, 0, 5, 0, true, ""}},
        {{SQL_INTEGER, false, "123"},
         {"SINTEGER 123 to HOUR(2)", SQL_INTERVAL_HOUR, 2, 0, 0, 0, false, "22015 too large"}},
        {{SQL_INTEGER, false, "-123"},
         {"SINTEGER -123 to HOUR(2)", SQL_INTERVAL_HOUR, 2, 0, 0, 0, false, "22015 too small"}},
        {{SQL_BIGINT, true, "1000000000"},
         {"UBIGINT 1e9 to YEAR(9)", SQL_INTERVAL_YEAR, 9, 0, 0, 0, false, "22015 too large"}},
        {{SQL_INTEGER, true, "999999999"},
         {"UINTEGER 999999999 to YEAR(9)", SQL_INTERVAL_YEAR, 9, 0, 999999999, 0, false, ""}},
        {{SQL_SMALLINT, false, "7"}, {"SSMALLINT 7 to SECOND", SQL_INTERVAL_SECOND, 2, 6, 7, 0, false, ""}},
        {{SQL_NUMERIC, false, "12.345"},
         {"NUMERIC 12.345 to SECOND(2, 2)", SQL_INTERVAL_SECOND, 2, 2, 12, 34, false, "01S07 rounded down"}},
        {{SQL_NUMERIC, false, "-12.345"},
         {"NUMERIC -12.345 to SECOND(2, 2)", SQL_INTERVAL_SECOND, 2, 2, 12, 34, true, "01S07 rounded up"}},
        {{SQL_NUMERIC, false, "12.30"},
         {"NUMERIC 12.30 to SECOND(2, 1)", SQL_INTERVAL_SECOND, 2, 1, 12, 3, false, "01S07 rounded down"}},
        {{SQL_NUMERIC, false, "-1.5"},
         {"NUMERIC -1.5 to DAY", SQL_INTERVAL_DAY, 2, 0, 1, 0, true, "01S07 rounded up"}},
        {{SQL_DOUBLE, false, "2.75"},
         {"DOUBLE 2.75 to SECOND(2, 3)", SQL_INTERVAL_SECOND, 2, 3, 2, 750, false, ""}},
        {{SQL_REAL, false, "-0.5"},
         {"REAL -0.5 to MINUTE", SQL_INTERVAL_MINUTE, 2, 0, 0, 0, true, "01S07 rounded up"}},
        {{SQL_DOUBLE, false, "1e10"},
         {"DOUBLE 1e10 to YEAR", SQL_INTERVAL_YEAR, 9, 0, 0, 0, false, "22015 too large"}},
        {{SQL_DOUBLE, false, "-1e10"},
         {"DOUBLE -1e10 to YEAR", SQL_INTERVAL_YEAR, 9, 0, 0, 0, false, "22015 too small"}},
        {{SQL_DOUBLE, false, "nan"},
         {"DOUBLE NaN to MONTH", SQL_INTERVAL_MONTH, 9, 0, 0, 0, false, "22015 invalid"}},
        {{SQL_BIT, false, "1"}, {"BIT 1 to SECOND", SQL_INTERVAL_SECOND, 2, 6, 1, 0, false, ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second.name);
        const Source& source = c.first;
        // The scale of 3 lets the NUMERIC rows hold values such as 12.345.
        Cell from(source.sqlType, source.isUnsigned ? Unsigned() : Precision(10, 3));
        if (SQL_NUMERIC == source.sqlType)
        {
            from.SetExact(source.text);
        }
        else if (SQL_BIT == source.sqlType)
        {
            // A bit is stored directly because SetNumber would write it as a 64-bit integer. The 1
            // is fixed here, so the text of a BIT row has no effect.
            from.Set(std::uint8_t(1));
        }
        else
        {
            SetNumber(from, source.sqlType, source.isUnsigned, std::strtod(source.text, nullptr));
        }
        // For interval cells, length carries the leading precision and precision carries the
        // number of fraction digits of the seconds.
        Shape shape;
        shape.length = c.second.leadingPrecision;
        shape.precision = c.second.fractionPrecision;
        Cell to(c.second.targetType, shape);
        if (SQL_INTERVAL_SECOND == c.second.targetType)
        {
            // The fraction starts at 99 so that a conversion that forgets to write it is caught.
            // The rows for SMALLINT 7 and BIT 1 expect 0 there and would fail if the old value
            // stayed.
            to.Set(TDWSecondInterval{0, 99, false});
        }
        EXPECT_EQ(c.second.outcome, Outcome(Convert(from, to)));
        // After an interval overflow the target is not read. Rows with 01S07 still deliver a
        // value, so they are checked like the silent ones.
        if (std::string(c.second.outcome).find("22015") == std::string::npos)
        {
            CheckInterval(to, c.second);
        }
    }
}

}  // namespace
