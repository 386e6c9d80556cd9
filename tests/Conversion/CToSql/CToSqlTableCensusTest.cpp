// The C-to-SQL table: its cells counted from the cell list, checked against an independent rule, and asked
// through the type-conversion check.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Support/ConverterTables.h"
#include "Support/TypeConversionInfo.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <set>

using namespace CToSqlTest;

namespace
{

// The converter table is compared with two other descriptions of itself: the declarative cell
// list, expanded here into Cell records, and ShouldBeFilled, which works out from type families
// whether a cell belongs. The fixture builds a fresh table for each test. The tests then compare
// presence, builder addresses, row totals and chosen cells, and finally ask TypeConversionInfo the
// same questions using ODBC type codes. A cell added to the list therefore also needs the rule,
// the totals and the row counts changed.
struct Cell
{
    TDWType cType;
    TDWType sqlType;
    CToSqlBuilderFuncPtr builder;
};

// The cells as the declarative list names them.
std::vector<Cell> ListedCells()
{
    // The macro must be defined before the list is included, and the include must stay inside this
    // function: each entry of the list then expands to one push_back, with the builder chosen by
    // the entry's family.
    std::vector<Cell> cells;
#define CTOSQL_CELL(family, cType, sqlType) \
    cells.push_back(Cell{cType, sqlType, CTOSQL_BUILDER(family, cType, sqlType)});
#include "Conversion/CToSql/CToSqlCells.def"
    return cells;
}

// Depends on the character types being numbered without a gap, narrow and wide together; a new
// type placed between these two would count as character.
bool IsCharacter(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_CHAR && in_sqlType <= TDW_SQL_WLONGVARCHAR;
}

bool IsInRange(int in_type, int in_first, int in_last)
{
    return in_type >= in_first && in_type <= in_last;
}

bool IsSingleFieldInterval(int in_sqlType)
{
    return TDW_SQL_INTERVAL_DAY == in_sqlType || TDW_SQL_INTERVAL_HOUR == in_sqlType ||
           TDW_SQL_INTERVAL_MINUTE == in_sqlType || TDW_SQL_INTERVAL_MONTH == in_sqlType ||
           TDW_SQL_INTERVAL_SECOND == in_sqlType || TDW_SQL_INTERVAL_YEAR == in_sqlType;
}

// Accepts both SQL and C type numbers, so ShouldBeFilled can ask it about either side of a
// conversion.
bool IsYearMonthInterval(int in_type)
{
    return TDW_SQL_INTERVAL_MONTH == in_type || TDW_SQL_INTERVAL_YEAR == in_type ||
           TDW_SQL_INTERVAL_YEAR_TO_MONTH == in_type || TDW_C_INTERVAL_MONTH == in_type ||
           TDW_C_INTERVAL_YEAR == in_type || TDW_C_INTERVAL_YEAR_TO_MONTH == in_type;
}

// The year-month types lie inside the same number range as the day-time ones, so they are taken
// out again after the range test.
bool IsDayTimeInterval(int in_sqlType)
{
    return IsInRange(in_sqlType, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_YEAR_TO_MONTH) &&
           !IsYearMonthInterval(in_sqlType);
}

// The numbers of a numeric row: BIT, NUMERIC to DOUBLE.
bool IsNumberTarget(int in_sqlType)
{
    return TDW_SQL_BIT == in_sqlType || IsInRange(in_sqlType, TDW_SQL_NUMERIC, TDW_SQL_DOUBLE);
}

// Stops before REAL, FLOAT and DOUBLE: intervals convert to exact numbers and integers but not to
// approximate ones.
bool IsExactOrInteger(int in_sqlType)
{
    return IsInRange(in_sqlType, TDW_SQL_NUMERIC, TDW_SQL_UBIGINT);
}

bool IsNumericRow(int in_cType)
{
    return TDW_C_BIT == in_cType || IsInRange(in_cType, TDW_C_NUMERIC, TDW_C_DOUBLE);
}

bool IsSingleFieldCInterval(int in_cType)
{
    return TDW_C_INTERVAL_DAY == in_cType || TDW_C_INTERVAL_HOUR == in_cType ||
           TDW_C_INTERVAL_MINUTE == in_cType || TDW_C_INTERVAL_SECOND == in_cType ||
           TDW_C_INTERVAL_MONTH == in_cType || TDW_C_INTERVAL_YEAR == in_cType;
}

// Independent of the list: the table's rows as the type families define them.
bool ShouldBeFilled(int in_cType, int in_sqlType)
{
    // The order of the tests matters. Columns outside the SQL types are ruled out first, so that
    // the full rows for text and binary just below cannot claim them.
    if (!IsInRange(in_sqlType, TDW_SQL_CHAR, TDW_SQL_GUID))
    {
        return false;
    }
    if (TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType || TDW_C_BINARY == in_cType)
    {
        return true;
    }
    if (IsCharacter(in_sqlType))
    {
        // Character columns take every C type numbered up to GUID, which leaves out DEFAULT, XML,
        // CUSTOM and NOTYPE. Settling them here is why the later branches do not mention text.
        return in_cType <= TDW_C_GUID;
    }
    if (IsNumericRow(in_cType))
    {
        return IsNumberTarget(in_sqlType) || IsSingleFieldInterval(in_sqlType);
    }
    switch (in_cType)
    {
        case TDW_C_TYPE_DATE:
            return TDW_SQL_TYPE_DATE == in_sqlType || TDW_SQL_TYPE_TIMESTAMP == in_sqlType;
        case TDW_C_TYPE_TIME:
            return TDW_SQL_TYPE_TIME == in_sqlType || TDW_SQL_TYPE_TIMESTAMP == in_sqlType;
        case TDW_C_TYPE_TIMESTAMP:
            return IsInRange(in_sqlType, TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP);
        case TDW_C_GUID:
            return TDW_SQL_GUID == in_sqlType;
        default:
            break;
    }
    if (!IsInRange(in_cType, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_YEAR_TO_MONTH))
    {
        return false;
    }
    // Intervals stay within their family, since a month has no fixed number of days. Only a
    // single-field interval can also be a plain number: DAY to INTEGER is filled, DAY_TO_HOUR to
    // INTEGER is not.
    const bool sameFamily =
        IsYearMonthInterval(in_cType) ? IsYearMonthInterval(in_sqlType) : IsDayTimeInterval(in_sqlType);
    return sameFamily || (IsSingleFieldCInterval(in_cType) && IsExactOrInteger(in_sqlType));
}

class CToSqlTableCensusTest : public ::testing::Test
{
protected:
    CToSqlTableCensusTest()
    {
        // The table is cleared first so that a cell the initializer does not write reads as a null
        // pointer instead of leftover memory.
        std::memset(m_table, 0, sizeof(m_table));
        InitializeCToSqlConverterTable(m_table);
    }

