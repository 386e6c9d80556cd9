// Every C type bound as every SQL type through a driver manager: the binding and the execution succeed or
// fail with a conversion state, and a number arrives as the same number.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

using namespace ConversionTest;
using InterfaceTest::Api;

namespace
{

// A C value worth 1 in its type (or, for the date-time types, a valid
// value), and whether it is a number.
struct CValue
{
    const char* m_name;
    SQLSMALLINT m_cType;
    // The value as it lies in memory, except for SQL_C_WCHAR: there it is plain text that the test
    // turns into the manager's wide encoding.
    std::string m_bytes;
    // Marks a value that has to read back as 1 from a numeric column.
    bool m_isNumber;
};

std::ostream& operator<<(std::ostream& io_stream, const CValue& in_value)
{
    return io_stream << in_value.m_name;
}

// An interval of 1 in its leading field.
std::string One(SQLINTERVAL in_type)
{
    // Year to month leads with the year, so it gets one year and no months.
    if ((SQL_IS_YEAR == in_type) || (SQL_IS_YEAR_TO_MONTH == in_type))
    {
        return YearMonthStruct(in_type, false, 1, 0);
    }
    if (SQL_IS_MONTH == in_type)
    {
        return YearMonthStruct(in_type, false, 0, 1);
    }
    // The range check relies on the codes from SQL_IS_DAY_TO_HOUR to SQL_IS_DAY_TO_SECOND
    // following one another.
    const bool isDay =
        (SQL_IS_DAY == in_type) || ((in_type >= SQL_IS_DAY_TO_HOUR) && (in_type <= SQL_IS_DAY_TO_SECOND));
    const bool isHour =
        (SQL_IS_HOUR == in_type) || (SQL_IS_HOUR_TO_MINUTE == in_type) || (SQL_IS_HOUR_TO_SECOND == in_type);
    const bool isMinute = (SQL_IS_MINUTE == in_type) || (SQL_IS_MINUTE_TO_SECOND == in_type);
    // The flags convert to 1 or 0. SQL_IS_HOUR_TO_MINUTE, for example, sets isHour alone and gives
    // one hour with zero days, minutes and seconds.
    return DaySecondStruct(in_type, false, isDay, isHour, isMinute, SQL_IS_SECOND == in_type, 0);
}

// clang-format off
const CValue C_VALUES[] = {
    // Text and bytes that every character and binary type keeps whole.
    {"Char", SQL_C_CHAR, "01", true},
    {"WChar", SQL_C_WCHAR, "01", true},
    {"Binary", SQL_C_BINARY, "AB", false},
    {"Bit", SQL_C_BIT, StructBytes(std::uint8_t(1)), true},
    {"STinyint", SQL_C_STINYINT, StructBytes(std::int8_t(1)), true},
    {"UTinyint", SQL_C_UTINYINT, StructBytes(std::uint8_t(1)), true},
    {"SShort", SQL_C_SSHORT, StructBytes(std::int16_t(1)), true},
    {"UShort", SQL_C_USHORT, StructBytes(std::uint16_t(1)), true},
    {"SLong", SQL_C_SLONG, StructBytes(std::int32_t(1)), true},
    {"ULong", SQL_C_ULONG, StructBytes(std::uint32_t(1)), true},
    {"SBigint", SQL_C_SBIGINT, StructBytes(std::int64_t(1)), true},
    {"UBigint", SQL_C_UBIGINT, StructBytes(std::uint64_t(1)), true},
    {"Float", SQL_C_FLOAT, StructBytes(1.0f), true},
    {"Double", SQL_C_DOUBLE, StructBytes(1.0), true},
    {"Numeric", SQL_C_NUMERIC, NumericStruct(1, 0, 1, 1), true},
    {"Date", SQL_C_TYPE_DATE, StructBytes(SQL_DATE_STRUCT{2024, 2, 29}), false},
    {"Time", SQL_C_TYPE_TIME, StructBytes(SQL_TIME_STRUCT{10, 20, 30}), false},
    {"Timestamp", SQL_C_TYPE_TIMESTAMP, StructBytes(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 0, 0, 0, 0}), false},
    {"Guid", SQL_C_GUID, StructBytes(SAMPLE_GUID), false},
    {"IntervalYear", SQL_C_INTERVAL_YEAR, One(SQL_IS_YEAR), true},
    {"IntervalMonth", SQL_C_INTERVAL_MONTH, One(SQL_IS_MONTH), true},
    {"IntervalYearToMonth", SQL_C_INTERVAL_YEAR_TO_MONTH, One(SQL_IS_YEAR_TO_MONTH), false},
    {"IntervalDay", SQL_C_INTERVAL_DAY, One(SQL_IS_DAY), true},
    {"IntervalHour", SQL_C_INTERVAL_HOUR, One(SQL_IS_HOUR), true},
    {"IntervalMinute", SQL_C_INTERVAL_MINUTE, One(SQL_IS_MINUTE), true},
    {"IntervalSecond", SQL_C_INTERVAL_SECOND, One(SQL_IS_SECOND), true},
    {"IntervalDayToHour", SQL_C_INTERVAL_DAY_TO_HOUR, One(SQL_IS_DAY_TO_HOUR), false},
    {"IntervalDayToMinute", SQL_C_INTERVAL_DAY_TO_MINUTE, One(SQL_IS_DAY_TO_MINUTE), false},
    {"IntervalDayToSecond", SQL_C_INTERVAL_DAY_TO_SECOND, One(SQL_IS_DAY_TO_SECOND), false},
    {"IntervalHourToMinute", SQL_C_INTERVAL_HOUR_TO_MINUTE, One(SQL_IS_HOUR_TO_MINUTE), false},
    {"IntervalHourToSecond", SQL_C_INTERVAL_HOUR_TO_SECOND, One(SQL_IS_HOUR_TO_SECOND), false},
    {"IntervalMinuteToSecond", SQL_C_INTERVAL_MINUTE_TO_SECOND, One(SQL_IS_MINUTE_TO_SECOND), false},
};

