// Values of every type the local Divero service answers, fetched through a driver manager and the Divero
// library into the C types that matter.
#include "integration/Conversion/Divero/LocalDivero.h"
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace ConversionTest;
using InterfaceTest::Api;

namespace
{

// One value of a Divero column type, as the service prints it, and what
// reading it into each C type must give.
struct DiveroColumnCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters and digits; googletest rejects duplicates and names with spaces or punctuation.
    const char* m_name;
    // Column type handed to ScriptedValue, with precision and scale where the type has them. It
    // also decides what SQL_C_DEFAULT reads: the decimal case comes back as the characters
    // 3132332E3435, which is "123.45", while the integer -45 comes back as the four little-endian
    // bytes D3FFFFFF.
    const char* m_type;
    // A null pointer stands for SQL NULL and must give SQL_NULL_DATA with a successful read. An
    // empty string is a real value of length 0, which reads as text but gives 22018 as a number.
    // Varbinary values are written as hex pairs with spaces between them.
    const char* m_value;
    // Each row holds the C type, the buffer length, the return code, the SQLSTATE, the value as
    // text and the indicator. For 123.45 as SQL_C_CHAR, 7 bytes hold all six characters and the
    // terminator; 6 bytes give "123.4" with 01004 and an indicator still at the full 6; 3 bytes
    // cannot hold the whole digits, so the read fails with 22003. For wide text the length and
    // indicator count characters, so "123" fits in 4 but not in 3. A numeric is written as
    // precision, scale, sign and magnitude, where sign 0 is negative.
    std::vector<FetchExpectation> m_reads;
};

// googletest finds this through the argument's namespace and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct. It has to stay in the same
// namespace as the type.
std::ostream& operator<<(std::ostream& io_stream, const DiveroColumnCase& in_case)
{
    return io_stream << in_case.m_name;
}

// Largest finite double in the service's spelling, with a bare "E308". Text reads keep 15
// significant digits, which rounds it up to 1.79769313486232e+308, a number beyond the double
// range, so that text cannot be parsed back into a finite double. It is also far beyond a float,
// hence 22003 there.
const char DOUBLE_MAX_TEXT[] = "1.7976931348623157E308";

