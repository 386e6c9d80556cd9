// The interval rows of the bulk table: their census, and the capture rules every interval converter keeps
// (room, encoding, default leading precision, source length, a record no column holds).
#include "IntervalBulkTestSupport.h"

#include "Bulk/SqlToCBulkBuilders.h"
#include "Support/SupportExceptions.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>

using namespace BulkTest;
using Orlek::DSI::InitializeSqlToCBulkBuilderTable;
using Orlek::DSI::SqlToCBulkBuilderTable;

namespace
{

// Adds nothing to the shared fixture; it gives these tests a suite of their own.
class IntervalBulkRowsTest : public IntervalBulkFixture
{
};

// Counts the entries of one row that hold a builder; null entries are conversions that are not
// offered.
int FilledCells(const SqlToCBulkBuilderTable& in_table, TDWType in_sqlType)
{
    int filled = 0;
    for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
    {
        filled += nullptr != in_table[in_sqlType][cType] ? 1 : 0;
    }
    return filled;
}

}  // namespace

TEST_F(IntervalBulkRowsTest, CensusOfTheThirteenRows)
{
    // The braces set each entry to null before the builders are filled in, so the null checks
    // below never read an indeterminate pointer.
    SqlToCBulkBuilderTable table = {};
    InitializeSqlToCBulkBuilderTable(table);
    // Counts go by shape: 6 for year to month, 18 for a single year or month, 24 or 25 for a
    // single day-time field, 13 for several day-time fields. Together 6 + 36 + 99 + 78 = 219, the
    // total checked below.
    const std::map<TDWType, int> expected = {
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, 6},
        {TDW_SQL_INTERVAL_YEAR, 18},
        {TDW_SQL_INTERVAL_MONTH, 18},
        {TDW_SQL_INTERVAL_DAY, 25},
        {TDW_SQL_INTERVAL_HOUR, 25},
        {TDW_SQL_INTERVAL_SECOND, 25},
        {TDW_SQL_INTERVAL_MINUTE, 24},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, 13},
        {TDW_SQL_INTERVAL_DAY_TO_MINUTE, 13},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, 13},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 13},
        {TDW_SQL_INTERVAL_HOUR_TO_SECOND, 13},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 13},
    };
    int total = 0;
    for (const auto& row : expected)
    {
        EXPECT_EQ(row.second, FilledCells(table, row.first)) << row.first;
        total += FilledCells(table, row.first);
    }
    EXPECT_EQ(219, total);

    struct Empty
    {
        TDWType sqlType;
        TDWType cType;
    };
    // Spot checks for gaps that a count alone would miss, since one wrong cell can make up for
    // another. Year and month rows do not reach the day interval nor the day row the month
    // interval, multi-field rows lack the integer target listed, and the minute row has no
    // TDW_C_TINYINT cell, where its count is one below that of the hour.
    const Empty empties[] = {
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_NUMERIC},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_SLONG},
        {TDW_SQL_INTERVAL_YEAR, TDW_C_BIT},
        {TDW_SQL_INTERVAL_YEAR, TDW_C_DOUBLE},
        {TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_DAY},
        {TDW_SQL_INTERVAL_MONTH, TDW_C_BIT},
        {TDW_SQL_INTERVAL_MONTH, TDW_C_DOUBLE},
        {TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_DAY},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_BIT},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_DOUBLE},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_DAY},
        {TDW_SQL_INTERVAL_SECOND, TDW_C_BIT},
        {TDW_SQL_INTERVAL_SECOND, TDW_C_GUID},
        {TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT},
        {TDW_SQL_INTERVAL_HOUR, TDW_C_TYPE_DATE},
        {TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_MONTH},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_SLONG},
    };
    for (const Empty& empty : empties)
    {
        EXPECT_EQ(nullptr, table[empty.sqlType][empty.cType]) << empty.sqlType << "/" << empty.cType;
    }
    // Each kind reaches the interval types of its own kind only.
    EXPECT_EQ(nullptr, table[TDW_SQL_INTERVAL_SECOND][TDW_C_INTERVAL_YEAR_TO_MONTH]);
    // Sharing a kind is enough; the fields need not match. A single month reaches year to month,
    // and hour to minute reaches the wider day to second.
    EXPECT_NE(nullptr, table[TDW_SQL_INTERVAL_MONTH][TDW_C_INTERVAL_YEAR_TO_MONTH]);
    EXPECT_NE(nullptr, table[TDW_SQL_INTERVAL_HOUR_TO_MINUTE][TDW_C_INTERVAL_DAY_TO_SECOND]);
}

