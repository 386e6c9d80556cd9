// Bulk conversion from the eight integer sources, and which cells the number, BIT, binary and date-time rows
// hold.
#include "NumberBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <limits>

using namespace BulkTest;

namespace
{

class IntegerBulkConverterTest : public NumberBulkTest
{
protected:
    // Counts the C types that have a builder for one SQL type; a null entry means the conversion
    // is not offered.
    int FilledInRow(int in_sqlType) const
    {
        int filled = 0;
        for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
        {
            filled += nullptr != m_table[in_sqlType][cType] ? 1 : 0;
        }
        return filled;
    }
};

// 65535 lies above the signed 16-bit maximum of 32767 and has five digits, which makes it serve
// both the overflow test and the text room test.
const std::string USHORT_MAX = RecordBytes(std::uint16_t(65535));

}  // namespace

TEST_F(IntegerBulkConverterTest, RowsHoldTheCellsOfTheirSingleValueRows)
{
    struct Case
    {
        TDWType sqlType;
        int cells;
    };
    // Eleven rows of 31, three of 30, three of 3, and the date-time rows with 5, 5 and 6 give 341
    // + 90 + 9 + 16 = 456. Adding or removing a cell means changing its row here and the total
    // below.
    const Case cases[] = {
        {TDW_SQL_BIT, 31},       {TDW_SQL_STINYINT, 31},      {TDW_SQL_UTINYINT, 31},
        {TDW_SQL_SSMALLINT, 31}, {TDW_SQL_USMALLINT, 31},     {TDW_SQL_UINTEGER, 31},
        {TDW_SQL_SBIGINT, 31},   {TDW_SQL_UBIGINT, 31},       {TDW_SQL_REAL, 31},
        {TDW_SQL_FLOAT, 31},     {TDW_SQL_DOUBLE, 31},        {TDW_SQL_NUMERIC, 30},
        {TDW_SQL_DECIMAL, 30},   {TDW_SQL_SINTEGER, 30},      {TDW_SQL_BINARY, 3},
        {TDW_SQL_VARBINARY, 3},  {TDW_SQL_LONGVARBINARY, 3},  {TDW_SQL_TYPE_DATE, 5},
        {TDW_SQL_TYPE_TIME, 5},  {TDW_SQL_TYPE_TIMESTAMP, 6},
    };
    int total = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.cells, FilledInRow(c.sqlType)) << c.sqlType;
        total += FilledInRow(c.sqlType);
    }
    EXPECT_EQ(456, total);
    // The two 32-bit rows differ: the signed one has no minute-to-second cell and the unsigned one
    // has, in keeping with their counts of 30 and 31.
    EXPECT_EQ(nullptr, m_table[TDW_SQL_SINTEGER][TDW_C_INTERVAL_MINUTE_TO_SECOND]);
    EXPECT_NE(nullptr, m_table[TDW_SQL_UINTEGER][TDW_C_INTERVAL_MINUTE_TO_SECOND]);
    // A date has no time part and a time no date part, so neither row reaches the other's C type.
    EXPECT_EQ(nullptr, m_table[TDW_SQL_TYPE_DATE][TDW_C_TYPE_TIME]);
    EXPECT_EQ(nullptr, m_table[TDW_SQL_TYPE_TIME][TDW_C_TYPE_DATE]);
    EXPECT_EQ(nullptr, m_table[TDW_SQL_DOUBLE][TDW_C_GUID]);
}