// One SQL type to bind as, with the size and digits that SQLBindParameter gets. Text and bytes
// have a size of 40, decimals 10 digits, intervals a leading field of 2 digits and, where they end
// in seconds, 6 digits of fraction. The other types pass 0.
struct SqlTarget
{
    SQLSMALLINT m_sqlType;
    SQLULEN m_columnSize;
    SQLSMALLINT m_digits;
    // False for the interval types, although intervals of a single field count as numbers among
    // the C values: the check for 1 is made on numeric columns.
    bool m_isNumber;
};

const SqlTarget SQL_TARGETS[] = {
    {SQL_CHAR, 40, 0, false}, {SQL_VARCHAR, 40, 0, false}, {SQL_LONGVARCHAR, 40, 0, false},
    {SQL_WCHAR, 40, 0, false}, {SQL_WVARCHAR, 40, 0, false}, {SQL_WLONGVARCHAR, 40, 0, false},
    {SQL_BIT, 0, 0, true}, {SQL_TINYINT, 0, 0, true}, {SQL_SMALLINT, 0, 0, true}, {SQL_INTEGER, 0, 0, true},
    {SQL_BIGINT, 0, 0, true}, {SQL_REAL, 0, 0, true}, {SQL_FLOAT, 0, 0, true}, {SQL_DOUBLE, 0, 0, true},
    {SQL_DECIMAL, 10, 0, true}, {SQL_NUMERIC, 10, 0, true},
    {SQL_BINARY, 40, 0, false}, {SQL_VARBINARY, 40, 0, false}, {SQL_LONGVARBINARY, 40, 0, false},
    {SQL_TYPE_DATE, 0, 0, false}, {SQL_TYPE_TIME, 0, 0, false}, {SQL_TYPE_TIMESTAMP, 0, 0, false},
    {SQL_GUID, 0, 0, false},
    {SQL_INTERVAL_YEAR, 2, 0, false}, {SQL_INTERVAL_MONTH, 2, 0, false}, {SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, false},
    {SQL_INTERVAL_DAY, 2, 0, false}, {SQL_INTERVAL_HOUR, 2, 0, false}, {SQL_INTERVAL_MINUTE, 2, 0, false},
    {SQL_INTERVAL_SECOND, 2, 6, false}, {SQL_INTERVAL_DAY_TO_HOUR, 2, 0, false},
    {SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, false}, {SQL_INTERVAL_DAY_TO_SECOND, 2, 6, false},
    {SQL_INTERVAL_HOUR_TO_MINUTE, 2, 0, false}, {SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, false},
    {SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, false},
};
// clang-format on