// clang-format off
const DiveroColumnCase CASES[] = {
    {"Decimal", "decimal(10,2)", "123.45", {
        {SQL_C_CHAR, 7, SQL_SUCCESS, "", "123.45", 6},
        {SQL_C_CHAR, 6, SQL_SUCCESS_WITH_INFO, "01004", "123.4", 6},
        {SQL_C_CHAR, 5, SQL_SUCCESS_WITH_INFO, "01004", "123", 6},
        {SQL_C_CHAR, 4, SQL_SUCCESS_WITH_INFO, "01004", "123", 6},
        {SQL_C_CHAR, 3, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_WCHAR, 7, SQL_SUCCESS, "", "123.45", 6},
        {SQL_C_SLONG, 4, SQL_SUCCESS_WITH_INFO, "01S07", "123", 4},
        {SQL_C_UTINYINT, 1, SQL_SUCCESS_WITH_INFO, "01S07", "123", 1},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "123.45", 8},
        {SQL_C_NUMERIC, 19, SQL_SUCCESS_WITH_INFO, "01S07", "38,0,1,123", 19},
        {SQL_C_BIT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_BINARY, 67, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_TYPE_DATE, 6, SQL_ERROR, "07006", "", NO_INDICATOR},
        {SQL_C_DEFAULT, 8, SQL_SUCCESS, "", "3132332E3435", 6},
    }},
    {"DecimalBelowOne", "decimal(10,1)", "0.5", {
        {SQL_C_CHAR, 10, SQL_SUCCESS, "", ".5", 2},
        {SQL_C_BIT, 1, SQL_SUCCESS_WITH_INFO, "01S07", "0", 1},
        {SQL_C_INTERVAL_DAY, 28, SQL_SUCCESS_WITH_INFO, "01S07", "INTERVAL 3 0 0 0:0:0.0", 28},
    }},
    {"DecimalAboveAByte", "decimal(10,0)", "300", {
        {SQL_C_UTINYINT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_SSHORT, 2, SQL_SUCCESS, "", "300", 2},
    }},
    {"Double", "double", "123.456", {
        {SQL_C_CHAR, 20, SQL_SUCCESS, "", "123.456", 7},
        {SQL_C_CHAR, 5, SQL_SUCCESS_WITH_INFO, "01S07", "123.", 7},
        {SQL_C_CHAR, 3, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_SLONG, 4, SQL_SUCCESS_WITH_INFO, "01S07", "123", 4},
        {SQL_C_FLOAT, 4, SQL_SUCCESS, "", "123.456001", 4},
        {SQL_C_NUMERIC, 19, SQL_SUCCESS_WITH_INFO, "01S07", "38,0,1,123", 19},
        {SQL_C_INTERVAL_SECOND, 28, SQL_ERROR, "22015", "", NO_INDICATOR},
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_ERROR, "07006", "", NO_INDICATOR},
    }},
    {"DoubleThird", "double", "0.3333333333333333", {
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "0.333333333333333", 17},
    }},
    {"DoubleNegativeHalves", "double", "-2.5", {
        {SQL_C_SLONG, 4, SQL_SUCCESS_WITH_INFO, "01S07", "-2", 4},
        {SQL_C_ULONG, 4, SQL_ERROR, "22003", "", NO_INDICATOR},
    }},
    {"DoubleHalf", "double", "0.5", {
        {SQL_C_WCHAR, 3, SQL_SUCCESS_WITH_INFO, "01S07", "0.", 2},
        {SQL_C_BIT, 1, SQL_SUCCESS_WITH_INFO, "01S07", "0", 1},
    }},
    {"DoubleLarge", "double", "1.0E15", {
        {SQL_C_CHAR, 20, SQL_SUCCESS, "", "1e+015", 6},
        {SQL_C_CHAR, 4, SQL_ERROR, "22003", "", NO_INDICATOR},
    }},
    {"DoubleLargest", "double", DOUBLE_MAX_TEXT, {
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "1.79769313486232e+308", 21},
        {SQL_C_FLOAT, 4, SQL_ERROR, "22003", "", NO_INDICATOR},
    }},
    // Each double is the one nearest the service's text, the float the one
    // nearest that double.
    {"DoubleTenToTheMinusFive", "double", "1.0E-5", {
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "1.0000000000000001e-05", 8},
        {SQL_C_FLOAT, 4, SQL_SUCCESS, "", "9.99999975e-06", 4},
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "0.00001", 7},
    }},
    {"DoubleManyDigits", "double", "-8117399.161206349", {
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "-8117399.1612063488", 8},
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "-8117399.16120635", 17},
    }},
    {"DoubleThreeTenths", "double", "0.3", {
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "0.29999999999999999", 8},
        {SQL_C_FLOAT, 4, SQL_SUCCESS, "", "0.300000012", 4},
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "0.3", 3},
    }},
    {"DoubleSevenTenths", "double", "0.7", {
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "0.69999999999999996", 8},
    }},
    {"DoubleHalfwayLooking", "double", "2.675", {
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "2.6749999999999998", 8},
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "2.675", 5},
    }},
    {"DoubleNotANumber", "double", "NaN", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_BIT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
    }},
    {"Real", "float", "0.25", {
        {SQL_C_CHAR, 20, SQL_SUCCESS, "", "0.25", 4},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "0.25", 8},
        {SQL_C_SBIGINT, 8, SQL_SUCCESS_WITH_INFO, "01S07", "0", 8},
    }},
    // A timestamp finer than the column's declared milliseconds keeps every digit as text.
    {"TimestampMicroseconds", "timestamp", "2024-01-31 12:34:56.789123", {
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "2024-01-31 12:34:56.789123", 26},
        {SQL_C_CHAR, 24, SQL_SUCCESS_WITH_INFO, "01004", "2024-01-31 12:34:56.789", 26},
        {SQL_C_WCHAR, 30, SQL_SUCCESS, "", "2024-01-31 12:34:56.789123", 26},
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_SUCCESS, "", "2024-01-31 12:34:56.789123000", 16},
    }},
    {"TimestampNanoseconds", "timestamp", "2024-01-31 12:34:56.789123456", {
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "2024-01-31 12:34:56.789123456", 29},
    }},
    {"BigintBeyondALong", "bigint", "2147483648", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_SBIGINT, 8, SQL_SUCCESS, "", "2147483648", 8},
        {SQL_C_ULONG, 4, SQL_SUCCESS, "", "2147483648", 4},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "2147483648", 8},
    }},
    {"BigintMinimum", "bigint", "-9223372036854775808", {
        {SQL_C_CHAR, 21, SQL_SUCCESS, "", "-9223372036854775808", 20},
        {SQL_C_CHAR, 20, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_UBIGINT, 8, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_NUMERIC, 19, SQL_SUCCESS, "", "38,0,0,9223372036854775808", 19},
    }},
    {"BigintIntoWideText", "bigint", "123", {
        {SQL_C_WCHAR, 4, SQL_SUCCESS, "", "123", 3},
        {SQL_C_WCHAR, 3, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_BINARY, 8, SQL_SUCCESS, "", "7B00000000000000", 8},
    }},
    {"Integer", "integer", "-45", {
        {SQL_C_INTERVAL_HOUR, 28, SQL_SUCCESS, "", "INTERVAL 4 1 0 45:0:0.0", 28},
        {SQL_C_STINYINT, 1, SQL_SUCCESS, "", "-45", 1},
        {SQL_C_USHORT, 2, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_BIT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_INTERVAL_MINUTE_TO_SECOND, 28, SQL_ERROR, "07006", "", NO_INDICATOR},
        {SQL_C_DEFAULT, 4, SQL_SUCCESS, "", "D3FFFFFF", 4},
    }},
    {"IntegerTooWideForAnHour", "integer", "123", {
        {SQL_C_INTERVAL_HOUR, 28, SQL_ERROR, "22015", "", NO_INDICATOR},
        {SQL_C_INTERVAL_DAY_TO_SECOND, 28, SQL_ERROR, "22015", "", NO_INDICATOR},
    }},
    {"Smallint", "smallint", "-300", {
        {SQL_C_SSHORT, 2, SQL_SUCCESS, "", "-300", 2},
        {SQL_C_STINYINT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_CHAR, 10, SQL_SUCCESS, "", "-300", 4},
    }},
    {"Tinyint", "tinyint", "-7", {
        {SQL_C_STINYINT, 1, SQL_SUCCESS, "", "-7", 1},
        {SQL_C_UTINYINT, 1, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "-7", 8},
        {SQL_C_DEFAULT, 1, SQL_SUCCESS, "", "F9", 1},
    }},
    {"Boolean", "boolean", "true", {
        {SQL_C_BIT, 1, SQL_SUCCESS, "", "1", 1},
        {SQL_C_CHAR, 2, SQL_SUCCESS, "", "1", 1},
        {SQL_C_WCHAR, 2, SQL_SUCCESS, "", "1", 1},
        {SQL_C_SLONG, 4, SQL_SUCCESS, "", "1", 4},
        {SQL_C_NUMERIC, 19, SQL_SUCCESS, "", "1,0,1,1", 19},
        {SQL_C_BINARY, 1, SQL_SUCCESS, "", "01", 1},
        {SQL_C_TYPE_DATE, 6, SQL_ERROR, "07006", "", NO_INDICATOR},
    }},
    {"Date", "date", "2021-03-07", {
        {SQL_C_CHAR, 11, SQL_SUCCESS, "", "2021-03-07", 10},
        {SQL_C_CHAR, 10, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_WCHAR, 11, SQL_SUCCESS, "", "2021-03-07", 10},
        {SQL_C_TYPE_DATE, 6, SQL_SUCCESS, "", "2021-03-07", 6},
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_SUCCESS, "", "2021-03-07 00:00:00.000000000", 16},
        {SQL_C_BINARY, 6, SQL_SUCCESS, "", "E50703000700", 6},
        {SQL_C_TYPE_TIME, 6, SQL_ERROR, "07006", "", NO_INDICATOR},
        {SQL_C_SLONG, 4, SQL_ERROR, "07006", "", NO_INDICATOR},
    }},
    {"Timestamp", "timestamp", "2021-03-07 13:05:09.123", {
        {SQL_C_CHAR, 30, SQL_SUCCESS, "", "2021-03-07 13:05:09.123", 23},
        {SQL_C_CHAR, 22, SQL_SUCCESS_WITH_INFO, "01004", "2021-03-07 13:05:09.1", 23},
        {SQL_C_CHAR, 21, SQL_SUCCESS_WITH_INFO, "01004", "2021-03-07 13:05:09.", 23},
        {SQL_C_CHAR, 20, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_WCHAR, 30, SQL_SUCCESS, "", "2021-03-07 13:05:09.123", 23},
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_SUCCESS, "", "2021-03-07 13:05:09.123000000", 16},
        {SQL_C_DEFAULT, 16, SQL_SUCCESS, "", "E507030007000D0005000900C0D45407", 16},
        {SQL_C_TYPE_DATE, 6, SQL_SUCCESS_WITH_INFO, "01S07", "2021-03-07", 6},
        {SQL_C_TYPE_TIME, 6, SQL_SUCCESS_WITH_INFO, "01S07", "13:05:09", 6},
        {SQL_C_DOUBLE, 8, SQL_ERROR, "07006", "", NO_INDICATOR},
    }},
    {"Varbinary", "varbinary", "01 ab ff", {
        {SQL_C_BINARY, 3, SQL_SUCCESS, "", "01ABFF", 3},
        {SQL_C_BINARY, 2, SQL_SUCCESS_WITH_INFO, "01004", "01AB", 3},
        {SQL_C_CHAR, 7, SQL_SUCCESS, "", "01ABFF", 6},
        {SQL_C_CHAR, 6, SQL_SUCCESS_WITH_INFO, "01004", "01AB", 6},
        {SQL_C_WCHAR, 7, SQL_SUCCESS, "", "01ABFF", 6},
        {SQL_C_SLONG, 4, SQL_ERROR, "07006", "", NO_INDICATOR},
    }},
    {"Char", "char(3)", "abc", {
        {SQL_C_CHAR, 4, SQL_SUCCESS, "", "abc", 3},
        {SQL_C_CHAR, 3, SQL_SUCCESS_WITH_INFO, "01004", "ab", 3},
        {SQL_C_WCHAR, 4, SQL_SUCCESS, "", "abc", 3},
        {SQL_C_BINARY, 3, SQL_SUCCESS, "", "616263", 3},
    }},
    {"VarcharAccented", "varchar", "\xC3\xA9t\xC3\xA9", {
        {SQL_C_WCHAR, 2, SQL_SUCCESS_WITH_INFO, "01004", "\xC3\xA9", 3},
        {SQL_C_WCHAR, 4, SQL_SUCCESS, "", "\xC3\xA9t\xC3\xA9", 3},
        {SQL_C_CHAR, 6, SQL_SUCCESS, "", "\xC3\xA9t\xC3\xA9", 5},
    }},
    {"VarcharPaddedNumber", "varchar", "  42  ", {
        {SQL_C_SLONG, 4, SQL_SUCCESS, "", "42", 4},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "42", 8},
        {SQL_C_NUMERIC, 19, SQL_SUCCESS, "", "38,0,1,42", 19},
    }},
    {"VarcharSplitNumber", "varchar", "4 2", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharTabbedNumber", "varchar", "\t42", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharEmpty", "varchar", "", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22018", "", NO_INDICATOR},
        {SQL_C_CHAR, 4, SQL_SUCCESS, "", "", 0},
        {SQL_C_TYPE_TIME, 6, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharFraction", "varchar", "127.9", {
        {SQL_C_STINYINT, 1, SQL_SUCCESS_WITH_INFO, "01S07", "127", 1},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "127.90000000000001", 8},
    }},
    {"VarcharInfinity", "varchar", "inf", {
        {SQL_C_SBIGINT, 8, SQL_ERROR, "22003", "", NO_INDICATOR},
        {SQL_C_DOUBLE, 8, SQL_SUCCESS, "", "inf", 8},
    }},
    {"VarcharCutInfinity", "varchar", "in", {
        {SQL_C_SBIGINT, 8, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharHalf", "varchar", "0.5", {
        {SQL_C_BIT, 1, SQL_SUCCESS_WITH_INFO, "01S07", "0", 1},
    }},
    {"VarcharBeyondLatin", "varchar", "4\xC4\x80", {
        {SQL_C_SLONG, 4, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharDateEscape", "varchar", "{d '2020-01-01'}", {
        {SQL_C_TYPE_DATE, 6, SQL_SUCCESS, "", "2020-01-01", 6},
    }},
    {"VarcharTimestampEscape", "varchar", "{ts '2020-01-01 10:00:00'}", {
        {SQL_C_TYPE_DATE, 6, SQL_SUCCESS_WITH_INFO, "01S07", "2020-01-01", 6},
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_SUCCESS, "", "2020-01-01 10:00:00.000000000", 16},
    }},
    {"VarcharLongFraction", "varchar", "2020-01-01 10:00:00.1234567", {
        {SQL_C_TYPE_TIMESTAMP, 16, SQL_SUCCESS_WITH_INFO, "01S07", "2020-01-01 10:00:00.123456000", 16},
    }},
    {"VarcharGuid", "varchar", "12345678-9abc-def0-0123-456789abcdef", {
        {SQL_C_GUID, 16, SQL_SUCCESS, "", "12345678-9ABC-DEF0-0123-456789ABCDEF", 16},
    }},
    {"VarcharGuidEscape", "varchar", "{GUID '12345678-9abc-def0-0123-456789abcdef'}", {
        {SQL_C_GUID, 16, SQL_ERROR, "22003", "", NO_INDICATOR},
    }},
    {"VarcharIntervalOuterMinus", "varchar", "INTERVAL -'5' DAY", {
        {SQL_C_INTERVAL_DAY, 28, SQL_SUCCESS, "", "INTERVAL 3 1 5 0:0:0.0", 28},
    }},
    {"VarcharIntervalInnerMinus", "varchar", "INTERVAL '-5' DAY", {
        {SQL_C_INTERVAL_DAY, 28, SQL_SUCCESS, "", "INTERVAL 3 1 5 0:0:0.0", 28},
    }},
    {"VarcharDaysBeyondPrecision", "varchar", "100", {
        {SQL_C_INTERVAL_DAY, 28, SQL_ERROR, "22015", "", NO_INDICATOR},
    }},
    {"VarcharDayAndHours", "varchar", "1 12", {
        {SQL_C_INTERVAL_DAY, 28, SQL_SUCCESS_WITH_INFO, "01S07", "INTERVAL 3 0 1 0:0:0.0", 28},
    }},
    {"VarcharYearAndMonths", "varchar", "1-6", {
        {SQL_C_INTERVAL_MONTH, 28, SQL_SUCCESS, "", "INTERVAL 2 0 0-18", 28},
    }},
    {"VarcharTwelveMonths", "varchar", "1-12", {
        {SQL_C_INTERVAL_MONTH, 28, SQL_ERROR, "22018", "", NO_INDICATOR},
    }},
    {"VarcharSeconds", "varchar", "12.1234567", {
        {SQL_C_INTERVAL_SECOND, 28, SQL_SUCCESS_WITH_INFO, "01S07", "INTERVAL 6 0 0 0:0:12.123456", 28},
    }},
    {"VarcharTooManySecondDigits", "varchar", "12.1234567890", {
        {SQL_C_INTERVAL_SECOND, 28, SQL_ERROR, "22015", "", NO_INDICATOR},
    }},
    {"VarcharLetters", "varchar", "abc", {
        {SQL_C_INTERVAL_SECOND, 28, SQL_ERROR, "22018", "", NO_INDICATOR},
        {SQL_C_CHAR, 3, SQL_SUCCESS_WITH_INFO, "01004", "ab", 3},
    }},
    {"Null", "integer", nullptr, {
        {SQL_C_SLONG, 4, SQL_SUCCESS, "", "NULL", SQL_NULL_DATA},
        {SQL_C_CHAR, 4, SQL_SUCCESS, "", "NULL", SQL_NULL_DATA},
    }},
};
// clang-format on