TEST_F(IntegerBulkConverterTest, DefaultCTypesAreTheSourcesOwn)
{
    Binding smallint(SQL_SMALLINT, SQL_C_DEFAULT, 0);
    AutoPtr<ISqlToCBulkConverter> toShort = Converter(smallint);
    ASSERT_FALSE(toShort.IsNull());
    // With the default C type a signed SMALLINT comes through as its own two bytes, so the
    // expected target equals the record.
    const RowOutcome shortRow = RunOne(*toShort, RecordBytes(std::int16_t(-1200)), 2, 2);
    EXPECT_EQ(2, shortRow.slot);
    EXPECT_EQ(RecordBytes(std::int16_t(-1200)), shortRow.bytes);

    for (std::int16_t binaryType : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
    {
        SCOPED_TRACE(binaryType);
        Binding binary(binaryType, SQL_C_DEFAULT, 8);
        AutoPtr<ISqlToCBulkConverter> toBinary = Converter(binary);
        ASSERT_FALSE(toBinary.IsNull());
        const RowOutcome row = RunOne(*toBinary, Bytes({0x01, 0xAB}), 8, 8);
        EXPECT_EQ(2, row.slot);
        // The element is 8 bytes wide but the value only 2, so the slot gives the true length and
        // just that prefix is compared.
        EXPECT_EQ(Bytes({0x01, 0xAB}), row.bytes.substr(0, 2));
        EXPECT_EQ("", row.posts);
    }
}

TEST_F(IntegerBulkConverterTest, TooLargeForTheTargetLeavesItUnchanged)
{
    Binding binding(SQL_SMALLINT, SQL_C_SSHORT, 0);
    // The sign has to be set before the converter is built, since the source type is settled then.
    // Read as signed, the bytes of 65535 would be -1 and would fit.
    MakeUnsigned(binding);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome row = RunOne(*converter, USHORT_MAX, 2, 2);
    EXPECT_EQ("22003 large", row.posts);
    // The slot still gets the fixed size of the target, 2, although the value was refused.
    EXPECT_EQ(2, row.slot);
    EXPECT_EQ(Untouched(2), row.bytes);
}

// The text room is the octet length the converter was built with, whatever
// target length a call gives; a digit is never cut.
TEST_F(IntegerBulkConverterTest, TextTakesTheCapturedRoomAndCutsNoDigit)
{
    struct Case
    {
        std::int64_t captured;
        bool hasBuffer;
        const char* posts;
        std::int64_t slot;
        const char* text;  // "" when nothing is written
    };
    // 65535 needs five digits and a terminator, so 6 is the smallest room that works. The slot's 5
    // means two things here: the text length in the first and last case, the captured room in the
    // second. With a null target the length is reported and nothing is posted.
    const Case cases[] = {
        {6, true, "", 5, "65535"},
        {5, true, "22003", 5, ""},
        {0, true, "22003", 0, ""},
        {6, false, "", 5, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("captured " + std::to_string(c.captured) + (c.hasBuffer ? "" : ", null target"));
        Binding binding(SQL_SMALLINT, SQL_C_CHAR, c.captured);
        MakeUnsigned(binding);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        // The call always gives 8 bytes, enough for the text, so a 22003 can only come from the
        // captured room.
        const RowOutcome row = RunOne(*converter, USHORT_MAX, 8, 8, c.hasBuffer);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(c.slot, row.slot);
        // Without a buffer there are no target bytes to look at; only the slot and the posts
        // count.
        if (c.hasBuffer)
        {
            ExpectTextOrUntouched(row, c.text);
        }
    }
}

TEST_F(IntegerBulkConverterTest, WideTextInTheBindingsEncoding)
{
    // Six bytes hold exactly "42" and its terminator at two bytes a unit; the slot reports the 4
    // bytes of the digits.
    Binding binding(SQL_SMALLINT, SQL_C_WCHAR, 6);
    MakeUnsigned(binding);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome row = RunOne(*converter, RecordBytes(std::uint16_t(42)), 6, 6);
    EXPECT_EQ(Bytes({0x34, 0x00, 0x32, 0x00, 0x00, 0x00}), row.bytes);
    EXPECT_EQ(4, row.slot);
    EXPECT_EQ("", row.posts);
}

// TDW_C_TINYINT is signed in every cell, so no unsigned source value above 127 fits.
TEST_F(IntegerBulkConverterTest, CTinyintIsSigned)
{
    Binding binding(SQL_TINYINT, SQL_C_TINYINT, 0);
    MakeUnsigned(binding);
    // Names the table cell directly, so the pair under test is fixed as unsigned TINYINT to
    // TDW_C_TINYINT.
    AutoPtr<ISqlToCBulkConverter> converter = CellConverter(TDW_SQL_UTINYINT, TDW_C_TINYINT, binding);
    FakeBulkColumn column;
    // 127 is the largest value that fits. It follows the failing 200 to show that a refused row
    // does not disturb the next one.
    column.Add(std::uint8_t(200)).Add(std::uint8_t(127));
    const std::vector<RowOutcome> rows = Run(*converter, column, 1, 1);
    EXPECT_EQ("22003 large", rows[0].posts);
    EXPECT_EQ(Untouched(1), rows[0].bytes);
    EXPECT_EQ("", rows[1].posts);
    EXPECT_EQ(std::string(1, '\x7f'), rows[1].bytes);
}

TEST_F(IntegerBulkConverterTest, NumericTakesTheApplicationsNegativeScale)
{
    // A scale of -2 counts in hundreds, so 1200 is stored as 12: val[0] holds 12, the next byte 0,
    // and sign 1 means positive. Precision and scale are set on the target before the converter is
    // built.
    Binding binding(SQL_SMALLINT, SQL_C_NUMERIC, 0);
    binding.Target().SetPrecision(5);
    binding.Target().SetScale(-2);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome row = RunOne(*converter, RecordBytes(std::int16_t(1200)), 19, 19);
    SQL_NUMERIC_STRUCT numeric;
    // The row comes back as plain characters, so it is copied into a structure rather than cast,
    // which avoids alignment and aliasing trouble.
    std::memcpy(&numeric, row.bytes.data(), sizeof(numeric));
    EXPECT_EQ(19, row.slot);
    EXPECT_EQ("", row.posts);
    EXPECT_EQ(-2, static_cast<signed char>(numeric.scale));
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(12, numeric.val[0]);
    EXPECT_EQ(0, numeric.val[1]);
}

TEST_F(IntegerBulkConverterTest, NoIntegerBecomesAMultiFieldInterval)
{
    struct Case
    {
        TDWType sqlType;
        std::int16_t odbcType;
        std::string value;
    };
    // Each record has the width of its source type. The value is 1 throughout, so it is the
    // interval's several fields and not the size of the number that causes the 22015.
    const Case cases[] = {
        {TDW_SQL_STINYINT, SQL_TINYINT, RecordBytes(std::int8_t(1))},
        {TDW_SQL_UTINYINT, SQL_TINYINT, RecordBytes(std::uint8_t(1))},
        {TDW_SQL_SSMALLINT, SQL_SMALLINT, RecordBytes(std::int16_t(1))},
        {TDW_SQL_USMALLINT, SQL_SMALLINT, RecordBytes(std::uint16_t(1))},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(1))},
        {TDW_SQL_UINTEGER, SQL_INTEGER, RecordBytes(std::uint32_t(1))},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(1))},
        {TDW_SQL_UBIGINT, SQL_BIGINT, RecordBytes(std::uint64_t(1))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sqlType);
        Binding binding(c.odbcType, SQL_C_INTERVAL_HOUR_TO_SECOND, 0);
        // A binding starts out signed, so a case whose type differs from the binding's own must be
        // the unsigned variant: SQL_INTEGER starts as TDW_SQL_SINTEGER, and the TDW_SQL_UINTEGER
        // case therefore sets the flag.
        binding.Source().SetIsUnsigned(c.sqlType != binding.Source().GetTDWType());
        AutoPtr<ISqlToCBulkConverter> converter =
            CellConverter(c.sqlType, TDW_C_INTERVAL_HOUR_TO_SECOND, binding);
        const RowOutcome row = RunOne(*converter, c.value, 28, 28);
        // The post has no direction, since the value is neither too large nor too small; the
        // target stays as it was while the slot gets the structure's 28 bytes.
        EXPECT_EQ("22015", row.posts);
        EXPECT_EQ(28, row.slot);
        EXPECT_EQ(Untouched(28), row.bytes);
    }
}

