// Fetched values of the types the Divero service never answers (TIME, GUID, intervals, wide text) into C
// types, through a driver manager and the test library.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <ostream>
#include <tuple>
#include <vector>

using namespace ConversionTest;
using InterfaceTest::Api;
using InterfaceTest::ManagerName;
using InterfaceTest::WideWidth;

namespace
{

// A value of a SQL type, made by binding its text as SQL_C_CHAR to a
// parameter of that type which the ECHO query answers back, and what
// reading it into a C type must give.
struct EchoFetchCase
{
    // First half of the generated test name; NameOf of the read mode is appended to it. GoogleTest
    // accepts only letters, digits and underscores there and refuses duplicates, so a new case
    // needs a name of its own without spaces or hyphens.
    const char* m_name;
    SQLSMALLINT m_sqlType;
    // Serves two purposes: it is the column size given to SQLBindParameter and, for an interval
    // type, also the leading precision written into the parameter descriptor. The case with "1530"
    // minutes therefore has 4 here and the one with "50000" days has 5.
    SQLULEN m_columnSize;
    // The fraction digits of the bound type. With 3, "13:05:09.123" keeps its fraction and needs
    // 12 characters plus a terminator; with 6, "-3 04:05:06" comes back as "-3 04:05:06.000000".
    SQLSMALLINT m_digits;
    // Zero-terminated, because it is bound with SQL_NTS as its length. Characters beyond ASCII are
    // written as UTF-8 bytes.
    const char* m_text;
    // Sizes and indicators of SQL_C_WCHAR cases count characters, not bytes: "13:05:09" has room 9
    // (eight and a terminator) and indicator 8, whatever the width of SQLWCHAR. A null text is
    // allowed only for the bytes of GUID_TEXT, because the test body puts that one hex string in
    // its place.
    FetchExpectation m_expected;
};

// GoogleTest uses this to print the parameter of a failing test; without it the structure would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& io_stream, const EchoFetchCase& in_case)
{
    return io_stream << in_case.m_name;
}

// 36 characters, so 37 bytes are the least that hold it with its terminator, and 36 already fail.
// The test body holds the same value as hex bytes, so both must be changed together.
const char GUID_TEXT[] = "12345678-9ABC-DEF0-0123-456789ABCDEF";

// clang-format off
const EchoFetchCase CASES[] = {
    // TIME with three fraction digits.
    {"TimeIntoThirteenBytes", SQL_TYPE_TIME, 0, 3, "13:05:09.123", {SQL_C_CHAR, 13, SQL_SUCCESS, "", "13:05:09.123", 12}},
    {"TimeIntoTwelveBytes", SQL_TYPE_TIME, 0, 3, "13:05:09.123", {SQL_C_CHAR, 12, SQL_SUCCESS_WITH_INFO, "01004", "13:05:09.12", 12}},
    {"TimeIntoTenBytes", SQL_TYPE_TIME, 0, 3, "13:05:09.123", {SQL_C_CHAR, 10, SQL_SUCCESS_WITH_INFO, "01004", "13:05:09.", 12}},
    {"TimeIntoNineBytes", SQL_TYPE_TIME, 0, 3, "13:05:09.123", {SQL_C_CHAR, 9, SQL_ERROR, "22003", "", NO_INDICATOR}},
    {"TimeIntoWideText", SQL_TYPE_TIME, 0, 0, "13:05:09", {SQL_C_WCHAR, 9, SQL_SUCCESS, "", "13:05:09", 8}},
    {"TimeIntoTimeStructure", SQL_TYPE_TIME, 0, 0, "13:05:09", {SQL_C_TYPE_TIME, 6, SQL_SUCCESS, "", "13:05:09", 6}},
    {"TimeWithFractionIntoTimeStructure", SQL_TYPE_TIME, 0, 3, "13:05:09.5", {SQL_C_TYPE_TIME, 6, SQL_SUCCESS_WITH_INFO, "01S07", "13:05:09", 6}},
    {"TimeIntoDate", SQL_TYPE_TIME, 0, 0, "13:05:09", {SQL_C_TYPE_DATE, 6, SQL_ERROR, "07006", "", NO_INDICATOR}},
    // Bytes: the fields of the value record, without padding.
    {"TimeIntoBinary", SQL_TYPE_TIME, 0, 0, "13:05:09", {SQL_C_BINARY, 12, SQL_SUCCESS, "", "0D000500090000000000", 10}},
    {"TimeIntoTooFewBytes", SQL_TYPE_TIME, 0, 0, "13:05:09", {SQL_C_BINARY, 9, SQL_ERROR, "22003", "", NO_INDICATOR}},
    // GUID.
    {"GuidIntoThirtySevenBytes", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_CHAR, 37, SQL_SUCCESS, "", GUID_TEXT, 36}},
    {"GuidIntoThirtySixBytes", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_CHAR, 36, SQL_ERROR, "22003", "", NO_INDICATOR}},
    {"GuidIntoWideText", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_WCHAR, 37, SQL_SUCCESS, "", GUID_TEXT, 36}},
    {"GuidIntoGuidStructure", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_GUID, 16, SQL_SUCCESS, "", GUID_TEXT, 16}},
    {"GuidIntoTwentyBytes", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_BINARY, 20, SQL_SUCCESS, "", nullptr, 20}},
    {"GuidIntoNineteenBytes", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_BINARY, 19, SQL_ERROR, "22003", "", NO_INDICATOR}},
    {"GuidIntoInteger", SQL_GUID, 0, 0, GUID_TEXT, {SQL_C_SLONG, 4, SQL_ERROR, "07006", "", NO_INDICATOR}},
    // Day-time intervals.
    {"DayToSecondIntoTwentyBytes", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06", {SQL_C_CHAR, 20, SQL_SUCCESS, "", "-3 04:05:06.000000", 18}},
    {"DayToSecondIntoTenBytes", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06", {SQL_C_CHAR, 10, SQL_SUCCESS_WITH_INFO, "01S07", "-3 04:05:", 9}},
    {"DayToSecondIntoThreeBytes", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06", {SQL_C_CHAR, 3, SQL_ERROR, "22003", "", NO_INDICATOR}},
    {"DayToSecondIntoWideText", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06", {SQL_C_WCHAR, 20, SQL_SUCCESS, "", "-3 04:05:06.000000", 18}},
    {"DayToSecondIntoItsStructure", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06.5", {SQL_C_INTERVAL_DAY_TO_SECOND, 28, SQL_SUCCESS, "", "INTERVAL 10 1 3 4:5:6.500000", 28}},
    {"DaysIntoHours", SQL_INTERVAL_DAY, 2, 0, "3", {SQL_C_INTERVAL_HOUR, 28, SQL_SUCCESS, "", "INTERVAL 4 0 0 72:0:0.0", 28}},
    {"MinutesIntoDayToHour", SQL_INTERVAL_MINUTE, 4, 0, "1530", {SQL_C_INTERVAL_DAY_TO_HOUR, 28, SQL_SUCCESS_WITH_INFO, "01S07", "INTERVAL 8 0 1 1:0:0.0", 28}},
    {"ManyDaysIntoSeconds", SQL_INTERVAL_DAY, 5, 0, "50000", {SQL_C_INTERVAL_SECOND, 28, SQL_ERROR, "22015", "", NO_INDICATOR}},
    {"SecondsAboveTheDefaultLeadingPrecision", SQL_INTERVAL_SECOND, 3, 0, "150", {SQL_C_DEFAULT, 28, SQL_ERROR, "22015", "", NO_INDICATOR}},
    {"DaysIntoAnInteger", SQL_INTERVAL_DAY, 2, 0, "-12", {SQL_C_SLONG, 4, SQL_SUCCESS, "", "-12", 4}},
    {"DaysIntoAnUnsignedByte", SQL_INTERVAL_DAY, 2, 0, "-12", {SQL_C_UTINYINT, 1, SQL_ERROR, "22003", "", NO_INDICATOR}},
    {"HoursIntoADate", SQL_INTERVAL_HOUR, 2, 0, "5", {SQL_C_TYPE_DATE, 6, SQL_ERROR, "07006", "", NO_INDICATOR}},
    // An interval's bytes: its record, the padding after its sign flag as zeros.
    {"DaysIntoBinary", SQL_INTERVAL_DAY, 2, 0, "-12", {SQL_C_BINARY, 8, SQL_SUCCESS, "", "0C00000001000000", 8}},
    {"DayToSecondIntoBinary", SQL_INTERVAL_DAY_TO_SECOND, 2, 6, "-3 04:05:06", {SQL_C_BINARY, 24, SQL_SUCCESS, "", "030000000400000005000000060000000000000001000000", 24}},
    // Year-month intervals.
    {"MonthsIntoText", SQL_INTERVAL_MONTH, 2, 0, "18", {SQL_C_CHAR, 10, SQL_SUCCESS, "", "18", 2}},
    {"MonthsIntoWideText", SQL_INTERVAL_MONTH, 2, 0, "18", {SQL_C_WCHAR, 10, SQL_SUCCESS, "", "18", 2}},
    {"MonthsIntoYearToMonth", SQL_INTERVAL_MONTH, 2, 0, "18", {SQL_C_INTERVAL_YEAR_TO_MONTH, 28, SQL_SUCCESS, "", "INTERVAL 7 0 1-6", 28}},
    {"YearToMonthIntoText", SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, "-1-06", {SQL_C_CHAR, 10, SQL_SUCCESS, "", "-1-06", 5}},
    {"YearToMonthIntoDayTime", SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, "1-06", {SQL_C_INTERVAL_DAY, 28, SQL_ERROR, "07006", "", NO_INDICATOR}},
    // Wide text.
    {"WideTextIntoText", SQL_WVARCHAR, 10, 0, "h\xC3\xA9llo", {SQL_C_CHAR, 10, SQL_SUCCESS, "", "h\xC3\xA9llo", 6}},
    {"WideTextCutIntoText", SQL_WVARCHAR, 10, 0, "abc", {SQL_C_CHAR, 3, SQL_SUCCESS_WITH_INFO, "01004", "ab", 3}},
    {"WideTextIntoWideText", SQL_WVARCHAR, 10, 0, "\xE2\x82\xAC" "5", {SQL_C_WCHAR, 3, SQL_SUCCESS, "", "\xE2\x82\xAC" "5", 2}},
    {"WideTextCutIntoWideText", SQL_WVARCHAR, 10, 0, "abcdef", {SQL_C_WCHAR, 4, SQL_SUCCESS_WITH_INFO, "01004", "abc", 6}},
    {"WideTextIntoInteger", SQL_WVARCHAR, 10, 0, " 42 ", {SQL_C_SLONG, 4, SQL_SUCCESS, "", "42", 4}},
    {"WideTextBeyondLatinIntoInteger", SQL_WVARCHAR, 10, 0, "4\xC4\x80", {SQL_C_SLONG, 4, SQL_ERROR, "22018", "", NO_INDICATOR}},
};
// clang-format on

class EchoFetchConversionTest : public ::testing::TestWithParam<std::tuple<EchoFetchCase, ReadMode>>
{
protected:
    // GoogleTest builds a new fixture for each test, so no binding or descriptor setting passes
    // from one case to the next.
    Statement m_statement;
};

// Sends the text through a parameter of the case's SQL type, then compares the echoed column with
// the expectation. For example, "1530" bound as INTERVAL MINUTE and read as DAY TO HOUR is 1 day,
// 1 hour and 30 minutes; the 30 minutes have no field there, hence 01S07 with day 1 and hour 1.
TEST_P(EchoFetchConversionTest, TheValueReachesTheCTypeOrFailsWithItsState)
{
    const EchoFetchCase& c = std::get<0>(GetParam());
    // A copy, because SQLBindParameter takes a non-const pointer. The driver reads a bound buffer
    // at execution, so this string must stay alive and unmoved until ExecDirect has returned.
    std::string text = c.m_text;
    // Passed by address and read at execution like the text itself, so it must not go out of scope
    // earlier. SQL_NTS makes the terminator decide the length.
    SQLLEN length = SQL_NTS;
    // The buffer length of 0 does no harm: for a single input value the length comes from the
    // indicator variable.
    ASSERT_EQ(SQL_SUCCESS,
              Calls().SQLBindParameter(m_statement.Handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, c.m_sqlType,
                                       c.m_columnSize, c.m_digits, &text[0], 0, &length));
    // The concise interval codes of ODBC run without a gap from SQL_INTERVAL_YEAR to
    // SQL_INTERVAL_MINUTE_TO_SECOND, so two comparisons cover all thirteen types.
    if ((c.m_sqlType >= SQL_INTERVAL_YEAR) && (c.m_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
    {
        // The column size of an interval is its length in characters; its
        // leading precision is a descriptor field of its own.
        SQLHDESC ipd = SQL_NULL_HDESC;
        // The descriptor belongs to the statement and is not freed here. It is changed after the
        // binding, because giving a record an interval type sets its leading precision to the
        // default of 2, which would overwrite a value set before.
        ASSERT_EQ(SQL_SUCCESS,
                  Calls().SQLGetStmtAttr(m_statement.Handle(), SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
        // Integer fields travel in the pointer argument itself, so the number is cast and no
        // address is passed. Record 1 is the only parameter of the query.
        ASSERT_EQ(SQL_SUCCESS, Calls().SQLSetDescField(ipd, 1, SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                                       reinterpret_cast<SQLPOINTER>(c.m_columnSize), 0));
    }
    // Must follow the descriptor change, since the parameter is converted with the precision in
    // force at execution. The message after << is fetched only when the assertion fails.
    ASSERT_EQ(SQL_SUCCESS, m_statement.ExecDirect("ECHO ?"))
        << FirstDiagnostic(m_statement.Handle()).m_message;
    // The case is const and shared by both read modes, so the replacement text goes into a copy.
    FetchExpectation expected = c.m_expected;
    // The first three fields of a GUID have their low byte first: 12345678 becomes 78563412, 9ABC
    // becomes BC9A, DEF0 becomes F0DE, while the last eight bytes keep their order. With the flag
    // and three zeros that makes 40 hex digits, or 20 bytes, which is why room for 19 is refused.
    if (nullptr == expected.m_text)
    {
        // A GUID's bytes: its fields, its validity flag, zeros for the record's padding.
        expected.m_text = "78563412BC9AF0DE0123456789ABCDEF01000000";
    }
    // The same expectation holds for both read modes, so a difference between SQLGetData and
    // SQLBindCol shows as a failure of one of the pair.
    m_statement.ExpectFirstCell(expected, std::get<1>(GetParam()));
}

// Combine crosses each case with both read modes, so one line in CASES yields two tests. The name
// joins case and mode because the case name alone would occur twice.
INSTANTIATE_TEST_SUITE_P(
    Cells, EchoFetchConversionTest,
    ::testing::Combine(::testing::ValuesIn(CASES), ::testing::Values(ReadMode::GET_DATA, ReadMode::BIND_COL)),
    [](const ::testing::TestParamInfo<std::tuple<EchoFetchCase, ReadMode>>& in_info)
    { return std::string(std::get<0>(in_info.param).m_name) + NameOf(std::get<1>(in_info.param)); });

// A TIME read as a timestamp takes today's date.
TEST(EchoFetchTimeTest, ATimeReadAsATimestampTakesTodaysDate)
{
    Statement statement;
    char text[] = "13:05:09";
    ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_CHAR, SQL_TYPE_TIME, 0, 0, text, SQL_NTS));
    // SQLGetData needs a current row, so the fetch comes first.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
    const std::time_t now = std::time(nullptr);
    const CellRead read = statement.GetData(1, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
    std::tm today = {};
    // The expected date is that of the local time zone, not UTC; near midnight the two differ.
    localtime_r(&now, &today);
    // Ten characters of date and the terminator fit with room to spare.
    char date[16];
    std::strftime(date, sizeof(date), "%Y-%m-%d", &today);
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << read.m_diagnostic.m_message;
    // The timestamp's fraction field counts billionths of a second, hence nine digits; they are
    // zero because the TIME had no fraction.
    EXPECT_EQ(std::string(date) + " 13:05:09.000000000", read.m_text);
}

TEST(EchoFetchBindingTest, ABigintBoundAsALongFailsTheFetchWhenItDoesNotFit)
{
    Statement statement;
    // One more than 2147483647, the largest value of a 32-bit SQLINTEGER, so it is the smallest
    // positive value that must be refused.
    SQLBIGINT value = 2147483648LL;
    ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &value, sizeof(value)));
    // A bound column is converted while the row is fetched, so the range error is the result of
    // the fetch and not of the binding.
    const CellRead read = statement.BindAndFetch(1, SQL_C_SLONG, sizeof(SQLINTEGER));
    EXPECT_EQ(SQL_ERROR, read.m_result);
    EXPECT_EQ("22003", read.m_diagnostic.m_state);
}

// A plain integer may be read only into intervals of a single field. MINUTE TO SECOND has two, so
// the pair of types is refused whatever the value; 5 would fit either field.
TEST(EchoFetchBindingTest, AnIntegerIsNotBoundAsAnInterval)
{
    Statement statement;
    SQLINTEGER value = 5;
    ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, sizeof(value)));
    const CellRead read =
        statement.BindAndFetch(1, SQL_C_INTERVAL_MINUTE_TO_SECOND, sizeof(SQL_INTERVAL_STRUCT));
    EXPECT_EQ(SQL_ERROR, read.m_result);
    EXPECT_EQ("07006", read.m_diagnostic.m_state);
    // Only a part of the message is compared, because driver managers and drivers put their own
    // bracketed prefixes before the text.
    EXPECT_NE(std::string::npos, read.m_diagnostic.m_message.find("conversion is not supported"))
        << read.m_diagnostic.m_message;
}

// A column bound as wide text is written in the driver manager's SQLWCHAR
// width even when the application descriptor's encoding field names another.
TEST(EchoFetchBindingTest, AnIntervalBoundAsWideTextTakesTheManagersEncodingWhateverTheDescriptorSays)
{
    Statement statement;
    char text[] = "18";
    ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_CHAR, SQL_INTERVAL_MONTH, 2, 0, text, SQL_NTS));
    // 64 bytes hold "18" and its terminator in 2-byte and in 4-byte units, so a wrong width would
    // show in the indicator or the text and not as a truncation.
    const CellRead read = statement.BindAndFetch(1, SQL_C_WCHAR, 64, OtherWideEncoding());
    EXPECT_EQ(SQL_SUCCESS, read.m_result) << read.m_diagnostic.m_message;
    // The indicator counts bytes: two characters give 4 with UTF-16 and 8 with UTF-32.
    EXPECT_EQ(static_cast<SQLLEN>(2 * WideWidth()), read.m_indicator);
    EXPECT_EQ("18", read.m_text);
}

// Wide text that cannot hold the interval literal and its terminator gets
// nothing, not a cut literal; the literal's length is still reported.
TEST(EchoFetchIntervalTest, AnIntervalThatDoesNotFitWideTextWritesNothing)
{
    for (ReadMode mode : {ReadMode::GET_DATA, ReadMode::BIND_COL})
    {
        SCOPED_TRACE(NameOf(mode));
        // Created anew in each round, so the column bound in one mode cannot write into a buffer
        // of the previous round.
        Statement statement;
        char text[] = "-3 04:05:06";
        SQLLEN length = SQL_NTS;
        // Binding and execution are separate calls here because the leading precision has to be
        // set in between.
        ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindParameter(statement.Handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                                        SQL_INTERVAL_DAY_TO_SECOND, 2, 6, text, 0, &length));
        SQLHDESC ipd = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS,
                  Calls().SQLGetStmtAttr(statement.Handle(), SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, Calls().SQLSetDescField(ipd, 1, SQL_DESC_DATETIME_INTERVAL_PRECISION,
                                                       reinterpret_cast<SQLPOINTER>(2), 0));
        ASSERT_EQ(SQL_SUCCESS, statement.ExecDirect("ECHO ?"))
            << FirstDiagnostic(statement.Handle()).m_message;
        // Room for ten characters in the manager's width: 20 bytes with UTF-16, 40 with UTF-32.
        // The literal "-3 04:05:06.000000" has 18 and would need 19 with its terminator.
        const SQLLEN room = static_cast<SQLLEN>(10 * WideWidth());
        // The fill is a byte pattern that neither the literal nor a terminator contains, so even a
        // single written zero is found by the comparison at the end.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(room), 0xEE);
        SQLLEN indicator = 0;
        SQLRETURN result = SQL_ERROR;
        if (ReadMode::GET_DATA == mode)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
            result = Calls().SQLGetData(statement.Handle(), 1, SQL_C_WCHAR, buffer.data(), room, &indicator);
        }
        else
        {
            ASSERT_EQ(SQL_SUCCESS, Calls().SQLBindCol(statement.Handle(), 1, SQL_C_WCHAR, buffer.data(), room,
                                                      &indicator));
            // With a bound column the fetch itself converts and gives the warning; in the other
            // mode the fetch succeeds plainly and SQLGetData gives it.
            result = Api().SQLFetch(statement.Handle());
        }
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result);
        EXPECT_EQ("01S07", FirstDiagnostic(statement.Handle()).m_state);
        // The full length in bytes without a terminator, 36 or 72, from which an application can
        // work out the buffer it needs.
        EXPECT_EQ(static_cast<SQLLEN>(18 * WideWidth()), indicator);
        // Narrow text behaves differently: in CASES the same value read into ten bytes arrives cut
        // as "-3 04:05:".
        EXPECT_EQ(std::vector<unsigned char>(buffer.size(), 0xEE), buffer);
    }
}