// The same-kind cell of a column bound as C DEFAULT holds the leading field to
// two digits, whatever leading precision the C metadata carries.
TEST_F(IntervalBulkRowsTest, DefaultBindingCapturesALeadingPrecisionOfTwo)
{
    // Each default binding carries a leading precision of 5, yet 123 days and 100 seconds post
    // "22015 large" against two digits, while 99 days, the largest that fits, does not. The
    // structure receives the full value even when the row posts. Bound explicitly with precision 3
    // or 5, the same values pass. Year, hour to minute and day to second columns take 123 as C
    // DEFAULT without a post.
    CheckAll({
        {"123 days 4 hours as C DEFAULT", Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWDayHourInterval{123, 4}), DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 123, 4, 0, 0, 0),
         28, "22015 large"},
        {"bound with leading precision 3",
         Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR, 28, 3),
         RecordBytes(TDWDayHourInterval{123, 4}), DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 123, 4, 0, 0, 0),
         28, ""},
        {"99 days 23 hours as C DEFAULT", Interval(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWDayHourInterval{99, 23}), DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 99, 23, 0, 0, 0),
         28, ""},
        {"100 seconds as C DEFAULT", Interval(SQL_INTERVAL_SECOND, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWSecondInterval{100, 0}), DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 100, 0), 28,
         "22015 large"},
        {"year 123 as C DEFAULT", Interval(SQL_INTERVAL_YEAR, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWSingleFieldInterval{123}), YearMonthStruct(SQL_IS_YEAR, false, 123, 0), 28, ""},
        {"100 seconds bound with leading precision 5",
         Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_SECOND, 28, 5), RecordBytes(TDWSecondInterval{100, 0}),
         DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 100, 0), 28, ""},
        {"123:04 as C DEFAULT", Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWHourMinuteInterval{123, 4}),
         DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, false, 0, 123, 4, 0, 0), 28, ""},
        {"day to second as C DEFAULT", Interval(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_DEFAULT, 28, 5),
         RecordBytes(TDWDaySecondInterval{123, 4, 5, 6, 7}),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 123, 4, 5, 6, 7), 28, ""},
    });
}

