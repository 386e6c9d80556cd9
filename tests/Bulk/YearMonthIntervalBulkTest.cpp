// Bulk conversion from YEAR, MONTH and YEAR TO MONTH interval columns into year-month interval, integer and
// NUMERIC arrays.
#include "IntervalBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>

using namespace BulkTest;

namespace
{

// Table rows feed raw interval records through bulk conversion and compare the target bytes, the
// reported length and the diagnostic with the row's expectations. Year and YearToMonth build the
// source bytes, and CheckAll from the shared fixture runs the rows. The three tests differ in
// target: interval structures, plain integers and NUMERIC. Between them they fix how months carry
// into years, which way a cut is reported and what an out-of-range integer target is left holding.
class YearMonthIntervalBulkTest : public IntervalBulkFixture
{
};

// Serves MONTH columns as well, because a single-field record holds just a number and a sign; the
// column type in the row decides the unit.
std::string Year(std::uint32_t in_value, bool in_negative = false)
{
    return RecordBytes(TDWSingleFieldInterval{in_value, in_negative});
}

std::string YearToMonth(std::uint32_t in_year, std::uint32_t in_month, bool in_negative = false)
{
    return RecordBytes(TDWYearMonthInterval{in_year, in_month, in_negative});
}

}  // namespace

TEST_F(YearMonthIntervalBulkTest, IntervalTargetsReexpressTheValue)
{
    // Values are re-expressed at 12 months to the year: 5-3 becomes 5 * 12 + 3 = 63 months, and 27
    // months become 2-3. Dropping leftover months cuts toward zero, so 5-3 as years reports 01S07
    // down and -5-3 reports it up. 24 months divide evenly and report no cut.
    CheckAll({
        {"5-3 as year to month", Interval(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_YEAR_TO_MONTH),
         YearToMonth(5, 3), YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 5, 3), 28, ""},
        {"5-3 as years", Interval(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_YEAR), YearToMonth(5, 3),
         YearMonthStruct(SQL_IS_YEAR, false, 5, 0), 28, "01S07 down"},
        {"-5-3 as years", Interval(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_YEAR), YearToMonth(5, 3, true),
         YearMonthStruct(SQL_IS_YEAR, true, 5, 0), 28, "01S07 up"},
        {"5-3 as months", Interval(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_MONTH), YearToMonth(5, 3),
         YearMonthStruct(SQL_IS_MONTH, false, 0, 63), 28, ""},
        {"5 years as year to month", Interval(SQL_INTERVAL_YEAR, SQL_C_INTERVAL_YEAR_TO_MONTH), Year(5),
         YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 5, 0), 28, ""},
        {"-5 years as months", Interval(SQL_INTERVAL_YEAR, SQL_C_INTERVAL_MONTH), Year(5, true),
         YearMonthStruct(SQL_IS_MONTH, true, 0, 60), 28, ""},
        {"years beyond the leading precision", Interval(SQL_INTERVAL_YEAR, SQL_C_INTERVAL_YEAR, 28, 2),
         Year(12345), YearMonthStruct(SQL_IS_YEAR, false, 12345, 0), 28, ""},
        {"27 months as year to month", Interval(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_YEAR_TO_MONTH), Year(27),
         YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 2, 3), 28, ""},
        {"27 months as years", Interval(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_YEAR), Year(27),
         YearMonthStruct(SQL_IS_YEAR, false, 2, 0), 28, "01S07 down"},
        {"24 months as years", Interval(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_YEAR), Year(24),
         YearMonthStruct(SQL_IS_YEAR, false, 2, 0), 28, ""},
        {"zero months", Interval(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_MONTH), Year(0),
         YearMonthStruct(SQL_IS_MONTH, false, 0, 0), 28, ""},
    });
}

TEST_F(YearMonthIntervalBulkTest, IntegerTargetsTakeTheSignedValue)
{
    // An overflow still leaves the low bytes in the target next to the 22003: 300 becomes 300 -
    // 256 = 44, and 65536 becomes 0. The sign flag counts even for a zero, so negative zero is too
    // small for an unsigned target.
    CheckAll({
        {"-5 years as SSHORT", Interval(SQL_INTERVAL_YEAR, SQL_C_SSHORT), Year(5, true),
         IntegerBytes<std::int16_t>(-5), 2, ""},
        {"7 years as SBIGINT", Interval(SQL_INTERVAL_YEAR, SQL_C_SBIGINT), Year(7),
         IntegerBytes<std::int64_t>(7), 8, ""},
        {"300 months as STINYINT", Interval(SQL_INTERVAL_MONTH, SQL_C_STINYINT), Year(300),
         IntegerBytes<std::int8_t>(44), 1, "22003 large"},
        {"-5 months as ULONG", Interval(SQL_INTERVAL_MONTH, SQL_C_ULONG), Year(5, true),
         IntegerBytes<std::uint32_t>(0xFFFFFFFBu), 4, "22003 small"},
        {"negative zero years as UTINYINT", Interval(SQL_INTERVAL_YEAR, SQL_C_UTINYINT), Year(0, true),
         IntegerBytes<std::uint8_t>(0), 1, "22003 small"},
        {"65535 months as USHORT", Interval(SQL_INTERVAL_MONTH, SQL_C_USHORT), Year(65535),
         IntegerBytes<std::uint16_t>(65535), 2, ""},
        {"65536 months as USHORT", Interval(SQL_INTERVAL_MONTH, SQL_C_USHORT), Year(65536),
         IntegerBytes<std::uint16_t>(0), 2, "22003 large"},
    });
}

// The leading field with its sign; precision is the column's leading precision.
TEST_F(YearMonthIntervalBulkTest, NumericTakesTheLeadingField)
{
    // NUMERIC(3,1) leaves two digits before the point, so 100 is too large. In the expected
    // structures sign 1 is positive and 0 is negative.
    CheckAll({
        {"5 years", Numeric(SQL_INTERVAL_YEAR, 5, 0), Year(5), NumericStruct(2, 0, 1, 5), 19, ""},
        {"-27 months", Numeric(SQL_INTERVAL_MONTH, 5, 0), Year(27, true), NumericStruct(2, 0, 0, 27), 19, ""},
        {"100 years into NUMERIC(3,1)", Numeric(SQL_INTERVAL_YEAR, 3, 1), Year(100), "", 19, "22003 large"},
    });
}