// Text holding an interval literal whose value exceeds the literal's own
// leading precision: 22015, and the interval's fields delivered all the same.
TEST(EchoFetchIntervalTest, ALiteralBeyondItsOwnLeadingPrecisionIsDeliveredWithTheOverflow)
{
    struct Case
    {
        const char* text;
        SQLSMALLINT cType;
        SQLINTEGER type;
        SQLUINTEGER day;
        SQLUINTEGER hour;
    };
    const Case cases[] = {
        {"INTERVAL '100' DAY(2)", SQL_C_INTERVAL_DAY, SQL_IS_DAY, 100, 0},
        {"INTERVAL '100 01' DAY(2) TO HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_IS_DAY_TO_HOUR, 100, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Statement statement;
        std::string text = c.text;
        // The value is plain text for the data source, so the interval literal is parsed only when
        // the column is read, and its own DAY(2) sets the limit that 100 breaks.
        ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_CHAR, SQL_VARCHAR, 64, 0, &text[0], SQL_NTS));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
        SQL_INTERVAL_STRUCT interval;
        // Zeros make the hour comparison meaningful for the DAY case: an hour field left unwritten
        // still equals the expected 0.
        std::memset(&interval, 0, sizeof(interval));
        SQLLEN indicator = 0;
        EXPECT_EQ(SQL_ERROR, Calls().SQLGetData(statement.Handle(), 1, c.cType, &interval, sizeof(interval),
                                                &indicator));
        // The diagnostic is read right after the failing call, since the next ODBC call on the
        // statement would discard it.
        EXPECT_EQ("22015", FirstDiagnostic(statement.Handle()).m_state);
        EXPECT_EQ(c.type, static_cast<SQLINTEGER>(interval.interval_type));
        EXPECT_EQ(SQL_FALSE, interval.interval_sign);
        // The structure keeps its fields in a union; day_second is the right member for both types
        // here, and year_month would read the same bytes as something else.
        EXPECT_EQ(c.day, interval.intval.day_second.day);
        EXPECT_EQ(c.hour, interval.intval.day_second.hour);
    }
}