// One statement on the Divero library per column type; each read runs the
// query anew, through SQLGetData and through SQLBindCol.
class DiveroFetchConversionTest : public ::testing::TestWithParam<DiveroColumnCase>
{
};

// Both modes are held to the same expectation, so a value, state or indicator that differs between
// them fails. The decimal case with its 14 reads therefore executes its query 28 times. A failed
// ASSERT in this body ends the whole case and leaves its later reads unrun.
TEST_P(DiveroFetchConversionTest, EachCTypeGetsTheValueOrItsState)
{
    const DiveroColumnCase& c = GetParam();
    // Built once per case, as the value stays the same for all reads and just the way of reading
    // it changes. A null m_value is passed on as it is.
    const ScriptedValue value(c.m_type, c.m_value);
    // Shared by all reads of the case, which is why each round has to end with Reset.
    Statement statement(DiveroConnectionString());
    for (const FetchExpectation& read : c.m_reads)
    {
        for (ReadMode mode : {ReadMode::GET_DATA, ReadMode::BIND_COL})
        {
            // The trace stays active until the end of this round, so it also labels failures
            // raised inside ExpectFirstCell. Type and length are both needed, since one case often
            // reads the same C type with several buffer lengths.
            SCOPED_TRACE(std::string("C type ") + std::to_string(read.m_cType) + ", " +
                         std::to_string(read.m_length) + " bytes, " + NameOf(mode));
            // Without a result set there is nothing to read, so this stops the case instead of
            // letting each later check fail as well. SQL_SUCCEEDED also accepts
            // SQL_SUCCESS_WITH_INFO, so a mere warning from the execution does not count as
            // failure.
            ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(value.Query())))
                << FirstDiagnostic(statement.Handle()).m_message;
            // The row is not fetched yet at this point. A bound column must be bound before
            // SQLFetch and SQLGetData must come after it, so the place of the fetch depends on the
            // mode and is left to this call.
            statement.ExpectFirstCell(read, mode);
            // Needed before the next ExecDirect: ODBC refuses to execute on a statement whose
            // cursor is still open, and a binding left from one round would be written again by
            // the next fetch.
            statement.Reset();
        }
    }
}