// A converter into a C interval leaves 28 in each converted row's slot, and
// one into text measures against the room it was built for, whatever target
// length Convert is handed.
TEST_F(IntervalBulkRowsTest, RoomIsTheBindingsNotTheCallsTargetLength)
{
    FakeBulkColumn column;
    // The rows are 5 hours, NULL and minus 17 hours; the record's second member is its negative
    // flag.
    column.Add(TDWSingleFieldInterval{5}).AddNull().Add(TDWSingleFieldInterval{17, true});
    std::unique_ptr<Binding> interval = Bind(Interval(SQL_INTERVAL_HOUR, SQL_C_INTERVAL_HOUR));
    // 0 and 5 are below the structure's 28 bytes and 1000 is far above, and all three must give
    // the same result.
    for (std::int64_t targetLength : {0, 5, 1000})
    {
        const TargetArray array = Run(*interval, column, targetLength);
        EXPECT_EQ(28, array.Slot(0));
        EXPECT_EQ(BULK_LENGTH_NULL, array.Slot(1));
        EXPECT_TRUE(array.IsUntouched(1));
        EXPECT_EQ(28, array.Slot(2));
        EXPECT_EQ(DaySecondStruct(SQL_IS_HOUR, true, 0, 17, 0, 0, 0), array.Element(2, 28));
    }

    std::unique_ptr<Binding> numeric = Bind(Numeric(SQL_INTERVAL_HOUR, 10, 0));
    // A target length of 5 is less than the 19 bytes of the numeric structure, which is written in
    // full all the same.
    const TargetArray numbers = Run(*numeric, column, 5);
    EXPECT_EQ(19, numbers.Slot(0));
    EXPECT_EQ(NumericStruct(2, 0, 0, 17), numbers.Element(2, 19));
    EXPECT_EQ(19, numbers.Slot(2));

    std::unique_ptr<Binding> text = Bind(Interval(SQL_INTERVAL_HOUR, SQL_C_CHAR, 20));
    // Measured against the call's length of 1, not even "5" and its terminator would fit; the
    // captured room of 20 takes both texts.
    const TargetArray array = Run(*text, column, 1);
    // The explicit lengths keep the terminator in the comparison, while the slots leave it out and
    // report 1 and 3.
    EXPECT_EQ(std::string("5\0", 2), array.Element(0, 2));
    EXPECT_EQ(std::string("-17\0", 4), array.Element(2, 4));
    EXPECT_EQ(1, array.Slot(0));
    EXPECT_EQ(3, array.Slot(2));
    EXPECT_EQ("", Posts());
}

// The code unit is the driver manager's when the converter is built.
TEST_F(IntervalBulkRowsTest, WideTextKeepsTheEncodingItWasBuiltWith)
{
    ProcessEncodings utf32;
    utf32.driverManager = ENC_UTF32_LE;
    // "12:05" and its terminator are six units of four bytes, exactly 24, so a converter that
    // measured or wrote in another unit would show.
    std::unique_ptr<Binding> binding = Bind(Interval(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 24), utf32);
    AutoPtr<ISqlToCBulkConverter> converter = binding->CreateBulk(Factory());
    ASSERT_FALSE(converter.IsNull());
    FakeBulkColumn column;
    column.Add(TDWHourMinuteInterval{12, 5});
    TargetArray array(1, 24);
    {
        // Another encoding is in force only while Convert runs, after the converter was built. The
        // inner parentheses are needed: without them the line would declare a function instead of
        // creating an object.
        const Orlek::Support::Fake::ScopedEncodings utf16((ProcessEncodings()));
        array.Convert(*converter, column.Fixed(), 24, m_listener);
    }
    EXPECT_EQ(Widened(std::string("12:05\0", 6), 4), array.Element(0, 24));
    // Five characters of four bytes each, without the terminator.
    EXPECT_EQ(20, array.Slot(0));
}

// The rules never read the source length: any value that is no sentinel
// converts as the record's own.
TEST_F(IntervalBulkRowsTest, SourceLengthIsNotRead)
{
    const TDWSecondInterval record{61, 5};
    FakeBulkColumn column;
    // The same record is added with lengths -5 and 0, neither of them its real size nor a
    // sentinel. A converter that used the length would treat the two rows differently.
    column.AddBytes(&record, sizeof(record), -5).AddBytes(&record, sizeof(record), 0);
    std::unique_ptr<Binding> binding = Bind(Interval(SQL_INTERVAL_SECOND, SQL_C_INTERVAL_MINUTE_TO_SECOND));
    const TargetArray array = Run(*binding, column, 28);
    for (std::size_t row : {0u, 1u})
    {
        // 61 seconds carry over into 1 minute and 1 second, and the fraction 5 passes through
        // unchanged.
        EXPECT_EQ(DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 1, 1, 5), array.Element(row, 28));
        EXPECT_EQ(28, array.Slot(row));
    }
    EXPECT_EQ("", Posts());
}

