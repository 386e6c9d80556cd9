// The SQL-to-SQL table: its cells counted by block, named cells, the integer rule checked against the types'
// own ranges, and the type-conversion check unchanged by the table.
#include "SqlToSqlTestSupport.h"

#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <typeinfo>

using namespace SqlToSqlTest;

namespace
{

// Checks the builder table as a whole, mostly without converting a value. Cells are counted per
// block of source rows, picked pairs must be empty or filled, and the distinct builder pointers
// are counted. For the integer types each pair is built, and the class of the converter is
// compared with the one worked out from the two ranges. The last test fills the SQL-to-C and
// C-to-SQL tables on its own and compares TypeConversionInfo with them, code by code.
bool IsInRange(int in_first, int in_type, int in_last)
{
    return in_type >= in_first && in_type <= in_last;
}

// Both row bounds are inclusive, so one row is counted by passing it twice. The columns run over
// the whole table, including those outside the SQL types.
int CountCells(int in_firstRow, int in_lastRow)
{
    int count = 0;
    for (int row = in_firstRow; row <= in_lastRow; ++row)
    {
        for (int column = 0; column < TDW_TYPE_COUNT; ++column)
        {
            count += nullptr != Table()[row][column] ? 1 : 0;
        }
    }
    return count;
}

TEST(SqlToSqlTableCensusTest, HoldsEveryCellOfEachSourceBlockAndNothingElse)
{
    // Six character sources times the 40 SQL types from char to GUID make 240, so these rows have
    // no gap.
    EXPECT_EQ(240, CountCells(TDW_SQL_CHAR, TDW_SQL_WLONGVARCHAR));
    // The binary rows lie between bit and numeric, so bit is counted apart. The 14 rows together
    // hold 504 cells, 36 a row on average.
    EXPECT_EQ(504, CountCells(TDW_SQL_BIT, TDW_SQL_BIT) + CountCells(TDW_SQL_NUMERIC, TDW_SQL_DOUBLE));
    EXPECT_EQ(27, CountCells(TDW_SQL_BINARY, TDW_SQL_LONGVARBINARY));
    EXPECT_EQ(34, CountCells(TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(356, CountCells(TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_YEAR_TO_MONTH));
    EXPECT_EQ(7, CountCells(TDW_SQL_GUID, TDW_SQL_GUID));
    // The six blocks add up to the same number, 240 + 504 + 27 + 34 + 356 + 7 = 1168, so a filled
    // cell in a row outside them would break this count.
    EXPECT_EQ(1168, CountCells(0, TDW_TYPE_COUNT - 1));
    for (int row = 0; row < TDW_TYPE_COUNT; ++row)
    {
        for (int column = 0; column < TDW_TYPE_COUNT; ++column)
        {
            if (nullptr != Table()[row][column])
            {
                EXPECT_TRUE(IsInRange(TDW_SQL_CHAR, row, TDW_SQL_GUID) &&
                            IsInRange(TDW_SQL_CHAR, column, TDW_SQL_GUID))
                    << row << " " << column;
            }
        }
    }
}

TEST(SqlToSqlTableCensusTest, NamedCellsAreEmptyOrFilled)
{
    // Each pair is source first, then target. Date with time and GUID with binary are listed in
    // both directions.
    const TDWType empty[][2] = {
        {TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME},
        {TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_DATE},
        {TDW_SQL_GUID, TDW_SQL_BINARY},
        {TDW_SQL_BINARY, TDW_SQL_GUID},
        {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_MONTH},
        {TDW_SQL_INTERVAL_YEAR, TDW_SQL_REAL},
        {TDW_SQL_BIT, TDW_SQL_TYPE_DATE},
        {TDW_SQL_INTERVAL_SECOND, TDW_SQL_BIT},
    };
    for (const auto& cell : empty)
    {
        EXPECT_EQ(nullptr, Table()[cell[0]][cell[1]]) << cell[0] << " " << cell[1];
    }
    const TDWType filled[][2] = {
        {TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE},   {TDW_SQL_CHAR, TDW_SQL_GUID},
        {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY},  {TDW_SQL_DOUBLE, TDW_SQL_INTERVAL_SECOND},
        {TDW_SQL_BIT, TDW_SQL_INTERVAL_YEAR_TO_MONTH},
    };
    for (const auto& cell : filled)
    {
        EXPECT_NE(nullptr, Table()[cell[0]][cell[1]]) << cell[0] << " " << cell[1];
    }
}

TEST(SqlToSqlTableCensusTest, FloatRowAndColumnAreDoubles)
{
    for (int other = 0; other < TDW_TYPE_COUNT; ++other)
    {
        EXPECT_EQ(Table()[TDW_SQL_DOUBLE][other], Table()[TDW_SQL_FLOAT][other]) << other;
        // The float and double rows are left out here, so the test does not say whether double to
        // float and double to double share a builder.
        if (TDW_SQL_FLOAT != other && TDW_SQL_DOUBLE != other)
        {
            EXPECT_EQ(Table()[other][TDW_SQL_DOUBLE], Table()[other][TDW_SQL_FLOAT]) << other;
        }
    }
}

// 545 classes have a builder of their own; the character builder makes three.
TEST(SqlToSqlTableCensusTest, EachConverterClassHasOneBuilder)
{
    // A set keeps each function pointer once, so cells that share a builder count as one. The 1168
    // filled cells come down to 546 builders: the 545 and the character builder.
    std::set<SqlToSqlBuilderFuncPtr> builders;
    for (int row = 0; row < TDW_TYPE_COUNT; ++row)
    {
        for (int column = 0; column < TDW_TYPE_COUNT; ++column)
        {
            if (nullptr != Table()[row][column])
            {
                builders.insert(Table()[row][column]);
            }
        }
    }
    EXPECT_EQ(546u, builders.size());
}

// The limits are long double because no 64-bit integer type holds both -9223372036854775808 and
// 18446744073709551615.
struct IntegerType
{
    std::int16_t sqlType;
    bool isUnsigned;
    long double lowest;
    long double highest;
};

const IntegerType s_integers[] = {
    {SQL_TINYINT, false, -128.0L, 127.0L},
    {SQL_TINYINT, true, 0.0L, 255.0L},
    {SQL_SMALLINT, false, -32768.0L, 32767.0L},
    {SQL_SMALLINT, true, 0.0L, 65535.0L},
    {SQL_INTEGER, false, -2147483648.0L, 2147483647.0L},
    {SQL_INTEGER, true, 0.0L, 4294967295.0L},
    {SQL_BIGINT, false, -9223372036854775808.0L, 9223372036854775807.0L},
    {SQL_BIGINT, true, 0.0L, 18446744073709551615.0L},
};

// Taking the interface by reference makes typeid name the class of the actual object, not the
// interface.
std::string ClassOf(ISqlToSqlConverter& in_converter)
{
    return typeid(in_converter).name();
}

// The class between two integer types follows which ends of the source's
// range the target leaves out, and the four counts come out as listed.
TEST(SqlToSqlTableCensusTest, IntegerCellsFollowTheTypesRanges)
{
    std::map<std::string, int> counts;
    for (const IntegerType& source : s_integers)
    {
        for (const IntegerType& target : s_integers)
        {
            // Signed and unsigned types share one SQL code, so the sign has to come in through the
            // shape.
            Cell from(source.sqlType, source.isUnsigned ? Unsigned() : Shape());
            Cell to(target.sqlType, target.isUnsigned ? Unsigned() : Shape());
            AutoPtr<ISqlToSqlConverter> converter = Build(from, to);
            ASSERT_FALSE(converter.IsNull());
            // Both loops walk the same array, so equal addresses mean the same type on both sides.
            const bool isSame = &source == &target;
            const bool isTopOut = source.highest > target.highest;
            const bool isBottomOut = source.lowest < target.lowest;
            // Signed smallint to unsigned tinyint loses both ends (32767 > 255 and -32768 < 0) and
            // needs the range class. Unsigned to signed integer loses only the top, and signed
            // tinyint to unsigned bigint only the bottom. The identical pair must be asked first,
            // since it loses neither end and would pass for the plain class.
            const char* expected = isSame                      ? "16IdentFixedLenCvt"
                                   : !isTopOut && !isBottomOut ? "11NumToNumCvt"
                                   : !isBottomOut              ? "14NumToNumMaxCvt"
                                   : !isTopOut                 ? "14NumToNumMinCvt"
                                                               : "16NumToNumRangeCvt";
            EXPECT_NE(std::string::npos, ClassOf(*converter).find(expected))
                << source.sqlType << source.isUnsigned << " " << target.sqlType << target.isUnsigned;
            ++counts[expected];
        }
    }
    // The four counts add up to 56, the 64 pairs less the 8 that pair a type with itself.
    EXPECT_EQ(18, counts["11NumToNumCvt"]);
    EXPECT_EQ(16, counts["14NumToNumMaxCvt"]);
    EXPECT_EQ(10, counts["14NumToNumMinCvt"]);
    EXPECT_EQ(12, counts["16NumToNumRangeCvt"]);
}

// The check reads SQL-to-SQL cells only for pairs with a C type, which the
// table never fills: its answers are those of the other two tables alone.
TEST(SqlToSqlTableCensusTest, TypeConversionCheckAnswersAsWithoutTheTable)
{
    SqlConverterFactory factory;
    SqlCDataTypeUtilities cUtilities;
    SqlDataTypeUtilities sqlUtilities;
    TypeConversionInfo info(&cUtilities, &sqlUtilities, &factory);
    // The two objects refer to each other: info is built on the factory, and only then can the
    // factory be given info.
    factory.AssociateTypeConversionInfo(info);
    static SqlToCBuilderTable s_sqlToC = {};
    static CToSqlBuilderTable s_cToSql = {};
    InitializeSqlToCConverterTable(s_sqlToC);
    InitializeCToSqlConverterTable(s_cToSql);
    int pairs = 0;
    for (int sqlCode = -28; sqlCode <= 113; ++sqlCode)
    {
        for (int cCode = -28; cCode <= 113; ++cCode)
        {
            const std::int16_t sql = static_cast<std::int16_t>(sqlCode);
            const std::int16_t c = static_cast<std::int16_t>(cCode);
            // SQL_C_DEFAULT is answered from the SQL type's default C type.
            if (!info.IsSupportedSQLType(sql) || !info.IsSupportedCType(c) || SQL_C_DEFAULT == c)
            {
                continue;
            }
            const TDWType sqlType = info.GetTDWTypeForSqlType(sql);
            const TDWType cType = info.GetTDWTypeForCType(c);
            // Pairs are compared only when the SQL code has an internal type and the C code maps
            // below the SQL types.
            if (TDW_SQL_NOTYPE == sqlType || cType >= TDW_SQL_CHAR)
            {
                continue;
            }
            ++pairs;
            // One filled cell in either table is enough for a yes. The first index is the source,
            // so the second check swaps the two types.
            EXPECT_EQ(nullptr != s_sqlToC[sqlType][cType] || nullptr != s_cToSql[sqlType][cType],
                      info.CanConvertSqlToC(sql, c))
                << sqlCode << " " << cCode;
            EXPECT_EQ(nullptr != s_sqlToC[cType][sqlType] || nullptr != s_cToSql[cType][sqlType],
                      info.CanConvertCToSql(c, sql))
                << cCode << " " << sqlCode;
        }
    }
    // Guards against filters that skip nearly every pair and let the loops pass without comparing
    // much.
    EXPECT_GT(pairs, 500);
}

}  // namespace
