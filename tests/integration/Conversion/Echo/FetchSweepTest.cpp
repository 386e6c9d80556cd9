// Every SQL type the test library answers, read into every C type through a driver manager: text, wide text
// and bytes always arrive, the rest converts or fails with a conversion state, SQLGetData and SQLBindCol
// alike.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

using namespace ConversionTest;
using InterfaceTest::Api;

namespace
{

struct SqlValue
{
    // Used unchanged as the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* m_name;
    SQLSMALLINT m_sqlType;
    SQLULEN m_columnSize;
    SQLSMALLINT m_digits;
    // Must be a valid literal of the SQL type, since a failing echo would spoil each read of the
    // sweep. Where the type allows it the value is "12", which also fits the small C integers.
    const char* m_text;
};

std::ostream& operator<<(std::ostream& io_stream, const SqlValue& in_value)
{
    return io_stream << in_value.m_name;
}

// clang-format off
const SqlValue VALUES[] = {
    {"Char", SQL_CHAR, 5, 0, "12"},
    {"Varchar", SQL_VARCHAR, 10, 0, "12"},
    {"LongVarchar", SQL_LONGVARCHAR, 100, 0, "12"},
    {"WChar", SQL_WCHAR, 5, 0, "12"},
    {"WVarchar", SQL_WVARCHAR, 10, 0, "12"},
    {"WLongVarchar", SQL_WLONGVARCHAR, 100, 0, "12"},
    {"Bit", SQL_BIT, 0, 0, "1"},
    {"Tinyint", SQL_TINYINT, 0, 0, "12"},
    {"Smallint", SQL_SMALLINT, 0, 0, "12"},
    {"Integer", SQL_INTEGER, 0, 0, "12"},
    {"Bigint", SQL_BIGINT, 0, 0, "12"},
    {"Real", SQL_REAL, 0, 0, "12"},
    {"Float", SQL_FLOAT, 0, 0, "12"},
    {"Double", SQL_DOUBLE, 0, 0, "12"},
    {"Decimal", SQL_DECIMAL, 10, 2, "12"},
    {"Numeric", SQL_NUMERIC, 10, 2, "12"},
    {"Binary", SQL_BINARY, 2, 0, "0102"},
    {"Varbinary", SQL_VARBINARY, 2, 0, "0102"},
    {"LongVarbinary", SQL_LONGVARBINARY, 100, 0, "0102"},
    {"Date", SQL_TYPE_DATE, 0, 0, "2024-02-29"},
    {"Time", SQL_TYPE_TIME, 0, 0, "10:20:30"},
    {"Timestamp", SQL_TYPE_TIMESTAMP, 0, 3, "2024-02-29 10:20:30.5"},
    {"Guid", SQL_GUID, 0, 0, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
    {"IntervalYear", SQL_INTERVAL_YEAR, 2, 0, "12"},
    {"IntervalMonth", SQL_INTERVAL_MONTH, 2, 0, "12"},
    {"IntervalYearToMonth", SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, "1-02"},
    {"IntervalDay", SQL_INTERVAL_DAY, 2, 0, "12"},
    {"IntervalHour", SQL_INTERVAL_HOUR, 2, 0, "12"},
    {"IntervalMinute", SQL_INTERVAL_MINUTE, 2, 0, "12"},
    {"IntervalSecond", SQL_INTERVAL_SECOND, 2, 6, "12.5"},
    {"IntervalDayToHour", SQL_INTERVAL_DAY_TO_HOUR, 2, 0, "1 02"},
    {"IntervalDayToMinute", SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, "1 02:03"},
    {"IntervalDayToSecond", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "1 02:03:04.5"},
    {"IntervalHourToMinute", SQL_INTERVAL_HOUR_TO_MINUTE, 2, 0, "01:02"},
    {"IntervalHourToSecond", SQL_INTERVAL_HOUR_TO_SECOND, 2, 6, "01:02:03.5"},
    {"IntervalMinuteToSecond", SQL_INTERVAL_MINUTE_TO_SECOND, 2, 6, "01:02.5"},
};

// SQL_C_DEFAULT leaves the choice of the C type to the driver, according to the column's SQL type.
// A type added here is read from each value in VALUES, in both modes.
const SQLSMALLINT C_TYPES[] = {
    SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_DEFAULT, SQL_C_BIT, SQL_C_STINYINT, SQL_C_UTINYINT,
    SQL_C_TINYINT, SQL_C_SSHORT, SQL_C_USHORT, SQL_C_SHORT, SQL_C_SLONG, SQL_C_ULONG, SQL_C_LONG,
    SQL_C_SBIGINT, SQL_C_UBIGINT, SQL_C_FLOAT, SQL_C_DOUBLE, SQL_C_NUMERIC, SQL_C_TYPE_DATE,
    SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, SQL_C_GUID, SQL_C_INTERVAL_YEAR, SQL_C_INTERVAL_MONTH,
    SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_DAY, SQL_C_INTERVAL_HOUR, SQL_C_INTERVAL_MINUTE,
    SQL_C_INTERVAL_SECOND, SQL_C_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_MINUTE,
    SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_HOUR_TO_SECOND,
    SQL_C_INTERVAL_MINUTE_TO_SECOND,
};
// clang-format on

// The states a conversion may end with; anything else (HY000, a crash) is a fault.
const std::set<std::string> CONVERSION_STATES = {"",      "01004", "01S07", "07006",
                                                 "22003", "22008", "22015", "22018"};

// Room for any value as wide text of 4-byte units.
const SQLLEN BUFFER = 256;

class FetchSweepTest : public ::testing::TestWithParam<SqlValue>
{
protected:
    // Executes the query again for each read, so both modes start from a fresh result with its row
    // not yet fetched. The diagnostic inside the returned CellRead belongs to that read alone.
    CellRead Read(SQLSMALLINT in_cType, ReadMode in_mode)
    {
        const SqlValue& value = GetParam();
        std::string text = value.m_text;
        // One statement serves all reads of a test, so what the previous read left open or bound
        // has to go before the next execution.
        m_statement.Reset();
        // EXPECT and not ASSERT, because the fatal assertions of GoogleTest return without a value
        // and do not compile in a function that returns a CellRead.
        EXPECT_EQ(SQL_SUCCESS, m_statement.Echo(SQL_C_CHAR, value.m_sqlType, value.m_columnSize,
                                                value.m_digits, &text[0], SQL_NTS))
            << FirstDiagnostic(m_statement.Handle()).m_message;
        // A column must be bound before the row is fetched, whereas SQLGetData needs the row
        // first; hence the two orders.
        if (ReadMode::BIND_COL == in_mode)
        {
            return m_statement.BindAndFetch(1, in_cType, BUFFER);
        }
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(m_statement.Handle()));
        return m_statement.GetData(1, in_cType, BUFFER);
    }

    Statement m_statement;
};

TEST_P(FetchSweepTest, EveryCTypeConvertsOrFailsWithAConversionState)
{
    for (SQLSMALLINT cType : C_TYPES)
    {
        // The loop runs many types inside one test, so the numeric code in the trace tells which
        // of them failed.
        SCOPED_TRACE("C type " + std::to_string(cType));
        const CellRead got = Read(cType, ReadMode::GET_DATA);
        const CellRead bound = Read(cType, ReadMode::BIND_COL);
        EXPECT_EQ(1u, CONVERSION_STATES.count(got.m_diagnostic.m_state)) << got.m_diagnostic.m_message;
        // Result and state must agree in both directions: success goes with no state or one of
        // class 01, failure with any other class. "01S07" requires a success, "22003" and "07006"
        // an error. The test for an empty state comes first, so the two characters are read only
        // when they exist.
        EXPECT_EQ(SQL_SUCCEEDED(got.m_result),
                  got.m_diagnostic.m_state.empty() ||
                      ('0' == got.m_diagnostic.m_state[0] && '1' == got.m_diagnostic.m_state[1]))
            << got.m_diagnostic.m_state;
        // The binding must give the same result, state and text as SQLGetData. Only the first read
        // is checked against the allowed states, and these equalities carry that check over to the
        // second.
        EXPECT_EQ(got.m_result, bound.m_result);
        EXPECT_EQ(got.m_diagnostic.m_state, bound.m_diagnostic.m_state);
        EXPECT_EQ(got.m_text, bound.m_text);
        // These four take any SQL type, and the buffer is large enough for each value, so even a
        // truncation warning counts as a failure here.
        if ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType) ||
            (SQL_C_DEFAULT == cType))
        {
            EXPECT_EQ(SQL_SUCCESS, got.m_result) << got.m_diagnostic.m_message;
        }
    }
}

TEST_P(FetchSweepTest, TextAndWideTextSayTheSame)
{
    const CellRead narrow = Read(SQL_C_CHAR, ReadMode::GET_DATA);
    const CellRead wide = Read(SQL_C_WCHAR, ReadMode::GET_DATA);
    // Two empty texts would be equal as well, so the comparison proves something only once the
    // narrow one holds characters.
    EXPECT_FALSE(narrow.m_text.empty());
    EXPECT_EQ(narrow.m_text, wide.m_text);
}

// Each SQL type becomes a test of its own, so a type that fails does not hide the others.
INSTANTIATE_TEST_SUITE_P(Types, FetchSweepTest, ::testing::ValuesIn(VALUES),
                         [](const ::testing::TestParamInfo<SqlValue>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
