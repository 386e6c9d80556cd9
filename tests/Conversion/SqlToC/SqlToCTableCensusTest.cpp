// The SQL-to-C table: its cells counted from the cell list, checked against the rows' own rule, and built
// through the factory.
#include "SqlToCTestSupport.h"

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Support/ConverterTables.h"
#include "Support/ErrorException.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>
#include <set>

using namespace SqlToCTest;

namespace
{

// One listed pair of types with the builder expected at table[sqlType][cType].
struct Cell
{
    TDWType sqlType;
    TDWType cType;
    SqlToCBuilderFuncPtr builder;
};

// Collects the cells in list order and keeps duplicates, which a filled table would hide because
// the later entry overwrites the earlier one.
std::vector<Cell> ListedCells()
{
    std::vector<Cell> cells;
// The .def file is expanded in place with this macro, so each SQLTOC_CELL entry in it becomes one
// push_back. The macro has to be defined before the include and needs the local vector to be
// called cells.
#define SQLTOC_CELL(family, sqlType, cType) \
    cells.push_back(Cell{sqlType, cType, SQLTOC_BUILDER(family, sqlType, cType)});
#include "Conversion/SqlToC/SqlToCCells.def"
    return cells;
}

// This and the following row tests compare ids as ranges, so they depend on the order of the TDW
// constants. A type inserted between two bounds joins that family without any change here.
bool IsCharacterRow(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_CHAR && in_sqlType <= TDW_SQL_WLONGVARCHAR;
}

bool IsNumberRow(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_NUMERIC && in_sqlType <= TDW_SQL_DOUBLE;
}

bool IsIntervalRow(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_INTERVAL_DAY && in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

bool IsCInterval(int in_cType)
{
    return in_cType >= TDW_C_INTERVAL_DAY && in_cType <= TDW_C_INTERVAL_YEAR_TO_MONTH;
}

bool IsBinaryRow(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_BINARY && in_sqlType <= TDW_SQL_LONGVARBINARY;
}

// Whether the list already holds the interval rows and the character cells
// to C intervals, which land after the other rows.
bool HasIntervalCells(const std::vector<Cell>& in_cells)
{
    // One interval row is enough to switch the expectations to the complete interval set, so a
    // list holding just some of those cells fails the counts.
    for (const Cell& cell : in_cells)
    {
        if (IsIntervalRow(cell.sqlType))
        {
            return true;
        }
    }
    return false;
}

bool ShouldCharacterRowHold(int in_sqlType, int in_cType, bool in_withIntervals)
{
    // C LONG lies below TDW_C_GUID, so it has to be decided before the range test at the end,
    // which would otherwise grant it to all six character rows. This is why CHAR and LONGVARCHAR
    // count 22 cells and the other four 21.
    if (TDW_C_LONG == in_cType)
    {
        return TDW_SQL_CHAR == in_sqlType || TDW_SQL_LONGVARCHAR == in_sqlType;
    }
    // The C intervals also lie below TDW_C_GUID, so they too must be answered before the range
    // test, which would accept them even when the list has no interval cells yet.
    if (IsCInterval(in_cType))
    {
        return in_withIntervals;
    }
    return in_cType <= TDW_C_GUID;
}

bool ShouldDateTimeRowHold(int in_sqlType, int in_cType)
{
    // Three cells are common to the date and time rows. DATE and TIME add their own type and the
    // timestamp, giving 5 each; TIMESTAMP adds all three date and time types, giving 6.
    const bool isText = TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType || TDW_C_BINARY == in_cType;
    switch (in_sqlType)
    {
        case TDW_SQL_TYPE_DATE:
            return isText || TDW_C_TYPE_DATE == in_cType || TDW_C_TYPE_TIMESTAMP == in_cType;
        case TDW_SQL_TYPE_TIME:
            return isText || TDW_C_TYPE_TIME == in_cType || TDW_C_TYPE_TIMESTAMP == in_cType;
        // The caller passes nothing outside DATE to TIMESTAMP, so this branch stands for the
        // timestamp row.
        default:
            return isText || (in_cType >= TDW_C_TYPE_DATE && in_cType <= TDW_C_TYPE_TIMESTAMP);
    }
}

// A day-time row reaches the day-time C intervals, a year-month row the
// year-month ones; all reach text, bytes, NUMERIC and the integers.
bool ShouldIntervalRowHold(int in_sqlType, int in_cType)
{
    const bool isYearMonthRow = TDW_SQL_INTERVAL_MONTH == in_sqlType || TDW_SQL_INTERVAL_YEAR == in_sqlType ||
                                TDW_SQL_INTERVAL_YEAR_TO_MONTH == in_sqlType;
    // Rows with one field can be expressed as a single number. Rows such as DAY_TO_HOUR cannot, so
    // the last line gives them no numeric cells.
    const bool isSingleField = TDW_SQL_INTERVAL_DAY == in_sqlType || TDW_SQL_INTERVAL_HOUR == in_sqlType ||
                               TDW_SQL_INTERVAL_MINUTE == in_sqlType || TDW_SQL_INTERVAL_SECOND == in_sqlType ||
                               TDW_SQL_INTERVAL_MONTH == in_sqlType || TDW_SQL_INTERVAL_YEAR == in_sqlType;
    // The one gap in the single-field rows. It must precede the number range below, which includes
    // TINYINT, and it makes the MINUTE row 24 cells where DAY, HOUR and SECOND have 25.
    if (TDW_SQL_INTERVAL_MINUTE == in_sqlType && TDW_C_TINYINT == in_cType)
    {
        return false;
    }
    if (IsCInterval(in_cType))
    {
        const bool isYearMonthTarget = TDW_C_INTERVAL_MONTH == in_cType || TDW_C_INTERVAL_YEAR == in_cType ||
                                       TDW_C_INTERVAL_YEAR_TO_MONTH == in_cType;
        // Equality covers both directions: day-time rows match the 10 day-time targets and
        // year-month rows the 3 year-month ones. With 3 text or byte cells and 12 numeric ones,
        // DAY has 3 + 10 + 12 = 25 and YEAR has 3 + 3 + 12 = 18.
        return isYearMonthRow == isYearMonthTarget;
    }
    const bool isText = TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType || TDW_C_BINARY == in_cType;
    const bool isNumber = in_cType >= TDW_C_NUMERIC && in_cType <= TDW_C_LONG;
    return isText || (isSingleField && isNumber);
}

// Written from the rows' description, independently of the list: which cells
// each row holds.
bool ShouldBeFilled(int in_sqlType, int in_cType, bool in_withIntervals)
{
    // The families do not overlap, so a row is answered by the first test it meets. An id that
    // belongs to no family falls through to the last line and must be empty.
    if (IsCharacterRow(in_sqlType))
    {
        return ShouldCharacterRowHold(in_sqlType, in_cType, in_withIntervals);
    }
    if (IsNumberRow(in_sqlType))
    {
        // The signed INTEGER row lacks this one interval, so it holds 30 cells against 31 in the
        // other number rows. The unsigned row does have it, as a later test shows.
        if (TDW_SQL_SINTEGER == in_sqlType && TDW_C_INTERVAL_MINUTE_TO_SECOND == in_cType)
        {
            return false;
        }
        // The range up to TDW_C_DOUBLE covers 18 types; the 13 C intervals bring the row to 31.
        return in_cType <= TDW_C_DOUBLE || IsCInterval(in_cType);
    }
    if (TDW_SQL_BIT == in_sqlType)
    {
        return in_cType <= TDW_C_DOUBLE || IsCInterval(in_cType);
    }
    if (IsBinaryRow(in_sqlType))
    {
        return TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType || TDW_C_BINARY == in_cType;
    }
    if (TDW_SQL_GUID == in_sqlType)
    {
        return TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType || TDW_C_BINARY == in_cType ||
               TDW_C_GUID == in_cType;
    }
    if (in_sqlType >= TDW_SQL_TYPE_DATE && in_sqlType <= TDW_SQL_TYPE_TIMESTAMP)
    {
        return ShouldDateTimeRowHold(in_sqlType, in_cType);
    }
    // Without interval cells in the list, interval rows are expected to be wholly empty.
    return in_withIntervals && IsIntervalRow(in_sqlType) && ShouldIntervalRowHold(in_sqlType, in_cType);
}

}  // namespace

TEST(SqlToCTableCensusTest, ListHoldsEachCellOnceWithTheRowCounts)
{
    const std::vector<Cell> cells = ListedCells();
    std::set<std::pair<int, int>> seen;
    std::map<int, int> perRow;
    int textCopyCells = 0;
    for (const Cell& cell : cells)
    {
        // insert reports false in second when the pair was already there, so a cell listed twice
        // fails with its ids.
        EXPECT_TRUE(seen.insert(std::make_pair(cell.sqlType, cell.cType)).second)
            << cell.sqlType << "/" << cell.cType;
        ++perRow[cell.sqlType];
        // Counts the cells that share the text copy builder by comparing function addresses.
        textCopyCells += &SqlToCIdentCharCvtBuilder == cell.builder ? 1 : 0;
    }
    const bool withIntervals = HasIntervalCells(cells);
    // The interval cells add 297: 6 character rows of 13 make 78, and the interval rows make 75 +
    // 24 + 78 + 36 + 6 = 219. 590 + 297 = 887.
    EXPECT_EQ(withIntervals ? 887u : 590u, cells.size());
    EXPECT_EQ(12, textCopyCells);
    const int characterIntervals = withIntervals ? 13 : 0;
    // Indexing the map creates a missing row with a count of 0, so an absent row shows up as a
    // failed comparison.
    EXPECT_EQ(22 + characterIntervals, perRow[TDW_SQL_CHAR]);
    EXPECT_EQ(22 + characterIntervals, perRow[TDW_SQL_LONGVARCHAR]);
    for (int row : {TDW_SQL_VARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR})
    {
        EXPECT_EQ(21 + characterIntervals, perRow[row]) << row;
    }
    // These are 13 rows, 12 of 31 cells and one of 30, or 402 of the 590.
    for (int row = TDW_SQL_NUMERIC; row <= TDW_SQL_DOUBLE; ++row)
    {
        EXPECT_EQ(TDW_SQL_SINTEGER == row ? 30 : 31, perRow[row]) << row;
    }
    EXPECT_EQ(31, perRow[TDW_SQL_BIT]);
    EXPECT_EQ(3, perRow[TDW_SQL_BINARY]);
    EXPECT_EQ(3, perRow[TDW_SQL_VARBINARY]);
    EXPECT_EQ(3, perRow[TDW_SQL_LONGVARBINARY]);
    EXPECT_EQ(4, perRow[TDW_SQL_GUID]);
    EXPECT_EQ(5, perRow[TDW_SQL_TYPE_DATE]);
    EXPECT_EQ(5, perRow[TDW_SQL_TYPE_TIME]);
    EXPECT_EQ(6, perRow[TDW_SQL_TYPE_TIMESTAMP]);
    if (withIntervals)
    {
        for (int row : {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_SECOND})
        {
            EXPECT_EQ(25, perRow[row]) << row;
        }
        EXPECT_EQ(24, perRow[TDW_SQL_INTERVAL_MINUTE]);
        for (int row : {TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
                        TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
                        TDW_SQL_INTERVAL_MINUTE_TO_SECOND})
        {
            EXPECT_EQ(13, perRow[row]) << row;
        }
        EXPECT_EQ(18, perRow[TDW_SQL_INTERVAL_YEAR]);
        EXPECT_EQ(18, perRow[TDW_SQL_INTERVAL_MONTH]);
        EXPECT_EQ(6, perRow[TDW_SQL_INTERVAL_YEAR_TO_MONTH]);
    }
}

TEST(SqlToCTableCensusTest, FilledTableMatchesTheRowsRule)
{
    const std::vector<Cell> cells = ListedCells();
    const bool withIntervals = HasIntervalCells(cells);
    // Starting from all nulls is what lets an entry the initializer never sets read as an empty
    // cell.
    SqlToCBuilderTable table = {};
    InitializeSqlToCConverterTable(table);
    int filled = 0;
    for (int sqlType = 0; sqlType < TDW_TYPE_COUNT; ++sqlType)
    {
        for (int cType = 0; cType < TDW_TYPE_COUNT; ++cType)
        {
            const bool isFilled = nullptr != table[sqlType][cType];
            filled += isFilled ? 1 : 0;
            EXPECT_EQ(ShouldBeFilled(sqlType, cType, withIntervals), isFilled) << sqlType << "/" << cType;
            // A second bound that does not rely on ShouldBeFilled: a mistake in that rule cannot
            // excuse a cell outside the SQL rows or the C columns.
            if (sqlType < TDW_SQL_CHAR || sqlType > TDW_SQL_GUID || cType > TDW_C_GUID)
            {
                EXPECT_FALSE(isFilled) << sqlType << "/" << cType;
            }
        }
    }
    // A duplicate in the list would make it larger than the number of filled entries.
    EXPECT_EQ(static_cast<int>(cells.size()), filled);
    for (const Cell& cell : cells)
    {
        // The loops above see only whether a cell is filled; this finds one filled with the wrong
        // builder.
        EXPECT_EQ(cell.builder, table[cell.sqlType][cell.cType]);
    }
    EXPECT_EQ(&SqlToCIdentCharCvtBuilder, table[TDW_SQL_WLONGVARCHAR][TDW_C_CHAR]);
}

TEST(SqlToCTableCensusTest, RefusedPairsThrowDataConversionNotSupported)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
    };
    // The first pair is refused because SQL_INTEGER is signed here; the same pair with an unsigned
    // source builds in the next test.
    const Case cases[] = {
        {SQL_INTEGER, SQL_C_INTERVAL_MINUTE_TO_SECOND},
        {SQL_INTEGER, SQL_C_TYPE_DATE},
        {SQL_DECIMAL, SQL_C_GUID},
        {SQL_TYPE_DATE, SQL_C_TYPE_TIME},
        {SQL_TYPE_TIME, SQL_C_TYPE_DATE},
        {SQL_BINARY, SQL_C_SLONG},
        {SQL_VARBINARY, SQL_C_NUMERIC},
        {SQL_GUID, SQL_C_SLONG},
        {SQL_BIT, SQL_C_TYPE_DATE},
        {SQL_BIT, SQL_C_GUID},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType));
        // Built outside the try block, so an exception from setting up the column is not mistaken
        // for the refused conversion.
        Column column(c.sqlType, c.cType, 64);
        try
        {
            // The converter is created on this first request, so the lookup of the pair, and its
            // refusal, happen here.
            column.Converter();
            ADD_FAILURE() << "a converter was built";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        }
    }
}