// Bad values post once for their own row and the loop goes on.
TEST_F(IntervalBulkRowsTest, EachBadRowPostsOnceAndTheLoopGoesOn)
{
    FakeBulkColumn column;
    // 200 and 90 fit an unsigned byte, minus 3 does not, and the fourth row cannot be retrieved,
    // so two posts are expected from five rows.
    column.Add(TDWSingleFieldInterval{200})
        .Add(TDWSingleFieldInterval{5})
        .Add(TDWSingleFieldInterval{3, true})
        .AddRetrievalError()
        .Add(TDWSingleFieldInterval{90});
    std::unique_ptr<Binding> binding = Bind(Interval(SQL_INTERVAL_MINUTE, SQL_C_UTINYINT, 1));
    const TargetArray array = Run(*binding, column, 1);
    ASSERT_EQ(2u, m_listener.m_posted.size());
    // Posts are joined by commas, so cutting at the first one leaves just the post of row 3.
    EXPECT_EQ("3 22003 small", Posts(true).substr(0, Posts(true).find(',')));
    EXPECT_EQ(4u, m_listener.m_posted[1].row);
    EXPECT_EQ(MAKE_RETRIEVAL_ERROR().GetConversionState(), CONV_RETRIEVAL_ERROR);
    EXPECT_EQ(IntegerBytes<std::uint8_t>(200), array.Element(0, 1));
    EXPECT_EQ(IntegerBytes<std::uint8_t>(5), array.Element(1, 1));
    // The refused minus 3 is still written, wrapped to the target's width: 256 - 3 = 253.
    EXPECT_EQ(IntegerBytes<std::uint8_t>(253), array.Element(2, 1));
    EXPECT_EQ(IntegerBytes<std::uint8_t>(90), array.Element(4, 1));
    // The row number starts at 1 and moves on once for each of the five rows, whether or not the
    // row posted.
    EXPECT_EQ(6u, m_listener.m_rowNumber);
}

// A record that no column of its type holds has no text: Convert stops at
// that row, the earlier rows kept.
TEST_F(IntervalBulkRowsTest, RecordWithoutTextEndsConvertAtItsRow)
{
    FakeBulkColumn column;
    // The record of 1000 hours stands in the middle, so both a kept earlier row and a later row
    // that is never reached can be seen.
    column.Add(TDWSingleFieldInterval{5}).Add(TDWSingleFieldInterval{1000}).Add(TDWSingleFieldInterval{7});
    for (std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR})
    {
        SCOPED_TRACE(cType);
        std::unique_ptr<Binding> binding = Bind(Interval(SQL_INTERVAL_HOUR, cType, 20));
        // The converter is run here rather than through the fixture's Run, which returns its array
        // by value: an exception would lose the array that has to be inspected afterwards.
        AutoPtr<ISqlToCBulkConverter> converter = binding->CreateBulk(Factory());
        ASSERT_FALSE(converter.IsNull());
        TargetArray array(3, 20);
        // Needed on each pass, because the failed Convert of the pass before leaves the number at
        // 2.
        m_listener.m_rowNumber = 1;
        try
        {
            array.Convert(*converter, column.Fixed(), 20, m_listener);
            // Reached only if Convert returns normally, which would mean the bad record went
            // through.
            ADD_FAILURE() << "no exception";
        }
        catch (const NumberConversionInvalidDataException& e)
        {
            EXPECT_EQ("NumToStrConvFailed", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        }
        EXPECT_FALSE(array.IsUntouched(0));
        // "5" takes one byte as CHAR and one two-byte unit as WCHAR.
        EXPECT_EQ(SQL_C_CHAR == cType ? 1 : 2, array.Slot(0));
        EXPECT_TRUE(array.IsUntouched(1));
        EXPECT_TRUE(array.IsUntouched(2));
        EXPECT_EQ(TargetArray::UNSET, array.Slot(2));
        // The exception leaves before the listener moves on, so it still names the failing row.
        EXPECT_EQ(2u, m_listener.m_rowNumber);
    }
}