// The states a binding or a conversion may end with; anything else is a fault.
const std::set<std::string> CONVERSION_STATES = {"",      "01004", "01S07", "07006", "22001",
                                                 "22003", "22007", "22008", "22015", "22018"};

// One test runs per C value and takes its single statement through all the SQL types, so nothing
// may carry over from one type to the next.
class ParameterSweepTest : public ::testing::TestWithParam<CValue>
{
protected:
    Statement m_statement;
};

TEST_P(ParameterSweepTest, EverySqlTypeTakesTheValueOrFailsWithAConversionState)
{
    const CValue& value = GetParam();
    for (const SqlTarget& target : SQL_TARGETS)
    {
        // The SQL types share one test, so this trace is what names the type in a failure.
        SCOPED_TRACE("SQL type " + std::to_string(target.m_sqlType));
        // Also drops the binding to the previous round's buffer and length, which no longer exist.
        m_statement.Reset();
        std::string bytes = (SQL_C_WCHAR == value.m_cType) ? WideBytes(value.m_bytes) : value.m_bytes;
        // Taken before the padding is added, so the zero bytes lie beyond the stated length; four
        // of them make a terminator even for four-byte units. "01" in two-byte units gives a
        // length of 4 and a buffer of 8.
        SQLLEN length = static_cast<SQLLEN>(bytes.size());
        bytes.resize(bytes.size() + 4, '\0');
        // The buffer and the length are read at execution, and again in the second execution
        // below, so both have to live to the end of the loop body.
        const SQLRETURN bound = Calls().SQLBindParameter(m_statement.Handle(), 1, SQL_PARAM_INPUT,
                                                         value.m_cType, target.m_sqlType, target.m_columnSize,
                                                         target.m_digits, &bytes[0], length, &length);
        // A refused binding counts as the outcome, and nothing is executed.
        const SQLRETURN result = SQL_SUCCEEDED(bound) ? m_statement.ExecDirect("ECHO ?") : bound;
        // Read before a further call on the statement replaces the records. After a plain success
        // the state is empty, which is why the set of allowed states contains the empty string.
        const Diagnostic diagnostic = FirstDiagnostic(m_statement.Handle());
        EXPECT_EQ(1u, CONVERSION_STATES.count(diagnostic.m_state)) << diagnostic.m_message;
        const bool isTextTarget = (SQL_CHAR == target.m_sqlType) || (SQL_VARCHAR == target.m_sqlType) ||
                                  (SQL_LONGVARCHAR == target.m_sqlType) || (SQL_WCHAR == target.m_sqlType) ||
                                  (SQL_WVARCHAR == target.m_sqlType) ||
                                  (SQL_WLONGVARCHAR == target.m_sqlType);
        if (isTextTarget)
        {
            // Stricter than for the other targets: a warning fails here too.
            EXPECT_EQ(SQL_SUCCESS, result) << "every C type becomes text: " << diagnostic.m_message;
        }
        if (!SQL_SUCCEEDED(result))
        {
            // For a pair that was refused, the check of its state above is all there is to test.
            continue;
        }
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_statement.Handle()))
            << FirstDiagnostic(m_statement.Handle()).m_message;
        const CellRead text = m_statement.GetData(1, SQL_C_CHAR, 200);
        EXPECT_EQ(SQL_SUCCESS, text.m_result) << text.m_diagnostic.m_message;
        EXPECT_FALSE(text.m_text.empty());
        // Column 1 has been read to its end as text, and a further SQLGetData would answer
        // SQL_NO_DATA, so reading it as an integer takes a new execution.
        if (value.m_isNumber && target.m_isNumber)
        {
            // SQL_CLOSE discards the result but keeps the parameter bound, so the same value is
            // sent again.
            Calls().SQLFreeStmt(m_statement.Handle(), SQL_CLOSE);
            ASSERT_TRUE(SQL_SUCCEEDED(m_statement.ExecDirect("ECHO ?")));
            ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_statement.Handle()));
            // A day interval of 1 that was accepted as SQL_INTEGER, for example, has to come back
            // as the integer 1.
            EXPECT_EQ("1", m_statement.GetData(1, SQL_C_SLONG, 4).m_text) << "a 1 stays 1";
        }
    }
}

// The names in C_VALUES become part of the test names, so they must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(CTypes, ParameterSweepTest, ::testing::ValuesIn(C_VALUES),
                         [](const ::testing::TestParamInfo<CValue>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