TEST(SqlToCTableCensusTest, UnsignedIntegerToMinuteToSecondBuildsAndOverflows)
{
    Column column(SQL_INTEGER, SQL_C_INTERVAL_MINUTE_TO_SECOND, 28, Encodings(), true);
    // Even a small value such as 5 is refused, with an overflow that is neither too large nor too
    // small. The length is still reported although no byte is written.
    EXPECT_EQ("22015 invalid", Outcome(column.Convert<std::uint32_t>(5).Get()));
    EXPECT_EQ(28, column.Length());
    EXPECT_TRUE(column.IsUntouchedFrom(0));
}

// C LONG is reached by no SQL_C code, so its cells are asked of the table itself.
TEST(SqlToCTableCensusTest, CharToCLongConvertsAsSLongWhileVarcharHasNoCell)
{
    SqlToCBuilderTable table = {};
    InitializeSqlToCConverterTable(table);
    EXPECT_EQ(nullptr, table[TDW_SQL_VARCHAR][TDW_C_LONG]);
    ASSERT_NE(nullptr, table[TDW_SQL_CHAR][TDW_C_LONG]);

    // The column is declared with SLONG to lend its metadata and four-byte buffer. The builder is
    // then called directly, so the column's own converter is never created.
    Column column(SQL_CHAR, SQL_C_SLONG, 4);
    AutoPtr<ISqlToCConverter> converter =
        table[TDW_SQL_CHAR][TDW_C_LONG](column.SourceMetadata(), column.TargetMetadata());
    SqlDataFactory factory;
    std::unique_ptr<SqlData> value(factory.CreateNewSqlData(&column.SourceMetadata()));
    // Five bytes include the blank on each side, which the conversion has to skip to arrive at
    // -77.
    value->SetLength(5);
    std::memcpy(value->GetBuffer(), " -77 ", 5);
    AutoPtr<ConversionResult> result = converter->Convert(*value, column.Target());
    EXPECT_EQ("", Outcome(result.Get()));
    EXPECT_EQ(-77, column.Value<std::int32_t>());
    EXPECT_EQ(4, column.Length());
}

