// Parameter values through a driver manager: each C type bound as each SQL type reaches the test library's
// data source, or fails with its SQLSTATE.
#include "integration/Conversion/Support/ConversionCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace ConversionTest;
using InterfaceTest::Api;
using InterfaceTest::ManagerName;

namespace
{

// One bound value: its C type and bytes (SQL_C_WCHAR text is given in
// UTF-8 and bound in the manager's width), the SQL type it is bound as,
// what SQLExecute answers with its first record's state and native code,
// and the value the data source received, read back as SQL_C_CHAR.
struct ParameterCase
{
    // Becomes the test name as it stands, so it must be unique and hold only letters, digits and
    // underscores.
    const char* m_name;
    SQLSMALLINT m_cType;
    // A std::string because the bytes of a number or structure may contain zeros; its size is the
    // length that gets bound. A literal with a zero byte inside would need its length given
    // explicitly.
    std::string m_value;
    SQLSMALLINT m_sqlType;
    // For character and binary types the greatest length, for exact numbers the precision.
    // "123.45" fits NUMERIC(5,2), but NUMERIC(5,1) refuses it with 22003. For intervals the cases
    // give 2.
    SQLULEN m_columnSize;
    // The scale of an exact number or the fraction digits of a time: "10:20:30.500" bound with 1
    // arrives as "10:20:30.5".
    SQLSMALLINT m_digits;
    SQLRETURN m_result;
    // Empty when no diagnostic record is expected, which is so for the plain successes.
    const char* m_state;
    // With 0 the native code is not compared at all, so a successful case says nothing about it.
    SQLINTEGER m_native;
    // Stays empty in failing cases, where it is never looked at because there is no result to
    // fetch. Otherwise it has the form the type takes as text: hex digits for binary, ".10"
    // without a leading zero for a NUMERIC.
    const char* m_received;
};

// Gives a failing test a readable parameter in GoogleTest's output in place of a dump of the
// structure's bytes.
std::ostream& operator<<(std::ostream& io_stream, const ParameterCase& in_case)
{
    return io_stream << in_case.m_name;
}

// Native codes of the messages.
const SQLINTEGER FRACTIONAL_TRUNC = 3001;
// Goes with 01004, where the value is cut but still sent: hex "ABCD" into one byte arrives as
// "AB".
const SQLINTEGER STRING_RIGHT_TRUNC_WARNING = 3000;
// Goes with 22001, where the loss is an error and nothing is sent: "12.5" into an INTEGER.
const SQLINTEGER STRING_RIGHT_TRUNC = 3004;
// Goes with 22003. It covers values outside the range of the type as well as values whose text is
// too long to be cut sensibly, such as a date for eight characters.
const SQLINTEGER NUMERIC_OUT_OF_RANGE = 3005;
// Goes with 22015. It also covers lost trailing fields: 50 hours into INTERVAL DAY would leave 2
// hours over, which is an error and not a warning.
const SQLINTEGER INTERVAL_FIELD_OVERFLOW = 3025;
// Goes with 22008, for values that were understood but do not fit the type, such as a timestamp
// with a time of day bound as a DATE, or a structure naming month 13.
const SQLINTEGER DATETIME_FIELD_OVERFLOW = 3024;
// Goes with 22018, for text that is no literal of the type at all. An impossible date in text,
// such as 2024-02-30, belongs here, whereas the same kind of mistake in a structure gives 22008.
const SQLINTEGER INVALID_CHARACTER_VALUE = 3028;

// clang-format off
const ParameterCase CASES[] = {
    // Text into numbers.
    {"TextToInteger", SQL_C_CHAR, "12", SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "12"},
    {"BlankPaddedTextToInteger", SQL_C_CHAR, " 42 ", SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "42"},
    {"FractionTextToInteger", SQL_C_CHAR, "12.5", SQL_INTEGER, 0, 0, SQL_ERROR, "22001", STRING_RIGHT_TRUNC, ""},
    {"LettersToInteger", SQL_C_CHAR, "abc", SQL_INTEGER, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"TooLargeTextToInteger", SQL_C_CHAR, "99999999999", SQL_INTEGER, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"InfinityTextToInteger", SQL_C_CHAR, "inf", SQL_INTEGER, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"HalfTextToBit", SQL_C_CHAR, "0.5", SQL_BIT, 0, 0, SQL_SUCCESS_WITH_INFO, "01S07", FRACTIONAL_TRUNC, "0"},
    {"TextToNumericThatFits", SQL_C_CHAR, "123.45", SQL_NUMERIC, 5, 2, SQL_SUCCESS, "", 0, "123.45"},
    {"TextToNumericTooNarrow", SQL_C_CHAR, "123.45", SQL_NUMERIC, 5, 1, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"TextToDouble", SQL_C_CHAR, "-2.5e3", SQL_DOUBLE, 0, 0, SQL_SUCCESS, "", 0, "-2500"},
    // Text into dates, times, binary, GUIDs and intervals.
    {"TextToDate", SQL_C_CHAR, "2024-02-29", SQL_TYPE_DATE, 0, 0, SQL_SUCCESS, "", 0, "2024-02-29"},
    {"DateEscapeToDate", SQL_C_CHAR, "{d '2024-02-29'}", SQL_TYPE_DATE, 0, 0, SQL_SUCCESS, "", 0, "2024-02-29"},
    {"MidnightTimestampEscapeToDate", SQL_C_CHAR, "{ts '2024-02-29 00:00:00'}", SQL_TYPE_DATE, 0, 0, SQL_SUCCESS, "", 0, "2024-02-29"},
    {"TimestampEscapeWithTimeToDate", SQL_C_CHAR, "{ts '2024-02-29 10:00:00'}", SQL_TYPE_DATE, 0, 0, SQL_ERROR, "22008", DATETIME_FIELD_OVERFLOW, ""},
    {"TwoDigitYearToDate", SQL_C_CHAR, "24-02-29", SQL_TYPE_DATE, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    // Text naming no real date or time is no value of the type.
    {"ImpossibleDayToDate", SQL_C_CHAR, "2024-02-30", SQL_TYPE_DATE, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"HourTwentyFiveToTime", SQL_C_CHAR, "25:00:00", SQL_TYPE_TIME, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"MonthThirteenToTimestamp", SQL_C_CHAR, "2024-13-01 00:00:00", SQL_TYPE_TIMESTAMP, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"TextToTimeOfOneDigit", SQL_C_CHAR, "10:20:30.500", SQL_TYPE_TIME, 0, 1, SQL_SUCCESS, "", 0, "10:20:30.5"},
    {"TextToTimestamp", SQL_C_CHAR, "2024-01-02 03:04:05.120", SQL_TYPE_TIMESTAMP, 0, 3, SQL_SUCCESS, "", 0, "2024-01-02 03:04:05.120"},
    {"HexTextToVarbinary", SQL_C_CHAR, "0x0aFf", SQL_VARBINARY, 2, 0, SQL_SUCCESS, "", 0, "0AFF"},
    {"HexTextCutToVarbinary", SQL_C_CHAR, "ABCD", SQL_VARBINARY, 1, 0, SQL_SUCCESS_WITH_INFO, "01004", STRING_RIGHT_TRUNC_WARNING, "AB"},
    {"BarePrefixToVarbinary", SQL_C_CHAR, "0x", SQL_VARBINARY, 2, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"GuidEscapeToGuid", SQL_C_CHAR, "{guid '6F9619FF-8B86-D011-B42D-00C04FC964FF'}", SQL_GUID, 0, 0, SQL_SUCCESS, "", 0, SAMPLE_GUID_TEXT},
    {"BracedGuidToGuid", SQL_C_CHAR, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", SQL_GUID, 0, 0, SQL_SUCCESS, "", 0, SAMPLE_GUID_TEXT},
    {"BareGuidToGuid", SQL_C_CHAR, "6f9619ff-8b86-d011-b42d-00c04fc964ff", SQL_GUID, 0, 0, SQL_SUCCESS, "", 0, SAMPLE_GUID_TEXT},
    {"SecondsTextToIntervalSecond", SQL_C_CHAR, "1.5", SQL_INTERVAL_SECOND, 2, 6, SQL_SUCCESS, "", 0, "1.500000"},
    {"OuterMinusLiteralToIntervalDay", SQL_C_CHAR, "INTERVAL -'5' DAY", SQL_INTERVAL_DAY, 2, 0, SQL_SUCCESS, "", 0, "-5"},
    {"InnerMinusLiteralToIntervalDay", SQL_C_CHAR, "INTERVAL '-5' DAY", SQL_INTERVAL_DAY, 2, 0, SQL_SUCCESS, "", 0, "-5"},
    {"LiteralTooWideForLeadingPrecision", SQL_C_CHAR, "INTERVAL '123' DAY(2)", SQL_INTERVAL_DAY, 2, 0, SQL_ERROR, "22015", INTERVAL_FIELD_OVERFLOW, ""},
    {"HourLiteralToIntervalDay", SQL_C_CHAR, "INTERVAL '5' HOUR", SQL_INTERVAL_DAY, 2, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    {"OverflowingSecondsFoldIntoMinutes", SQL_C_CHAR, "1:75", SQL_INTERVAL_MINUTE_TO_SECOND, 2, 0, SQL_SUCCESS, "", 0, "2:15"},
    // Text into text.
    {"TextToWideText", SQL_C_CHAR, "h\xC3\xA9llo", SQL_WVARCHAR, 10, 0, SQL_SUCCESS, "", 0, "h\xC3\xA9llo"},
    {"WideTextToInteger", SQL_C_WCHAR, "42", SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "42"},
    {"WideTextToText", SQL_C_WCHAR, "\xC3\xA9t\xC3\xA9", SQL_VARCHAR, 10, 0, SQL_SUCCESS, "", 0, "\xC3\xA9t\xC3\xA9"},
    {"WideTextBeyondLatinToGuid", SQL_C_WCHAR, "\xC4\x80", SQL_GUID, 0, 0, SQL_ERROR, "22018", INVALID_CHARACTER_VALUE, ""},
    // Binary.
    {"BinaryTooLongForVarchar", SQL_C_BINARY, "0123456789A", SQL_VARCHAR, 10, 0, SQL_ERROR, "22001", STRING_RIGHT_TRUNC, ""},
    {"BinaryTooLongForVarbinary", SQL_C_BINARY, "0123456789ABCDEFG", SQL_VARBINARY, 16, 0, SQL_ERROR, "22001", STRING_RIGHT_TRUNC, ""},
    {"BinaryOfThreeBytesToInteger", SQL_C_BINARY, "abc", SQL_INTEGER, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"BinaryImageToInteger", SQL_C_BINARY, StructBytes(std::int32_t(-7)), SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "-7"},
    // A character column of size 0 declares no size and takes the value whole; a binary one holds nothing.
    {"TextToVarcharWithoutSize", SQL_C_CHAR, "abc", SQL_VARCHAR, 0, 0, SQL_SUCCESS, "", 0, "abc"},
    {"BinaryToVarbinaryOfSizeZero", SQL_C_BINARY, "ab", SQL_VARBINARY, 0, 0, SQL_ERROR, "22001", STRING_RIGHT_TRUNC, ""},
    {"BinaryToVarbinary", SQL_C_BINARY, std::string("\x01\xAB\xFF", 3), SQL_VARBINARY, 3, 0, SQL_SUCCESS, "", 0, "01ABFF"},
    // Integers.
    {"BigintBelowIntegerRange", SQL_C_SBIGINT, StructBytes(std::int64_t(-2147483649LL)), SQL_INTEGER, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"ShortToSmallint", SQL_C_SSHORT, StructBytes(std::int16_t(-300)), SQL_SMALLINT, 0, 0, SQL_SUCCESS, "", 0, "-300"},
    {"LongTooWideForDecimal", SQL_C_SLONG, StructBytes(std::int32_t(12345)), SQL_DECIMAL, 4, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    // An integer keeps scale 0: the column's scale is not applied.
    {"LongToDecimal", SQL_C_SLONG, StructBytes(std::int32_t(-12345)), SQL_DECIMAL, 10, 2, SQL_SUCCESS, "", 0, "-12345"},
    // A SQL_TINYINT parameter is unsigned unless its descriptor says otherwise.
    {"UnsignedTinyToTinyint", SQL_C_UTINYINT, StructBytes(std::uint8_t(200)), SQL_TINYINT, 0, 0, SQL_SUCCESS, "", 0, "200"},
    {"ShortAboveTinyint", SQL_C_SSHORT, StructBytes(std::int16_t(300)), SQL_TINYINT, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"NegativeShortToTinyint", SQL_C_SSHORT, StructBytes(std::int16_t(-1)), SQL_TINYINT, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"SignedTinyToInteger", SQL_C_STINYINT, StructBytes(std::int8_t(-5)), SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "-5"},
    {"UnsignedBigintToText", SQL_C_UBIGINT, StructBytes(std::uint64_t(18446744073709551615ULL)), SQL_VARCHAR, 30, 0, SQL_SUCCESS, "", 0, "18446744073709551615"},
    {"BigintToIntervalDayTooWide", SQL_C_SBIGINT, StructBytes(std::int64_t(100)), SQL_INTERVAL_DAY, 2, 0, SQL_ERROR, "22015", INTERVAL_FIELD_OVERFLOW, ""},
    {"BigintToIntervalHour", SQL_C_SBIGINT, StructBytes(std::int64_t(-45)), SQL_INTERVAL_HOUR, 2, 0, SQL_SUCCESS, "", 0, "-45"},
    {"BitToInteger", SQL_C_BIT, StructBytes(std::uint8_t(1)), SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "1"},
    {"DefaultCTypeOfInteger", SQL_C_DEFAULT, StructBytes(std::int32_t(7)), SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "7"},
    // Exact C numbers.
    {"NumericToTinyint", SQL_C_NUMERIC, NumericStruct(4, 1, 1, 1275), SQL_TINYINT, 0, 0, SQL_SUCCESS, "", 0, "127"},
    {"NumericCutIntoVarchar", SQL_C_NUMERIC, NumericStruct(5, 2, 1, 12345), SQL_VARCHAR, 4, 0, SQL_SUCCESS_WITH_INFO, "01004", STRING_RIGHT_TRUNC_WARNING, "123"},
    // Into an exact number the descriptor's scale counts (0 unless set), not the structure's.
    {"NumericToDecimalAtTheDescriptorScale", SQL_C_NUMERIC, NumericStruct(5, 2, 0, 12345), SQL_DECIMAL, 10, 2, SQL_SUCCESS, "", 0, "-12345.00"},
    {"NumericToIntervalDay", SQL_C_NUMERIC, NumericStruct(2, 1, 1, 15), SQL_INTERVAL_DAY, 2, 0, SQL_SUCCESS_WITH_INFO, "01S07", FRACTIONAL_TRUNC, "1"},
    // Approximate numbers.
    {"DoubleCutToFiveCharacters", SQL_C_DOUBLE, StructBytes(123.456), SQL_VARCHAR, 5, 0, SQL_SUCCESS_WITH_INFO, "01S07", FRACTIONAL_TRUNC, "123.4"},
    {"DoubleIntoTenCharacters", SQL_C_DOUBLE, StructBytes(123.456), SQL_VARCHAR, 10, 0, SQL_SUCCESS, "", 0, "123.456"},
    {"DoubleTooWideForTwoCharacters", SQL_C_DOUBLE, StructBytes(123.456), SQL_VARCHAR, 2, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"DoubleToIntegerDropsItsFraction", SQL_C_DOUBLE, StructBytes(2.7), SQL_INTEGER, 0, 0, SQL_SUCCESS, "", 0, "2"},
    {"DoubleAboveUnsignedBigint", SQL_C_DOUBLE, StructBytes(18446744073709551616.0), SQL_BIGINT, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"DoubleToNumericRounds", SQL_C_DOUBLE, StructBytes(0.1), SQL_NUMERIC, 10, 2, SQL_SUCCESS_WITH_INFO, "01S07", FRACTIONAL_TRUNC, ".10"},
    {"NotANumberToInteger", SQL_C_DOUBLE, StructBytes(std::numeric_limits<double>::quiet_NaN()), SQL_INTEGER, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"FloatToReal", SQL_C_FLOAT, StructBytes(0.25f), SQL_REAL, 0, 0, SQL_SUCCESS, "", 0, "0.25"},
    // Dates, times, timestamps and GUIDs.
    {"DateToDate", SQL_C_TYPE_DATE, StructBytes(SQL_DATE_STRUCT{2024, 2, 29}), SQL_TYPE_DATE, 0, 0, SQL_SUCCESS, "", 0, "2024-02-29"},
    {"DateTooWideForEightCharacters", SQL_C_TYPE_DATE, StructBytes(SQL_DATE_STRUCT{2024, 2, 29}), SQL_VARCHAR, 8, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"DateOfMonthThirteen", SQL_C_TYPE_DATE, StructBytes(SQL_DATE_STRUCT{2024, 13, 1}), SQL_TYPE_TIMESTAMP, 0, 0, SQL_ERROR, "22008", DATETIME_FIELD_OVERFLOW, ""},
    {"TimeToText", SQL_C_TYPE_TIME, StructBytes(SQL_TIME_STRUCT{10, 20, 30}), SQL_VARCHAR, 20, 0, SQL_SUCCESS, "", 0, "10:20:30"},
    {"TimestampToText", SQL_C_TYPE_TIMESTAMP, StructBytes(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 120000000}), SQL_VARCHAR, 30, 0, SQL_SUCCESS, "", 0, "2024-01-02 03:04:05.120000"},
    {"TimestampFractionBeyondPrecision", SQL_C_TYPE_TIMESTAMP, StructBytes(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 123456789}), SQL_TYPE_TIMESTAMP, 23, 3, SQL_ERROR, "22008", DATETIME_FIELD_OVERFLOW, ""},
    {"TimestampToTimestamp", SQL_C_TYPE_TIMESTAMP, StructBytes(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 123000000}), SQL_TYPE_TIMESTAMP, 23, 3, SQL_SUCCESS, "", 0, "2024-01-02 03:04:05.123"},
    {"GuidToGuid", SQL_C_GUID, StructBytes(SAMPLE_GUID), SQL_GUID, 0, 0, SQL_SUCCESS, "", 0, SAMPLE_GUID_TEXT},
    {"GuidToText", SQL_C_GUID, StructBytes(SAMPLE_GUID), SQL_VARCHAR, 36, 0, SQL_SUCCESS, "", 0, SAMPLE_GUID_TEXT},
    {"GuidTooWideForThirtyWideCharacters", SQL_C_GUID, StructBytes(SAMPLE_GUID), SQL_WVARCHAR, 30, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    // Intervals.
    {"DayToHourToText", SQL_C_INTERVAL_DAY_TO_HOUR, DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 5, 3, 0, 0, 0), SQL_VARCHAR, 20, 0, SQL_SUCCESS, "", 0, "5 03"},
    {"NegativeDayToHourToText", SQL_C_INTERVAL_DAY_TO_HOUR, DaySecondStruct(SQL_IS_DAY_TO_HOUR, true, 5, 3, 0, 0, 0), SQL_VARCHAR, 20, 0, SQL_SUCCESS, "", 0, "-5 03"},
    {"DayToHourTooWideForFourCharacters", SQL_C_INTERVAL_DAY_TO_HOUR, DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 12, 1, 0, 0, 0), SQL_VARCHAR, 4, 0, SQL_ERROR, "22001", STRING_RIGHT_TRUNC, ""},
    {"HoursToDayToHour", SQL_C_INTERVAL_HOUR, DaySecondStruct(SQL_IS_HOUR, false, 0, 50, 0, 0, 0), SQL_INTERVAL_DAY_TO_HOUR, 2, 0, SQL_SUCCESS, "", 0, "2 02"},
    {"HoursToDayDropHours", SQL_C_INTERVAL_HOUR, DaySecondStruct(SQL_IS_HOUR, false, 0, 50, 0, 0, 0), SQL_INTERVAL_DAY, 2, 0, SQL_ERROR, "22015", INTERVAL_FIELD_OVERFLOW, ""},
    {"SecondsToDayToMinute", SQL_C_INTERVAL_SECOND, DaySecondStruct(SQL_IS_SECOND, false, 0, 0, 0, 1500000, 0), SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, SQL_SUCCESS, "", 0, "17 08:40"},
    {"NegativeDayToUnsignedTinyint", SQL_C_INTERVAL_DAY, DaySecondStruct(SQL_IS_DAY, true, 3, 0, 0, 0, 0), SQL_TINYINT, 0, 0, SQL_ERROR, "22003", NUMERIC_OUT_OF_RANGE, ""},
    {"NegativeDayToSmallint", SQL_C_INTERVAL_DAY, DaySecondStruct(SQL_IS_DAY, true, 3, 0, 0, 0, 0), SQL_SMALLINT, 0, 0, SQL_SUCCESS, "", 0, "-3"},
    {"YearToMonthToText", SQL_C_INTERVAL_YEAR_TO_MONTH, YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 1, 6), SQL_VARCHAR, 10, 0, SQL_SUCCESS, "", 0, "1-06"},
    {"MonthsToYearToMonth", SQL_C_INTERVAL_MONTH, YearMonthStruct(SQL_IS_MONTH, false, 0, 18), SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, SQL_SUCCESS, "", 0, "1-06"},
};
// clang-format on