// Long text read in parts of 100 bytes, as wide text: 49 characters and a
// terminator (UTF-16) or 24 and a terminator (UTF-32) per part.
TEST(EchoFetchPartsTest, LongTextReadAsWideTextInPartsReassemblesExactly)
{
    Statement statement;
    std::string text;
    for (int i = 0; i < 5000; ++i)
    {
        // Since 7 and 26 share no factor, the letters run through the whole alphabet before they
        // repeat: a, h, o, v, c and so on. Neither 49 nor 24 is a multiple of 26, so a part lost
        // or delivered twice changes the text.
        text += static_cast<char>('a' + (i * 7) % 26);
    }
    ASSERT_EQ(SQL_SUCCESS, statement.Echo(SQL_C_CHAR, SQL_LONGVARCHAR, 5000, 0, &text[0], SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(statement.Handle()));
    std::string whole;
    int parts = 0;
    // The counter rises only after a part was appended; the final call that answers SQL_NO_DATA
    // leaves the loop first and is not counted.
    for (;; ++parts)
    {
        // Repeated SQLGetData calls on the same column go on where the last one stopped, so no
        // fetch may come between them.
        const CellRead part = statement.GetData(1, SQL_C_WCHAR, 100);
        if (SQL_NO_DATA == part.m_result)
        {
            break;
        }
        ASSERT_TRUE(SQL_SUCCEEDED(part.m_result)) << part.m_diagnostic.m_message;
        if (0 == parts)
        {
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, part.m_result);
            EXPECT_EQ("01004", part.m_diagnostic.m_state);
            // The first call may report the whole length in bytes (10000 or 20000) or say that the
            // total is unknown; ODBC permits both for a value read in parts.
            EXPECT_TRUE((static_cast<SQLLEN>(5000 * WideWidth()) == part.m_indicator) ||
                        (SQL_NO_TOTAL == part.m_indicator))
                << part.m_indicator;
            EXPECT_EQ(100 / WideWidth() - 1, part.m_text.size());
        }
        whole += part.m_text;
        // Stops a driver that never answers SQL_NO_DATA. The limit lies above the 209 parts of the
        // longest regular run.
        ASSERT_LT(parts, 300) << "never ends";
    }
    EXPECT_EQ(text, whole);
    // A division rounded up: 5000 characters at 49 a part give (5000 + 48) / 49 = 103 parts, and
    // at 24 a part (5000 + 23) / 24 = 209.
    EXPECT_EQ(static_cast<int>((5000 + 100 / WideWidth() - 2) / (100 / WideWidth() - 1)), parts);
}

}  // namespace