    // Indexed by C type first and SQL type second.
    CToSqlBuilderTable m_table;
};

TEST_F(CToSqlTableCensusTest, TableHoldsExactlyTheListedCells)
{
    const std::vector<Cell> cells = ListedCells();
    // The total is checked on the list here and on the table below. A pair listed twice would fill
    // one cell but count twice, so the two numbers would part.
    EXPECT_EQ(789u, cells.size());
    int filled = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int s = 0; s < TDW_TYPE_COUNT; ++s)
        {
            filled += nullptr != m_table[c][s] ? 1 : 0;
            EXPECT_EQ(ShouldBeFilled(c, s), nullptr != m_table[c][s]) << c << " " << s;
        }
    }
    EXPECT_EQ(789, filled);

    // Inserting a builder a second time fails, which catches two cells sharing one default
    // builder. This compares function addresses, so a linker that merges identical functions could
    // make it fail.
    std::set<CToSqlBuilderFuncPtr> defaultBuilders;
    int copies = 0;
    for (const Cell& cell : cells)
    {
        EXPECT_EQ(cell.builder, m_table[cell.cType][cell.sqlType]);
        const bool isCopy =
            (TDW_C_CHAR == cell.cType || TDW_C_WCHAR == cell.cType) && IsCharacter(cell.sqlType);
        copies += isCopy ? 1 : 0;
        // The check runs both ways: text to text must use the shared copy builder and other cells
        // must not. Two C text types times six SQL character types give the 12 copies, and 789 -
        // 12 leaves 777 default builders.
        EXPECT_EQ(isCopy, &CToSqlIdentCharCvtBuilder == cell.builder);
        if (!isCopy)
        {
            EXPECT_TRUE(defaultBuilders.insert(cell.builder).second) << "a default builder serves one cell";
        }
    }
    EXPECT_EQ(12, copies);
    EXPECT_EQ(777u, defaultBuilders.size());
}