// A column bound as wide text is written in the driver manager's SQLWCHAR
// width even when the application descriptor's encoding field names another.
TEST(DiveroWideBindingTest, BytesBoundAsWideTextTakeTheManagersEncodingWhateverTheDescriptorSays)
{
    // Three bytes, which read as text become six hex digits, two for each byte.
    const ScriptedValue value("varbinary", "01 ab ff");
    Statement statement(DiveroConnectionString());
    ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(value.Query())))
        << FirstDiagnostic(statement.Handle()).m_message;
    // The buffer length of 64 leaves ample room for six characters and a terminator, so truncation
    // plays no part in the result. The last argument is the encoding put on the application
    // descriptor, which must have no effect.
    const CellRead read = statement.BindAndFetch(1, SQL_C_WCHAR, 64, OtherWideEncoding());
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << read.m_diagnostic.m_message;
    // Here the indicator counts bytes, unlike the wide rows of the table: six characters make 12
    // bytes when SQLWCHAR is two bytes wide and 24 when it is four. A library that followed the
    // descriptor's encoding to another width would give a different number.
    EXPECT_EQ(static_cast<SQLLEN>(6 * InterfaceTest::WideWidth()), read.m_indicator);
    // Checks the characters themselves, since a correct length alone would not show that they were
    // written in the right width.
    EXPECT_EQ("01ABFF", read.m_text);
}