// TDW_C_TINYINT and TDW_C_SHORT are signed, like their S twins.
TEST(SqlToCTableCensusTest, UnreachedSignedColumnsConvertAsTheirTwins)
{
    SqlToCBuilderTable table = {};
    InitializeSqlToCConverterTable(table);
    SqlDataFactory factory;

    // The last argument makes the source unsigned, to match the UTINYINT row whose builder is
    // called.
    Column tinyint(SQL_TINYINT, SQL_C_STINYINT, 1, Encodings(), true);
    AutoPtr<ISqlToCConverter> toTinyint =
        table[TDW_SQL_UTINYINT][TDW_C_TINYINT](tinyint.SourceMetadata(), tinyint.TargetMetadata());
    std::unique_ptr<SqlData> value(factory.CreateNewSqlData(&tinyint.SourceMetadata()));
    *static_cast<std::uint8_t*>(value->GetBuffer()) = 200;
    // 200 fits the unsigned source byte but exceeds 127, the most a signed byte holds. An unsigned
    // target would have accepted it.
    EXPECT_EQ("22003 large", Outcome(toTinyint->Convert(*value, tinyint.Target()).Get()));
    EXPECT_TRUE(tinyint.IsUntouchedFrom(0));

    Column smallint(SQL_INTEGER, SQL_C_SSHORT, 2);
    AutoPtr<ISqlToCConverter> toShort =
        table[TDW_SQL_SINTEGER][TDW_C_SHORT](smallint.SourceMetadata(), smallint.TargetMetadata());
    std::unique_ptr<SqlData> integer(factory.CreateNewSqlData(&smallint.SourceMetadata()));
    *static_cast<std::int32_t*>(integer->GetBuffer()) = -32769;
    // -32769 is one below the smallest 16-bit value. The same converter then takes -32768, which
    // shows both the exact limit and that a failed conversion leaves the converter usable.
    EXPECT_EQ("22003 small", Outcome(toShort->Convert(*integer, smallint.Target()).Get()));
    *static_cast<std::int32_t*>(integer->GetBuffer()) = -32768;
    EXPECT_EQ("", Outcome(toShort->Convert(*integer, smallint.Target()).Get()));
    EXPECT_EQ(-32768, smallint.Value<std::int16_t>());
}