TEST_F(CToSqlTableCensusTest, RowsHoldTheirFamilysCells)
{
    struct Row
    {
        TDWType cType;
        int cells;
    };
    // The counts are sums of families. Numeric rows have 6 character columns, 14 numbers including
    // BIT and 6 single-field intervals, making 26. INTERVAL_DAY also reaches 26, from 6 character,
    // 10 day-time and 10 exact or integer columns, while INTERVAL_MONTH has 6 + 3 + 10 = 19. The
    // rows add up to 789.
    const Row rows[] = {
        {TDW_C_CHAR, 40},
        {TDW_C_WCHAR, 40},
        {TDW_C_BINARY, 40},
        {TDW_C_BIT, 26},
        {TDW_C_NUMERIC, 26},
        {TDW_C_STINYINT, 26},
        {TDW_C_UTINYINT, 26},
        {TDW_C_TINYINT, 26},
        {TDW_C_SBIGINT, 26},
        {TDW_C_UBIGINT, 26},
        {TDW_C_SSHORT, 26},
        {TDW_C_USHORT, 26},
        {TDW_C_SHORT, 26},
        {TDW_C_SLONG, 26},
        {TDW_C_ULONG, 26},
        {TDW_C_LONG, 26},
        {TDW_C_FLOAT, 26},
        {TDW_C_DOUBLE, 26},
        {TDW_C_TYPE_DATE, 8},
        {TDW_C_TYPE_TIME, 8},
        {TDW_C_TYPE_TIMESTAMP, 9},
        {TDW_C_INTERVAL_DAY, 26},
        {TDW_C_INTERVAL_HOUR, 26},
        {TDW_C_INTERVAL_MINUTE, 26},
        {TDW_C_INTERVAL_SECOND, 26},
        {TDW_C_INTERVAL_DAY_TO_HOUR, 16},
        {TDW_C_INTERVAL_DAY_TO_MINUTE, 16},
        {TDW_C_INTERVAL_DAY_TO_SECOND, 16},
        {TDW_C_INTERVAL_HOUR_TO_MINUTE, 16},
        {TDW_C_INTERVAL_HOUR_TO_SECOND, 16},
        {TDW_C_INTERVAL_MINUTE_TO_SECOND, 16},
        {TDW_C_INTERVAL_MONTH, 19},
        {TDW_C_INTERVAL_YEAR, 19},
        {TDW_C_INTERVAL_YEAR_TO_MONTH, 9},
        {TDW_C_GUID, 7},
        {TDW_C_DEFAULT, 0},
        {TDW_C_XML, 0},
        {TDW_C_CUSTOM, 0},
        {TDW_C_NOTYPE, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.cType);
        int filled = 0;
        for (int s = 0; s < TDW_TYPE_COUNT; ++s)
        {
            filled += nullptr != m_table[row.cType][s] ? 1 : 0;
        }
        EXPECT_EQ(row.cells, filled);
    }
    // Numbers below TDW_SQL_CHAR are not SQL types, so a filled cell there would mean the two
    // indexes were swapped or a wrong type was listed.
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int s = 0; s < TDW_SQL_CHAR; ++s)
        {
            EXPECT_EQ(nullptr, m_table[c][s]) << c << " " << s;
        }
        EXPECT_EQ(nullptr, m_table[c][TDW_SQL_NOTYPE]);
        EXPECT_EQ(nullptr, m_table[c][TDW_SQL_CUSTOM]);
    }
}