// A timestamp read as text in parts: a cut part fills its buffer, the
// indicator says what is left, and the next call returns the rest.
TEST(DiveroTimestampTextTest, ACutTimestampGivesItsRestToTheNextCall)
{
    // The parts are what successive SQLGetData calls must return and together they spell the whole
    // value. With 24 bytes the first call gives 23 characters, up to "56.789", and the second
    // gives the remaining digits. With 21 bytes the first part ends right after the decimal point.
    const struct
    {
        const char* m_value;
        // Size in bytes passed to each call, including the terminator, so a full part has one
        // character less than this.
        SQLLEN m_buffer;
        // A single entry together with a buffer under 20 bytes marks a value that must be refused;
        // its text is then not compared with anything.
        std::vector<std::string> m_parts;
    } cases[] = {
        {"2024-01-31 12:34:56.789123", 24, {"2024-01-31 12:34:56.789", "123"}},
        {"2024-01-31 12:34:56.789123456", 21, {"2024-01-31 12:34:56.", "789123456"}},
        {"2024-01-31 12:34:56.789123456", 24, {"2024-01-31 12:34:56.789", "123456"}},
        {"2024-01-31 12:34:56.789123456", 9, {"2024-01-31 12:34:56.789123456"}},
    };
    Statement statement(DiveroConnectionString());
    for (const auto& c : cases)
    {
        const ScriptedValue value("timestamp", c.m_value);
        SCOPED_TRACE(std::string(c.m_value) + " in " + std::to_string(c.m_buffer));
        ASSERT_TRUE(SQL_SUCCEEDED(statement.ExecDirect(value.Query())))
            << FirstDiagnostic(statement.Handle()).m_message;
        // SQLGetData needs a current row, so the fetch comes first, and it happens once: fetching
        // again between parts would leave this row and lose the position within the value.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
        // Characters not yet returned, starting at the full length of 26 or 29. The values are
        // plain ASCII, so characters and bytes are the same count.
        SQLLEN left = static_cast<SQLLEN>(std::strlen(c.m_value));
        // Date and time take 19 characters, 20 bytes with the terminator. The 9-byte case is the
        // one that comes here; the others go on to the loop over parts.
        if (c.m_parts.size() == 1 && c.m_buffer < 20)
        {
            // Not even the date and time fit: no part is written.
            char buffer[64] = {};
            SQLLEN indicator = 0;
            // An error is expected here rather than a truncation warning, because cutting before
            // the fraction would lose part of the date or time instead of just precision.
            EXPECT_EQ(SQL_ERROR, Calls().SQLGetData(statement.Handle(), 1, SQL_C_CHAR, buffer, c.m_buffer, &indicator));
            EXPECT_EQ("22003", FirstDiagnostic(statement.Handle()).m_state);
            // The continue below skips the Reset at the end of the loop body, so this path has to
            // do its own before the next case executes.
            statement.Reset();
            continue;
        }
        for (std::size_t part = 0; part < c.m_parts.size(); ++part)
        {
            char buffer[64];
            // The filler makes a missing terminator visible: the text would run on into the x
            // characters and differ from the expected part, which a zeroed buffer would hide.
            std::memset(buffer, 'x', sizeof(buffer));
            SQLLEN indicator = 0;
            // Repeating the call for the same column without a fetch in between makes it continue
            // where the previous call stopped.
            const SQLRETURN result =
                Calls().SQLGetData(statement.Handle(), 1, SQL_C_CHAR, buffer, c.m_buffer, &indicator);
            // Only the call that delivers the end of the value returns plain SQL_SUCCESS; each
            // earlier one must warn with 01004 that more remains.
            const bool isLast = part + 1 == c.m_parts.size();
            EXPECT_EQ(isLast ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO, result) << "part " << part;
            if (!isLast)
            {
                EXPECT_EQ("01004", FirstDiagnostic(statement.Handle()).m_state);
            }
            // The indicator gives what was left before this call, not what the call wrote, so it
            // is compared before the subtraction below. For 29 characters in 21 bytes it is 29 at
            // the first call and 29 - 20 = 9 at the second.
            EXPECT_EQ(left, indicator) << "part " << part;
            EXPECT_EQ(c.m_parts[part], std::string(buffer)) << "part " << part;
            // Subtracts the expected part's length rather than the received one, so a wrong part
            // does not shift the expectation for the next call.
            left -= static_cast<SQLLEN>(c.m_parts[part].size());
        }
        char buffer[64] = {};
        SQLLEN indicator = 0;
        // Once the value has been returned completely, a further call must report SQL_NO_DATA
        // instead of starting over or giving an empty success.
        EXPECT_EQ(SQL_NO_DATA, Calls().SQLGetData(statement.Handle(), 1, SQL_C_CHAR, buffer, c.m_buffer, &indicator));
        statement.Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, DiveroFetchConversionTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DiveroColumnCase>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