// The query text of the test library that declares one parameter of
// the given type and answers the value it received.
class ParameterConversionTest : public ::testing::TestWithParam<ParameterCase>
{
protected:
    // Turns the case's value into the bytes to bind. Only wide text is converted, since its width
    // depends on the driver manager; numbers and structures already are the memory image the
    // driver expects.
    std::vector<unsigned char> Buffer(const ParameterCase& in_case)
    {
        const std::string bytes =
            (SQL_C_WCHAR == in_case.m_cType) ? WideBytes(in_case.m_value) : in_case.m_value;
        // Copied by iterators, so zero bytes inside a structure do not end the value early.
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        return buffer;
    }

    // iODBC asks SQLNumResultCols after a successful execution, which clears
    // the execution's records: a warning reaches the application as SQL_SUCCESS.
    bool IsWarningClearedByTheManager(const ParameterCase& in_case, SQLRETURN in_result,
                                      const Diagnostic& in_diagnostic)
    {
        // All four conditions are needed to keep the exception narrow. It excuses a missing
        // warning only, never a missing error, and not a warning that came back with a wrong
        // state. "0.5" bound as BIT may thus answer SQL_SUCCESS without a state, and the received
        // "0" is still checked.
        return ("iODBC" == ManagerName()) && (SQL_SUCCESS_WITH_INFO == in_case.m_result) &&
               (SQL_SUCCESS == in_result) && in_diagnostic.m_state.empty();
    }