TEST_F(CToSqlTableCensusTest, NamedCells)
{
    EXPECT_EQ(&CToSqlIdentCharCvtBuilder, m_table[TDW_C_CHAR][TDW_SQL_WVARCHAR]);
    EXPECT_EQ(&CToSqlIdentCharCvtBuilder, m_table[TDW_C_WCHAR][TDW_SQL_CHAR]);
    // The extra parentheses are needed: without them the preprocessor would take the comma between
    // the template arguments as a separator of macro arguments.
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_CHAR, TDW_SQL_BIT>), m_table[TDW_C_CHAR][TDW_SQL_BIT]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_BINARY, TDW_SQL_GUID>), m_table[TDW_C_BINARY][TDW_SQL_GUID]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_SECOND>),
              m_table[TDW_C_BINARY][TDW_SQL_INTERVAL_DAY_TO_SECOND]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_CHAR, TDW_SQL_INTERVAL_YEAR>),
              m_table[TDW_C_CHAR][TDW_SQL_INTERVAL_YEAR]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_UTINYINT>),
              m_table[TDW_C_TINYINT][TDW_SQL_UTINYINT]);
    EXPECT_EQ(nullptr, m_table[TDW_C_GUID][TDW_SQL_BINARY]);
    EXPECT_EQ(nullptr, m_table[TDW_C_TYPE_DATE][TDW_SQL_TYPE_TIME]);
    EXPECT_EQ(nullptr, m_table[TDW_C_TYPE_TIME][TDW_SQL_TYPE_DATE]);
    EXPECT_EQ(nullptr, m_table[TDW_C_INTERVAL_DAY][TDW_SQL_BIT]);
    EXPECT_EQ(nullptr, m_table[TDW_C_INTERVAL_DAY_TO_HOUR][TDW_SQL_SINTEGER]);
    EXPECT_EQ(nullptr, m_table[TDW_C_INTERVAL_DAY][TDW_SQL_INTERVAL_MONTH]);
    EXPECT_EQ(nullptr, m_table[TDW_C_INTERVAL_YEAR][TDW_SQL_INTERVAL_DAY]);
    EXPECT_EQ(nullptr, m_table[TDW_C_DOUBLE][TDW_SQL_INTERVAL_DAY_TO_SECOND]);
    EXPECT_EQ(nullptr, m_table[TDW_C_DEFAULT][TDW_SQL_VARCHAR]);
    EXPECT_EQ(nullptr, m_table[TDW_C_BINARY][TDW_SQL_NOTYPE]);
    EXPECT_EQ(nullptr, m_table[TDW_C_BINARY][TDW_SQL_CUSTOM]);
}

TEST_F(CToSqlTableCensusTest, TypeConversionCheckAnswersFromTheSameCells)
{
    TypeConversionInfo info(nullptr, nullptr, &Factory());
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_CHAR, SQL_INTEGER));
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_WCHAR, SQL_GUID));
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_BINARY, SQL_TYPE_TIMESTAMP));
    // The DEFAULT row of the table is empty, so this answer cannot come from a cell of its own;
    // the default has to be resolved to a concrete C type first.
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_DEFAULT, SQL_INTEGER));
    EXPECT_FALSE(info.CanConvertCToSql(SQL_C_TYPE_DATE, SQL_INTEGER));
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_CHAR, SQL_INTERVAL_DAY));
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_DOUBLE, SQL_VARCHAR));
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR));
    EXPECT_FALSE(info.CanConvertCToSql(SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTEGER));
    EXPECT_FALSE(info.CanConvertCToSql(SQL_C_GUID, SQL_BINARY));
}

}  // namespace