// A leading field too wide for the binding overflows upward unless the value
// is 0, whatever its sign; from 10^9 up a 32-bit value overflows by sign
// (stored first when signed) and a 64-bit one upward, the most negative
// value alone downward. The single-value converters turn every one by sign.
TEST_F(IntegerBulkConverterTest, SingleFieldIntervalsOverflowBySize)
{
    const std::int64_t INT64_LOWEST = std::numeric_limits<std::int64_t>::min();
    struct Case
    {
        TDWType sqlType;
        std::int16_t odbcType;
        std::string value;
        // The target's leading precision: how many digits the day field may have.
        std::uint64_t leading;
        const char* posts;
        std::int16_t sign;
        // The day expected in the structure. It is 0 after an overflow, except for signed 32-bit
        // values from 10^9 up, which are stored and posted as well.
        std::uint32_t day;
    };
    // With precision 2, -99 fits and -100 does not: it posts "large" despite being negative, and
    // leaves sign 1 and day 0. With precision 10, 999999999 passes but 1000000000 overflows
    // although it has only ten digits. The lowest 64-bit value has 19 digits, so at precision 19
    // it gets past the width check and posts "small", while at precision 2 the width check comes
    // first and posts "large".
    const Case cases[] = {
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(-99)), 2, "", 1, 99},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(-100)), 2, "22015 large", 1, 0},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(-123)), 2, "22015 large", 1, 0},
        {TDW_SQL_UINTEGER, SQL_INTEGER, RecordBytes(std::uint32_t(100)), 2, "22015 large", 0, 0},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(0)), 0, "22015 small", 0, 0},
        {TDW_SQL_UINTEGER, SQL_INTEGER, RecordBytes(std::uint32_t(0)), 0, "22015 small", 0, 0},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(-1000000000)), 10, "22015 small", 1,
         1000000000},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(1000000000)), 10, "22015 large", 0,
         1000000000},
        {TDW_SQL_UINTEGER, SQL_INTEGER, RecordBytes(std::uint32_t(1000000000)), 10, "22015 large", 0, 0},
        {TDW_SQL_SINTEGER, SQL_INTEGER, RecordBytes(std::int32_t(999999999)), 10, "", 0, 999999999},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(-123)), 2, "22015 large", 1, 0},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(0)), 0, "22015 small", 0, 0},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(-1000000000)), 10, "22015 large", 1, 0},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(INT64_LOWEST), 19, "22015 small", 1, 0},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(INT64_LOWEST), 2, "22015 large", 1, 0},
        {TDW_SQL_UBIGINT, SQL_BIGINT, RecordBytes(std::uint64_t(1000000000)), 10, "22015 large", 0, 0},
        {TDW_SQL_SBIGINT, SQL_BIGINT, RecordBytes(std::int64_t(-999999999)), 10, "", 1, 999999999},
        {TDW_SQL_STINYINT, SQL_TINYINT, RecordBytes(std::int8_t(-123)), 2, "22015 large", 1, 0},
        {TDW_SQL_UTINYINT, SQL_TINYINT, RecordBytes(std::uint8_t(0)), 0, "22015 small", 0, 0},
        {TDW_SQL_SSMALLINT, SQL_SMALLINT, RecordBytes(std::int16_t(-123)), 2, "22015 large", 1, 0},
        {TDW_SQL_SSMALLINT, SQL_SMALLINT, RecordBytes(std::int16_t(0)), 0, "22015 small", 0, 0},
    };
    for (const Case& c : cases)
    {
        // The loop variable refers into the array, so the pointer difference is the case's index;
        // it tells apart cases with the same type and precision.
        SCOPED_TRACE(std::to_string(c.sqlType) + ", leading precision " + std::to_string(c.leading) +
                     ", row " + std::to_string(&c - cases));
        Binding binding(c.odbcType, SQL_C_INTERVAL_DAY, 0);
        binding.Source().SetIsUnsigned(c.sqlType != binding.Source().GetTDWType());
        // The leading precision belongs to the binding and has to be in place before the converter
        // is built from it.
        binding.Target().SetLengthOrIntervalPrecision(c.leading);
        AutoPtr<ISqlToCBulkConverter> converter = CellConverter(c.sqlType, TDW_C_INTERVAL_DAY, binding);
        const RowOutcome row = RunOne(*converter, c.value, 28, 28);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(28, row.slot);
        SQL_INTERVAL_STRUCT interval;
        std::memcpy(&interval, row.bytes.data(), sizeof(interval));
        // Unlike the refused multi-field intervals above, a single-field target gets its type and
        // sign even when the value overflows.
        EXPECT_EQ(SQL_IS_DAY, interval.interval_type);
        EXPECT_EQ(c.sign, interval.interval_sign);
        EXPECT_EQ(c.day, interval.intval.day_second.day);
    }
}

// Each row posts its own result and the loop goes on.
TEST_F(IntegerBulkConverterTest, EachRowPostsItsOwnResult)
{
    // A signed TINYINT holds -128 to 127: -129 posts "small", -128 just fits and is stored as
    // 0x80, and 1000 posts "large".
    Binding binding(SQL_INTEGER, SQL_C_STINYINT, 0);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    FakeBulkColumn column;
    column.Add(std::int32_t(-129))
        .AddNull()
        .Add(std::int32_t(-128))
        .Add(std::int32_t(1000))
        .AddRetrievalError();
    const std::vector<RowOutcome> rows = Run(*converter, column, 1, 1);
    EXPECT_EQ("22003 small", rows[0].posts);
    EXPECT_EQ(BULK_LENGTH_NULL, rows[1].slot);
    EXPECT_EQ("", rows[2].posts);
    EXPECT_EQ(std::string(1, '\x80'), rows[2].bytes);
    EXPECT_EQ("22003 large", rows[3].posts);
    EXPECT_EQ(1, rows[3].slot);
    // The row whose data could not be retrieved posts too, and its slot still gets the target's
    // size of 1.
    EXPECT_FALSE(rows[4].posts.empty());
    EXPECT_EQ(1, rows[4].slot);
}
