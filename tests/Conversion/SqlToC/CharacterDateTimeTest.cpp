// Character values read as dates, times, timestamps and GUIDs, escapes included, and copied as bytes.
#include "SqlToCTestSupport.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <ctime>

using namespace SqlToCTest;

namespace
{

// Reads character columns, narrow and wide, into the C date, time, timestamp, GUID and binary
// targets and checks what is reported and what is written. A row's text is converted through a
// Column, after Bytes has encoded it where a wide type is tried, and the string from Outcome is
// compared with the expected one. Rows that write have fields read back, while refused rows must
// leave the target untouched. Several tests also expect the target's size as the length of a
// refused value.
struct Case
{
    const char* text;
    const char* outcome;
    bool isWritten;
};

// Only SQL_WVARCHAR is encoded here; a test on another wide type, such as SQL_WCHAR below, has to
// call Encode itself.
std::string Bytes(std::int16_t in_sqlType, const std::string& in_text)
{
    return SQL_WVARCHAR == in_sqlType ? Encode(in_text, ENC_UTF16_LE) : in_text;
}

}  // namespace

// An escape must start the text, be lower case and be closed: "{D" or a lost brace gives 22003,
// and a blank before "{d" gives 22018, although blanks around a plain date are dropped. A
// timestamp escape at 00:00:00 loses nothing, while 10:00:00 is cut with 01S07 and the date is
// still written.
TEST(CharacterDateTimeTest, TextToDateTakesPlainAndEscapedDates)
{
    const Case cases[] = {
        {"2020-02-29", "", true},
        {"  2020-01-01  ", "", true},
        {"{d '2020-01-01'}", "", true},
        {"{ts '2020-01-01 00:00:00'}", "", true},
        {"{ts '2020-01-01 10:00:00'}", "01S07 down", true},
        {"{D '2020-01-01'}", "22003 invalid", false},
        {"{d '2020-01-01'", "22003 invalid", false},
        {" {d '2020-01-01'}", "22018", false},
        {"{t '10:00:00'}", "22003 invalid", false},
        {"", "22003 invalid", false},
        {"2021-02-29", "22018", false},
        {"20-01-01", "22018", false},
        {"12:30:00", "22018", false},
    };
    for (std::int16_t sqlType : {SQL_CHAR, SQL_WVARCHAR})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(sqlType));
            Column column(sqlType, SQL_C_TYPE_DATE, 0);
            EXPECT_EQ(c.outcome, Outcome(column.ConvertText(Bytes(sqlType, c.text)).Get()));
            // SQL_DATE_STRUCT is three 16-bit fields, so 6 bytes, and that length is expected for
            // refused text too.
            EXPECT_EQ(6, column.Length());
            if (c.isWritten)
            {
                const SQL_DATE_STRUCT date = column.Value<SQL_DATE_STRUCT>();
                EXPECT_EQ(2020, date.year);
                // The rows that write hold either 29 February or 1 January, so the text itself
                // picks the expected day. A new written row with another day needs this line
                // changed.
                EXPECT_EQ(std::string(c.text).find("02-29") != std::string::npos ? 29 : 1, date.day);
            }
            else
            {
                EXPECT_TRUE(column.IsUntouchedFrom(0));
            }
            EXPECT_TRUE(column.GuardsIntact());
        }
    }
}

// Blanks before the escape are accepted here, unlike for dates. A fraction of zeros is no loss, so
// "10:20:30.000" reports nothing, and an empty text is 22018 where the date target gives 22003.
TEST(CharacterDateTimeTest, TextToTimeDropsDatesAndFractions)
{
    const Case cases[] = {
        {"10:20:30", "", true},
        {"  {t '10:20:30'}  ", "", true},
        {"2020-01-01 10:20:30.25", "01S07 down", true},
        {"10:20:30.000", "", true},
        {"2020-01-01", "22018", false},
        {"24:00:00", "22018", false},
        {"", "22018", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Column column(SQL_VARCHAR, SQL_C_TYPE_TIME, 0);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertText(c.text).Get()));
        if (c.isWritten)
        {
            // The written rows share the time 10:20:30, which is why the expected fields are
            // constants.
            const SQL_TIME_STRUCT time = column.Value<SQL_TIME_STRUCT>();
            EXPECT_EQ(10, time.hour);
            EXPECT_EQ(30, time.second);
        }
        else
        {
            EXPECT_TRUE(column.IsUntouchedFrom(0));
        }
    }
}