    // Reads back what the data source got. Call it only after a successful execution, as otherwise
    // there is no row to fetch.
    void ExpectReceived(const ParameterCase& in_case)
    {
        // A fatal assertion leaves only this function, which is enough because both callers have
        // nothing left to do afterwards.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_statement.Handle()))
            << FirstDiagnostic(m_statement.Handle()).m_message;
        const CellRead received = m_statement.GetData(1, SQL_C_CHAR, 200);
        // 200 bytes are more than any expected text needs, so plain success is required and a cut
        // value cannot pass.
        EXPECT_EQ(SQL_SUCCESS, received.m_result) << received.m_diagnostic.m_message;
        // One side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(in_case.m_received, received.m_text);
    }

    Statement m_statement;
};

// Binds, executes, compares the outcome and, on success, the value received. For example, 1500000
// seconds bound as DAY TO MINUTE are 17 days (1468800 seconds) and 31200 seconds, which is 8 hours
// and 40 minutes, so "17 08:40" comes back. In the same way "1:75" as MINUTE TO SECOND arrives as
// "2:15".
TEST_P(ParameterConversionTest, TheBoundValueReachesTheDataSourceOrFailsWithItsState)
{
    const ParameterCase& c = GetParam();
    // Bound by address and read only at execution, so it has to live until ExecDirect has
    // returned.
    std::vector<unsigned char> buffer = Buffer(c);
    // Taken before the buffer grows, so the added zeros are not part of the value: "12" is bound
    // with length 2 in a buffer of 6 bytes.
    SQLLEN length = static_cast<SQLLEN>(buffer.size());
    // Four zero bytes make a terminator for narrow text and for wide text of either width. This
    // has to happen before the binding, because growing a vector may move its storage and leave
    // the bound pointer dangling.
    buffer.resize(buffer.size() + 4, 0);
    // The same variable gives the buffer length by value and the data length by address; the
    // driver reads the latter at execution. Binding is expected to succeed in each case, because
    // the conversion errors come from the execution.
    ASSERT_EQ(SQL_SUCCESS,
              Calls().SQLBindParameter(m_statement.Handle(), 1, SQL_PARAM_INPUT, c.m_cType, c.m_sqlType,
                                       c.m_columnSize, c.m_digits, buffer.data(), length, &length))
        << FirstDiagnostic(m_statement.Handle()).m_message;
    // The parameter is converted during this call, so its result is the one the case describes.
    const SQLRETURN result = m_statement.ExecDirect("ECHO ?");
    // Read at once and kept, because the fetch in ExpectReceived would replace the statement's
    // diagnostic records.
    const Diagnostic diagnostic = FirstDiagnostic(m_statement.Handle());
    // Has to come before the strict comparisons, which would fail on the cleared warning. The
    // received value is still verified on this path.
    if (IsWarningClearedByTheManager(c, result, diagnostic))
    {
        return ExpectReceived(c);
    }
    // Not fatal, so that one run shows a wrong result together with a wrong state and native code.
    EXPECT_EQ(c.m_result, result) << diagnostic.m_state << " " << diagnostic.m_message;
    EXPECT_EQ(c.m_state, diagnostic.m_state) << diagnostic.m_message;
    // Successful cases carry 0 and skip this. Where a code is given, it tells apart messages the
    // application could not distinguish by the return value alone.
    if (0 != c.m_native)
    {
        EXPECT_EQ(c.m_native, diagnostic.m_native) << diagnostic.m_message;
    }
    // Tests the actual result and not the expected one: after an unexpected error there is no row
    // either, and a fetch would only add a second, misleading failure.
    if (!SQL_SUCCEEDED(result))
    {
        return;
    }
    // Reached after a warning too, so a cut value is verified as well: 123.456 bound as a VARCHAR
    // of five characters must arrive as "123.4".
    ExpectReceived(c);
}

// Each case becomes one test under its own name, so a single conversion can be run alone with a
// filter.
INSTANTIATE_TEST_SUITE_P(Cells, ParameterConversionTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ParameterCase>& in_info)
                         { return in_info.param.m_name; });

}  // namespace
