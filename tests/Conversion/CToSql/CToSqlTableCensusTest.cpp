// The C-to-SQL table: its cells counted from the cell list, checked against an independent rule, and asked through the type-conversion check.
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

struct Cell
{
    TDWType cType;
    TDWType sqlType;
    CToSqlBuilderFuncPtr builder;
};

// The cells as the declarative list names them.
std::vector<Cell> ListedCells()
{
    std::vector<Cell> cells;
#define CTOSQL_CELL(family, cType, sqlType) cells.push_back(Cell{cType, sqlType, CENSUS_BUILDER_##family(cType, sqlType)});
#define CENSUS_BUILDER_TextCopy(cType, sqlType) &CToSqlIdentCharCvtBuilder
#define CENSUS_BUILDER_Text(cType, sqlType) &CToSqlDefaultBuilder<cType, sqlType>
#define CENSUS_BUILDER_Binary(cType, sqlType) &CToSqlDefaultBuilder<cType, sqlType>
#include "Conversion/CToSql/CToSqlCells.def"
#undef CENSUS_BUILDER_TextCopy
#undef CENSUS_BUILDER_Text
#undef CENSUS_BUILDER_Binary
    return cells;
}

bool IsCharacter(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_CHAR && in_sqlType <= TDW_SQL_WLONGVARCHAR;
}

bool IsInterval(int in_sqlType)
{
    return in_sqlType >= TDW_SQL_INTERVAL_DAY && in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

// Independent of the list: which rows this table holds so far.
bool ShouldBeFilled(int in_cType, int in_sqlType)
{
    const bool isValueType = in_sqlType >= TDW_SQL_CHAR && in_sqlType <= TDW_SQL_GUID;
    if (TDW_C_BINARY == in_cType)
    {
        return isValueType;
    }
    if (TDW_C_CHAR == in_cType || TDW_C_WCHAR == in_cType)
    {
        return isValueType && !IsInterval(in_sqlType);
    }
    return false;
}

class CToSqlTableCensusTest : public ::testing::Test
{
protected:
    CToSqlTableCensusTest()
    {
        std::memset(m_table, 0, sizeof(m_table));
        InitializeCToSqlConverterTable(m_table);
    }

    CToSqlBuilderTable m_table;
};

TEST_F(CToSqlTableCensusTest, TableHoldsExactlyTheListedCells)
{
    const std::vector<Cell> cells = ListedCells();
    EXPECT_EQ(94u, cells.size());
    int filled = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int s = 0; s < TDW_TYPE_COUNT; ++s)
        {
            filled += nullptr != m_table[c][s] ? 1 : 0;
            EXPECT_EQ(ShouldBeFilled(c, s), nullptr != m_table[c][s]) << c << " " << s;
        }
    }
    EXPECT_EQ(94, filled);

    std::set<CToSqlBuilderFuncPtr> defaultBuilders;
    for (const Cell& cell : cells)
    {
        EXPECT_EQ(cell.builder, m_table[cell.cType][cell.sqlType]);
        const bool isCopy = cell.cType != TDW_C_BINARY && IsCharacter(cell.sqlType);
        EXPECT_EQ(isCopy, &CToSqlIdentCharCvtBuilder == cell.builder);
        if (!isCopy)
        {
            EXPECT_TRUE(defaultBuilders.insert(cell.builder).second) << "a default builder serves one cell";
        }
    }
}

TEST_F(CToSqlTableCensusTest, NamedCells)
{
    EXPECT_EQ(&CToSqlIdentCharCvtBuilder, m_table[TDW_C_CHAR][TDW_SQL_WVARCHAR]);
    EXPECT_EQ(&CToSqlIdentCharCvtBuilder, m_table[TDW_C_WCHAR][TDW_SQL_CHAR]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_CHAR, TDW_SQL_BIT>), m_table[TDW_C_CHAR][TDW_SQL_BIT]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_BINARY, TDW_SQL_GUID>), m_table[TDW_C_BINARY][TDW_SQL_GUID]);
    EXPECT_EQ((&CToSqlDefaultBuilder<TDW_C_BINARY, TDW_SQL_INTERVAL_DAY_TO_SECOND>),
              m_table[TDW_C_BINARY][TDW_SQL_INTERVAL_DAY_TO_SECOND]);
    EXPECT_EQ(nullptr, m_table[TDW_C_CHAR][TDW_SQL_INTERVAL_YEAR]);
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
    EXPECT_TRUE(info.CanConvertCToSql(SQL_C_DEFAULT, SQL_INTEGER));
    EXPECT_FALSE(info.CanConvertCToSql(SQL_C_TYPE_DATE, SQL_INTEGER));
    EXPECT_FALSE(info.CanConvertCToSql(SQL_C_CHAR, SQL_INTERVAL_DAY));
}

}  // namespace