TEST(CharacterDateTimeTest, TextToTimestampKeepsTheApplicationsDigits)
{
    struct TimestampCase
    {
        const char* text;
        // The number of fraction digits the binding keeps; digits beyond it are cut, not rounded.
        std::int16_t precision;
        const char* outcome;
        // Counted in billionths of a second, so .123456 is 123456000.
        std::uint32_t fraction;
    };
    // With six digits kept, .1234567 loses its 7 and gives the warning, while .1234560 loses only
    // a zero and reports nothing. Both store 123456000.
    const TimestampCase cases[] = {
        {"2020-01-01 10:00:00.1234567", 6, "01S07 down", 123456000},
        {"2020-01-01 10:00:00.1234560", 6, "", 123456000},
        {"2020-01-01 10:20:30.999999999", 9, "", 999999999},
        {"2020-01-01 10:20:30.999999999", 0, "01S07 down", 0},
        {"{ts '2020-01-01 10:00:00'}", 6, "", 0},
        {"2020-01-01", 6, "", 0},
    };
    for (const TimestampCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Column column(SQL_LONGVARCHAR, SQL_C_TYPE_TIMESTAMP, 0);
        column.TargetMetadata().SetPrecision(c.precision);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertText(c.text).Get()));
        // Six 16-bit fields and a 32-bit fraction make 16 bytes.
        EXPECT_EQ(16, column.Length());
        const SQL_TIMESTAMP_STRUCT value = column.Value<SQL_TIMESTAMP_STRUCT>();
        EXPECT_EQ(2020, value.year);
        EXPECT_EQ(c.fraction, value.fraction);
    }
    // One column takes three bad values in a row, so the last check holds only if none of them
    // wrote. A date escape is refused although the plain date in the table above is accepted.
    Column refused(SQL_CHAR, SQL_C_TYPE_TIMESTAMP, 0);
    EXPECT_EQ("22003 invalid", Outcome(refused.ConvertText("").Get()));
    EXPECT_EQ("22018", Outcome(refused.ConvertText("{d '2020-01-01'}").Get()));
    EXPECT_EQ("22018", Outcome(refused.ConvertText("2020-13-01 10:00:00").Get()));
    EXPECT_TRUE(refused.IsUntouchedFrom(0));
}

// A time without a date converts with no warning, and the missing date comes from the current
// local day. The expected day is therefore worked out from the clock and not written as a
// constant.
TEST(CharacterDateTimeTest, TimeOnlyTextToTimestampTakesTodaysLocalDate)
{
    Column column(SQL_CHAR, SQL_C_TYPE_TIMESTAMP, 0);
    EXPECT_EQ("", Outcome(column.ConvertText("10:20:30").Get()));
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    const SQL_TIMESTAMP_STRUCT value = column.Value<SQL_TIMESTAMP_STRUCT>();
    // tm_year counts from 1900, while the structure holds the full year.
    EXPECT_EQ(local.tm_year + 1900, value.year);
    EXPECT_EQ(local.tm_mday, value.day);
    EXPECT_EQ(10, value.hour);
}

