// Every cell of the C-to-SQL table that a C type code reaches builds its converter and converts a plain value
// and NULL.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlValueSize.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <vector>

using namespace CToSqlTest;

namespace
{

// One cell of the conversion table, as a pair of internal type numbers. ListedCells collects the
// pairs, CTypeCode and SqlTypeCode turn them into the ODBC codes that a Binding takes, and
// PlainValue supplies the bytes to convert. The test then sends one value and one NULL through
// each cell that has a C code. The range checks and table lookups along this path depend on the
// numeric order of the TDWType values, so a reordered or extended enumeration has to be matched
// here.
struct Cell
{
    TDWType cType;
    TDWType sqlType;
};

// Returns the pairs in the order of the .def file and drops nothing, so the count at the end of
// the test follows that file.
std::vector<Cell> ListedCells()
{
    std::vector<Cell> cells;
// Turns each CTOSQL_CELL entry of the included list into one push_back. The family argument is not
// used, and the macro must be defined before the include.
#define CTOSQL_CELL(family, cType, sqlType) cells.push_back(Cell{cType, sqlType});
#include "Conversion/CToSql/CToSqlCells.def"
    return cells;
}

// The application type code of a row; 0 for the rows no code reaches.
std::int16_t CTypeCode(TDWType in_cType)
{
    // Each C type outside the intervals is named by itself; the intervals are looked up by
    // position in the default branch. A new C type without a case yields 0, which makes the test
    // skip its cells and miss the expected count.
    switch (in_cType)
    {
        case TDW_C_CHAR:
            return SQL_C_CHAR;
        case TDW_C_WCHAR:
            return SQL_C_WCHAR;
        case TDW_C_BINARY:
            return SQL_C_BINARY;
        case TDW_C_BIT:
            return SQL_C_BIT;
        case TDW_C_NUMERIC:
            return SQL_C_NUMERIC;
        case TDW_C_STINYINT:
            return SQL_C_STINYINT;
        case TDW_C_UTINYINT:
            return SQL_C_UTINYINT;
        case TDW_C_SBIGINT:
            return SQL_C_SBIGINT;
        case TDW_C_UBIGINT:
            return SQL_C_UBIGINT;
        case TDW_C_SSHORT:
            return SQL_C_SSHORT;
        case TDW_C_USHORT:
            return SQL_C_USHORT;
        case TDW_C_SLONG:
            return SQL_C_SLONG;
        case TDW_C_ULONG:
            return SQL_C_ULONG;
        case TDW_C_FLOAT:
            return SQL_C_FLOAT;
        case TDW_C_DOUBLE:
            return SQL_C_DOUBLE;
        case TDW_C_TYPE_DATE:
            return SQL_C_TYPE_DATE;
        case TDW_C_TYPE_TIME:
            return SQL_C_TYPE_TIME;
        case TDW_C_TYPE_TIMESTAMP:
            return SQL_C_TYPE_TIMESTAMP;
        case TDW_C_GUID:
            return SQL_C_GUID;
        default:
            if (in_cType >= TDW_C_INTERVAL_DAY && in_cType <= TDW_C_INTERVAL_YEAR_TO_MONTH)
            {
                // Thirteen codes in the order of the TDW_C_INTERVAL values, from DAY to
                // YEAR_TO_MONTH. The position is the distance from TDW_C_INTERVAL_DAY, so
                // TDW_C_INTERVAL_DAY itself takes entry 0, and the order of both lists must stay
                // the same.
                static const std::int16_t s_codes[] = {SQL_C_INTERVAL_DAY,
                                                       SQL_C_INTERVAL_DAY_TO_HOUR,
                                                       SQL_C_INTERVAL_DAY_TO_MINUTE,
                                                       SQL_C_INTERVAL_DAY_TO_SECOND,
                                                       SQL_C_INTERVAL_HOUR,
                                                       SQL_C_INTERVAL_HOUR_TO_MINUTE,
                                                       SQL_C_INTERVAL_HOUR_TO_SECOND,
                                                       SQL_C_INTERVAL_MINUTE,
                                                       SQL_C_INTERVAL_MINUTE_TO_SECOND,
                                                       SQL_C_INTERVAL_MONTH,
                                                       SQL_C_INTERVAL_SECOND,
                                                       SQL_C_INTERVAL_YEAR,
                                                       SQL_C_INTERVAL_YEAR_TO_MONTH};
                return s_codes[in_cType - TDW_C_INTERVAL_DAY];
            }
            // None of the codes returned above is 0, so the test can take it as "no code".
            return 0;
    }
}

// The SQL type code of a column and whether it is unsigned.
std::int16_t SqlTypeCode(TDWType in_sqlType, bool& out_isUnsigned)
{
    // Forty codes in the order of the TDW_SQL values, starting at TDW_SQL_CHAR. TINYINT, SMALLINT,
    // INTEGER and BIGINT each stand twice, because the signed and the unsigned internal type share
    // one ODBC code.
    static const std::int16_t s_codes[] = {SQL_CHAR,
                                           SQL_VARCHAR,
                                           SQL_LONGVARCHAR,
                                           SQL_WCHAR,
                                           SQL_WVARCHAR,
                                           SQL_WLONGVARCHAR,
                                           SQL_BIT,
                                           SQL_BINARY,
                                           SQL_VARBINARY,
                                           SQL_LONGVARBINARY,
                                           SQL_NUMERIC,
                                           SQL_DECIMAL,
                                           SQL_TINYINT,
                                           SQL_TINYINT,
                                           SQL_SMALLINT,
                                           SQL_SMALLINT,
                                           SQL_INTEGER,
                                           SQL_INTEGER,
                                           SQL_BIGINT,
                                           SQL_BIGINT,
                                           SQL_REAL,
                                           SQL_FLOAT,
                                           SQL_DOUBLE,
                                           SQL_TYPE_DATE,
                                           SQL_TYPE_TIME,
                                           SQL_TYPE_TIMESTAMP,
                                           SQL_INTERVAL_DAY,
                                           SQL_INTERVAL_DAY_TO_HOUR,
                                           SQL_INTERVAL_DAY_TO_MINUTE,
                                           SQL_INTERVAL_DAY_TO_SECOND,
                                           SQL_INTERVAL_HOUR,
                                           SQL_INTERVAL_HOUR_TO_MINUTE,
                                           SQL_INTERVAL_HOUR_TO_SECOND,
                                           SQL_INTERVAL_MINUTE,
                                           SQL_INTERVAL_MINUTE_TO_SECOND,
                                           SQL_INTERVAL_MONTH,
                                           SQL_INTERVAL_SECOND,
                                           SQL_INTERVAL_YEAR,
                                           SQL_INTERVAL_YEAR_TO_MONTH,
                                           SQL_GUID};
    // Restores the difference that the shared codes lose: signed and unsigned SMALLINT both give
    // SQL_SMALLINT, and only this flag tells the metadata factory which one is meant.
    out_isUnsigned = TDW_SQL_UTINYINT == in_sqlType || TDW_SQL_USMALLINT == in_sqlType ||
                     TDW_SQL_UINTEGER == in_sqlType || TDW_SQL_UBIGINT == in_sqlType;
    // There is no range check, so in_sqlType must lie between TDW_SQL_CHAR and the type of the
    // last entry.
    return s_codes[in_sqlType - TDW_SQL_CHAR];
}

// A plain value of the application type: one for numbers and intervals, a
// valid date and time, the text "1".
std::string PlainValue(TDWType in_cType)
{
    switch (in_cType)
    {
        case TDW_C_CHAR:
            return "1";
        case TDW_C_WCHAR:
            // Two bytes, the character and a zero, matching the little-endian layout used for the
            // integers below.
            return Encode("1", ENC_UTF16_LE);
        case TDW_C_BINARY:
            return std::string(1, '\1');
        case TDW_C_NUMERIC:
        {
            SQL_NUMERIC_STRUCT value;
            // Raw copies the whole structure, so the bytes not set below, the scale among them,
            // have to be zero.
            std::memset(&value, 0, sizeof(value));
            value.precision = 1;
            value.sign = 1;
            // The digits are stored with the lowest byte first, so this is the number 1; with sign
            // 1 it is positive.
            value.val[0] = 1;
            return Raw(value);
        }
        case TDW_C_FLOAT:
            return Raw(1.0f);
        // A whole number, so integer columns and those of scale 0 have no fraction to cut off.
        case TDW_C_DOUBLE:
            return Raw(1.0);
        case TDW_C_TYPE_DATE:
            return Raw(SQL_DATE_STRUCT{2024, 1, 2});
        case TDW_C_TYPE_TIME:
            return Raw(SQL_TIME_STRUCT{1, 2, 3});
        case TDW_C_TYPE_TIMESTAMP:
            // Midnight without a fraction, so a date column loses no time of day and the
            // conversion can be expected to give no diagnostic.
            return Raw(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 0, 0, 0, 0});
        case TDW_C_GUID:
            // Every byte is 1, which needs no knowledge of how the fields are laid out.
            return std::string(sizeof(SQLGUID), '\1');
        default:
            break;
    }
    if (in_cType >= TDW_C_INTERVAL_DAY && in_cType <= TDW_C_INTERVAL_YEAR_TO_MONTH)
    {
        // One in the leading field: a coarser column cannot hold it whole.
        SQL_INTERVAL_STRUCT value;
        std::memset(&value, 0, sizeof(value));
        value.intval.year_month.year = 1;
        value.intval.year_month.month = 1;
        value.intval.day_second.day = 1;
        value.intval.day_second.hour = 1;
        value.intval.day_second.minute = 1;
        value.intval.day_second.second = 1;
        const bool isYearLed = TDW_C_INTERVAL_YEAR == in_cType || TDW_C_INTERVAL_YEAR_TO_MONTH == in_cType;
        if (isYearLed)
        {
            value.intval.year_month.month = 0;
        }
        value.intval.day_second.hour =
            in_cType >= TDW_C_INTERVAL_HOUR && in_cType <= TDW_C_INTERVAL_HOUR_TO_SECOND;
        value.intval.day_second.minute =
            TDW_C_INTERVAL_MINUTE == in_cType || TDW_C_INTERVAL_MINUTE_TO_SECOND == in_cType;
        value.intval.day_second.second = TDW_C_INTERVAL_SECOND == in_cType;
        value.intval.day_second.day = in_cType <= TDW_C_INTERVAL_DAY_TO_SECOND;
        return Raw(value);
    }
    // The integers and BIT: a one in the type's width, little-endian.
    std::string value(8, '\0');
    // The first byte is the lowest one, so a reader of one, two, four or eight bytes finds the
    // value 1 in each case. The binding is still told that the data is eight bytes long.
    value[0] = '\1';
    return value;
}