// Hex digits may be in either case and braces are optional, but the escape word must be lower
// case: "{GUID" gives 22003, as a missing hyphen does.
TEST(CharacterDateTimeTest, TextToGuidInEveryFormAndCase)
{
    const Case cases[] = {
        {"01234567-89AB-CDEF-0123-456789ABCDEF", "", true},
        {"01234567-89ab-cdef-0123-456789abcdef", "", true},
        {"{01234567-89AB-CDEF-0123-456789ABCDEF}", "", true},
        {" {guid '01234567-89AB-CDEF-0123-456789ABCDEF'} ", "", true},
        {"{GUID '01234567-89AB-CDEF-0123-456789ABCDEF'}", "22003 invalid", false},
        {"0123456789AB-CDEF-0123-456789ABCDEF", "22003 invalid", false},
        {"", "22003 invalid", false},
    };
    for (std::int16_t sqlType : {SQL_VARCHAR, SQL_WVARCHAR})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(sqlType));
            Column column(sqlType, SQL_C_GUID, 16);
            EXPECT_EQ(c.outcome, Outcome(column.ConvertText(Bytes(sqlType, c.text)).Get()));
            EXPECT_EQ(16, column.Length());
            if (c.isWritten)
            {
                const SQLGUID guid = column.Value<SQLGUID>();
                // Data1 to Data3 are numbers and compare by value whatever the byte order in
                // memory. Data4 is a byte array in text order, so it starts with 01 and ends with
                // EF.
                EXPECT_EQ(0x01234567u, guid.Data1);
                EXPECT_EQ(0x89AB, guid.Data2);
                EXPECT_EQ(0xCDEF, guid.Data3);
                EXPECT_EQ(0x01, guid.Data4[0]);
                EXPECT_EQ(0xEF, guid.Data4[7]);
            }
            else
            {
                EXPECT_TRUE(column.IsUntouchedFrom(0));
            }
            EXPECT_TRUE(column.GuardsIntact());
        }
    }
}

TEST(CharacterDateTimeTest, WideTextBeyondLatin1IsNoValue)
{
    for (std::int16_t cType : {SQL_C_TYPE_DATE, SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, SQL_C_GUID})
    {
        SCOPED_TRACE(cType);
        Column column(SQL_WCHAR, cType, 16);
        // U+0661 is a decimal digit in Unicode but lies outside Latin-1. It must not be read as a
        // 1, which would turn this text into a valid date.
        EXPECT_EQ("22018", Outcome(column.ConvertText(Encode("2020-01-0\u0661", ENC_UTF16_LE)).Get()));
        EXPECT_TRUE(column.IsUntouchedFrom(0));
        // The length is still the target's size: 16 for a GUID or timestamp, 6 for a date or time.
        EXPECT_EQ(SQL_C_GUID == cType ? 16 : (SQL_C_TYPE_TIMESTAMP == cType ? 16 : 6), column.Length());
    }
}

TEST(CharacterDateTimeTest, TextToBinaryCopiesTheColumnsOwnBytes)
{
    // Four bytes into room for three: the length tells the whole size, 4, and the buffer holds
    // "abc" with no byte spent on a terminator.
    Column narrow(SQL_VARCHAR, SQL_C_BINARY, 3);
    EXPECT_EQ("01004", Outcome(narrow.ConvertText("abcd").Get()));
    EXPECT_EQ(4, narrow.Length());
    EXPECT_EQ("abc", narrow.BufferBytes(3));
    EXPECT_TRUE(narrow.GuardsIntact());

    // Three characters are 6 bytes in UTF-16. The bytes are copied without narrowing, so the
    // character that is refused for dates passes here, and the last 2 of the 8 bytes stay as they
    // were.
    const std::string wideText = Encode("ab\u0661", ENC_UTF16_LE);
    Column wide(SQL_WLONGVARCHAR, SQL_C_BINARY, 8);
    EXPECT_EQ("", Outcome(wide.ConvertText(wideText).Get()));
    EXPECT_EQ(6, wide.Length());
    EXPECT_EQ(wideText, wide.BufferBytes(6));
    EXPECT_TRUE(wide.IsUntouchedFrom(6));
}