// Each cell gets a Binding of its own, so no converter or value carries over from one cell to the
// next. The checks are non-fatal, and one run reports every failing cell.
TEST(CToSqlCellSweepTest, EveryReachableCellConvertsAPlainValueAndNull)
{
    int swept = 0;
    for (const Cell& cell : ListedCells())
    {
        const std::int16_t cType = CTypeCode(cell.cType);
        if (0 == cType)
        {
            continue;
        }
        // Names the cell by its internal type numbers in each failure message below.
        SCOPED_TRACE(std::to_string(cell.cType) + " to " + std::to_string(cell.sqlType));
        bool isUnsigned = false;
        const std::int16_t sqlType = SqlTypeCode(cell.sqlType, isUnsigned);
        // Relies on the interval types being contiguous, as the lookup in SqlTypeCode does.
        const bool isInterval =
            cell.sqlType >= TDW_SQL_INTERVAL_DAY && cell.sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
        // Wide enough for the plain value in each column. For an interval, 9 is the leading
        // precision and 6 the precision. Otherwise the length is 50 and the scale 0, with
        // precision 38 for NUMERIC and DECIMAL and 6 for the rest.
        const SqlShape shape =
            isInterval
                ? Shape(9, 6)
                : Shape(50, TDW_SQL_NUMERIC == cell.sqlType || TDW_SQL_DECIMAL == cell.sqlType ? 38 : 6, 0,
                        isUnsigned);
        Binding binding(cType, sqlType, shape);
        const std::string value = PlainValue(cell.cType);
        const AutoPtr<ConversionResult> result = binding.Convert(value);
        const std::string outcome = Outcome(result.Get());
        // A plain value converts everywhere but where text or bytes are not a value of the column.
        const bool mayRefuse =
            TDW_C_CHAR == cell.cType || TDW_C_WCHAR == cell.cType || TDW_C_BINARY == cell.cType;
        // Both sides are intervals. A number converted to an interval column does not come here
        // and must give no diagnostic.
        const bool isIntervalPair = isInterval && cell.cType >= TDW_C_INTERVAL_DAY;
        if (isIntervalPair)
        {
            // Only a value finer than the column can lose its rest.
            EXPECT_TRUE("" == outcome || "22015 invalid" == outcome) << outcome;
        }
        else if (!mayRefuse)
        {
            EXPECT_EQ("", outcome);
        }
        // A size of 0 means there is no fixed length to compare. The outcome has to be empty as
        // well, because after an error the target need not hold a useful value.
        const std::uint32_t valueSize = CToSqlValueSize(cell.sqlType);
        if ("" == outcome && 0 != valueSize)
        {
            EXPECT_EQ(valueSize, binding.Target().GetLength());
        }
        // Uses the same binding on purpose of the flag: the source still has the earlier bytes, so
        // this shows that NULL wins over them and that the target is marked null after holding a
        // value.
        EXPECT_TRUE(binding.ConvertNull().IsNull());
        EXPECT_TRUE(binding.Target().IsNull());
        ++swept;
    }
    // 789 cells less the 78 of the three rows no type code reaches.
    EXPECT_EQ(711, swept);
}

}  // namespace
