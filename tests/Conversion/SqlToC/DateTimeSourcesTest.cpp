// DATE, TIME and TIMESTAMP values into text, structures and bytes.
#include "SqlToCTestSupport.h"

#include "fakes/Conversion/DateTimeValues.h"

#include "Support/TDWDateTime.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdlib>
#include <ctime>

using namespace SqlToCTest;
using Orlek::Support::Fake::MakeTime;
using Orlek::Support::Fake::MakeTimestamp;

namespace
{

// Converts DATE, TIME and TIMESTAMP values to narrow and wide text, C structures and binary
// images. CheckText runs the narrow text cases: it declares the column's precision, converts into
// a buffer of the given capacity and checks state, length and text. The recurring question is what
// happens when room or precision runs out, whether the value is cut with a warning or refused with
// the target untouched. One test changes the process's time zone and has to put it back.
struct TextCase
{
    std::int64_t capacity;
    const char* text;  // empty when nothing is written
    const char* outcome;
};

// in_precision is what the source column declares, not what the value holds. in_length is the size
// of the whole text without its terminator, and is expected even when the text is cut or refused.
template <typename T>
void CheckText(std::int16_t in_sqlType, std::int16_t in_precision, const T& in_value, std::int64_t in_length,
               const TextCase& c)
{
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.capacity));
    Column column(in_sqlType, SQL_C_CHAR, c.capacity);
    column.SourceMetadata().SetPrecision(in_precision);
    EXPECT_EQ(c.outcome, Outcome(column.Convert(in_value).Get()));
    EXPECT_EQ(in_length, column.Length());
    ExpectCText(column, c.text);
}

// The wide text and its zero unit in UTF-16.
std::string Utf16Terminated(const std::string& in_text)
{
    return Encode(in_text, ENC_UTF16_LE) + std::string(2, '\0');
}

}  // namespace

// Ten characters and a terminator need 11 bytes, and with 10 the date is refused, not cut. Years
// are padded to four digits, and a negative year adds its sign, so -0044-03-15 needs 12.
TEST(DateTimeSourcesTest, DateTextNeedsRoomForItsTerminator)
{
    const TDWDate date(2021, 3, 7);
    CheckText(SQL_TYPE_DATE, 0, date, 10, TextCase{11, "2021-03-07", ""});
    CheckText(SQL_TYPE_DATE, 0, date, 10, TextCase{10, "", "22003 invalid"});
    CheckText(SQL_TYPE_DATE, 0, TDWDate(5, 12, 31), 10, TextCase{11, "0005-12-31", ""});
    CheckText(SQL_TYPE_DATE, 0, TDWDate(-44, 3, 15), 11, TextCase{12, "-0044-03-15", ""});
    CheckText(SQL_TYPE_DATE, 0, TDWDate(2020, 2, 29), 10, TextCase{11, "2020-02-29", ""});
}

TEST(DateTimeSourcesTest, ImpossibleDateIsAFieldOverflowAndKeepsTheLength)
{
    Column column(SQL_TYPE_DATE, SQL_C_CHAR, 20);
    // 2021 is not a leap year, so this day does not exist.
    EXPECT_EQ("22008", Outcome(column.Convert(TDWDate(2021, 2, 29)).Get()));
    // 20 is the capacity given above, not the 10 characters a date would report.
    EXPECT_EQ(20, column.Length());
    EXPECT_TRUE(column.IsUntouchedFrom(0));
}

TEST(DateTimeSourcesTest, TimeTextCutsItsFractionToTheBuffer)
{
    const TDWTime time = MakeTime(13, 5, 9, 123000000);
    // Each byte less costs one fraction digit until only the point is left at 10. At 9 the bare
    // "13:05:09" and its terminator would fit, yet the value is refused, because a time with a
    // fraction must have room for the point.
    const TextCase cases[] = {
        {13, "13:05:09.123", ""},  {12, "13:05:09.12", "01004"}, {11, "13:05:09.1", "01004"},
        {10, "13:05:09.", "01004"}, {9, "", "22003 invalid"},
    };
    for (const TextCase& c : cases)
    {
        CheckText(SQL_TYPE_TIME, 3, time, 12, c);
    }
    // A zero fraction is left out even though the column declares three digits, so 9 bytes are
    // enough here.
    CheckText(SQL_TYPE_TIME, 3, MakeTime(13, 5, 9, 0), 8, TextCase{9, "13:05:09", ""});
    CheckText(SQL_TYPE_TIME, 3, MakeTime(13, 5, 9, 0), 8, TextCase{8, "", "22003 invalid"});
    // A finer value than the column declares keeps its digits, in groups of three.
    CheckText(SQL_TYPE_TIME, 3, MakeTime(13, 5, 9, 123456789), 18, TextCase{40, "13:05:09.123456789", ""});
    // .12345 needs five digits and is filled up to six, the next group of three. Likewise 5
    // billionths need all nine digits, whatever precision the column declares.
    CheckText(SQL_TYPE_TIME, 3, MakeTime(13, 5, 9, 123450000), 15, TextCase{40, "13:05:09.123450", ""});
    CheckText(SQL_TYPE_TIME, 9, MakeTime(13, 5, 9, 5), 18, TextCase{40, "13:05:09.000000005", ""});
    CheckText(SQL_TYPE_TIME, 0, MakeTime(13, 5, 9, 5), 18, TextCase{40, "13:05:09.000000005", ""});
    CheckText(SQL_TYPE_TIME, 0, MakeTime(13, 5, 9, 0), 8, TextCase{40, "13:05:09", ""});
}

TEST(DateTimeSourcesTest, TimestampTextShowsTheColumnsDigits)
{
    const TDWTimestamp value = MakeTimestamp(2021, 3, 7, MakeTime(13, 5, 9, 123000000));
    // The whole text is 23 characters. As with times, the cut may go back to the point at 21 bytes
    // but no further, so 20 is refused.
    const TextCase cases[] = {
        {24, "2021-03-07 13:05:09.123", ""},
        {23, "2021-03-07 13:05:09.12", "01004"},
        {21, "2021-03-07 13:05:09.", "01004"},
        {20, "", "22003 invalid"},
    };
    for (const TextCase& c : cases)
    {
        CheckText(SQL_TYPE_TIMESTAMP, 3, value, 23, c);
    }
    const TDWTimestamp whole = MakeTimestamp(2021, 3, 7, MakeTime(13, 5, 9, 0));
    CheckText(SQL_TYPE_TIMESTAMP, 3, whole, 19, TextCase{20, "2021-03-07 13:05:09", ""});
    CheckText(SQL_TYPE_TIMESTAMP, 3, whole, 19, TextCase{19, "", "22003 invalid"});
    // Precision 1 shows a single digit when the value needs no more. The sign of the year makes
    // the length 22 instead of 21.
    CheckText(SQL_TYPE_TIMESTAMP, 1, MakeTimestamp(-44, 3, 15, MakeTime(1, 2, 3, 500000000)), 22,
              TextCase{30, "-0044-03-15 01:02:03.5", ""});
    // The column's six digits are filled with zeros, so .12 is shown as .120000.
    CheckText(SQL_TYPE_TIMESTAMP, 6, MakeTimestamp(2021, 3, 7, MakeTime(13, 5, 9, 120000000)), 26,
              TextCase{30, "2021-03-07 13:05:09.120000", ""});
}

// The service sends values finer than the precision it declares: the text
// keeps every digit, and a cut one says so with the whole length.
TEST(DateTimeSourcesTest, TimestampTextKeepsTheDigitsOfAFinerValue)
{
    const TDWTimestamp micro = MakeTimestamp(2024, 1, 31, MakeTime(12, 34, 56, 789123000));
    const TDWTimestamp nano = MakeTimestamp(2024, 1, 31, MakeTime(12, 34, 56, 789123456));
    // The column declares three digits but the value has six, so the full text is 26 characters
    // and needs 27 bytes. In 24 bytes it looks like a complete three-digit timestamp, and only
    // 01004 and the length 26 reveal the cut.
    const TextCase microCases[] = {
        {27, "2024-01-31 12:34:56.789123", ""},
        {24, "2024-01-31 12:34:56.789", "01004"},
    };
    for (const TextCase& c : microCases)
    {
        CheckText(SQL_TYPE_TIMESTAMP, 3, micro, 26, c);
    }
    CheckText(SQL_TYPE_TIMESTAMP, 3, nano, 29, TextCase{30, "2024-01-31 12:34:56.789123456", ""});
    CheckText(SQL_TYPE_TIMESTAMP, 3, nano, 29, TextCase{27, "2024-01-31 12:34:56.789123", "01004"});
    // What the column's precision shows already stays as it was.
    CheckText(SQL_TYPE_TIMESTAMP, 3, MakeTimestamp(2024, 1, 31, MakeTime(12, 34, 56, 789000000)), 23,
              TextCase{30, "2024-01-31 12:34:56.789", ""});
}

TEST(DateTimeSourcesTest, WideTimeCountsWholeCodeUnitsWideTimestampIsNeverCut)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int64_t capacity;
        const char* text;
        const char* outcome;
    };
    const TDWTime time = MakeTime(13, 5, 9, 123000000);
    // Capacities are in bytes. The time needs 13 units, or 26 bytes; 25 bytes hold only 12 whole
    // units, so the result equals that for 24. The timestamp needs 48 bytes, and with 46 it is
    // refused where narrow text would lose a digit.
    const Case cases[] = {
        {SQL_TYPE_TIME, 26, "13:05:09.123", ""},
        {SQL_TYPE_TIME, 25, "13:05:09.12", "01004"},
        {SQL_TYPE_TIME, 24, "13:05:09.12", "01004"},
        {SQL_TYPE_TIME, 20, "13:05:09.", "01004"},
        {SQL_TYPE_TIME, 18, "", "22003 invalid"},
        {SQL_TYPE_TIMESTAMP, 48, "2021-03-07 13:05:09.123", ""},
        {SQL_TYPE_TIMESTAMP, 46, "", "22003 invalid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.capacity));
        Column column(c.sqlType, SQL_C_WCHAR, c.capacity);
        column.SourceMetadata().SetPrecision(3);
        const AutoPtr<ConversionResult> result = SQL_TYPE_TIME == c.sqlType
                                                     ? column.Convert(time)
                                                     : column.Convert(MakeTimestamp(2021, 3, 7, time));
        EXPECT_EQ(c.outcome, Outcome(result.Get()));
        // Also in bytes and without the terminator: 12 * 2 = 24 for the time and 23 * 2 = 46 for
        // the timestamp, whether or not the text was written in full.
        EXPECT_EQ(SQL_TYPE_TIME == c.sqlType ? 24 : 46, column.Length());
        const std::string wide = Utf16Terminated(c.text);
        if (std::string(c.text).empty())
        {
            EXPECT_TRUE(column.IsUntouchedFrom(0));
        }
        else
        {
            EXPECT_EQ(wide, column.BufferBytes(wide.size()));
        }
        EXPECT_TRUE(column.GuardsIntact());
    }
    // The capacity of 10 bytes is far too small, yet the length query reports no error and gives
    // the full 46, so a caller can size its buffer from it.
    Column query(SQL_TYPE_TIMESTAMP, SQL_C_WCHAR, 10);
    query.SourceMetadata().SetPrecision(3);
    const TDWTimestamp value = MakeTimestamp(2021, 3, 7, time);
    EXPECT_EQ("", Outcome(query.QueryLength(&value, sizeof(value)).Get()));
    EXPECT_EQ(46, query.Length());
}

TEST(DateTimeSourcesTest, DateInUtf32IsFourBytesACharacter)
{
    // Ten characters and the terminator at four bytes each are 44; the length leaves out the
    // terminator and is 40.
    Column column(SQL_TYPE_DATE, SQL_C_WCHAR, 44, WideAs(ENC_UTF32_LE));
    EXPECT_EQ("", Outcome(column.Convert(TDWDate(2021, 3, 7)).Get()));
    EXPECT_EQ(40, column.Length());
    EXPECT_EQ(Encode("2021-03-07", ENC_UTF32_LE) + std::string(4, '\0'), column.BufferBytes(44));
}

TEST(DateTimeSourcesTest, StructuresCopyCutOrCheckTheirFields)
{
    Column date(SQL_TYPE_DATE, SQL_C_TYPE_TIMESTAMP, 0);
    EXPECT_EQ("", Outcome(date.Convert(TDWDate(2021, 3, 7)).Get()));
    const SQL_TIMESTAMP_STRUCT midnight = date.Value<SQL_TIMESTAMP_STRUCT>();
    EXPECT_EQ(2021, midnight.year);
    EXPECT_EQ(7, midnight.day);
    // A date has no time of day, so the timestamp is midnight; one sum covers the four fields.
    EXPECT_EQ(0u, midnight.hour + midnight.minute + midnight.second + midnight.fraction);
    EXPECT_EQ(16, date.Length());

    Column timestamp(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 0);
    // Three digits keep 123000000 of 123456789, and the rest is reported as cut.
    timestamp.TargetMetadata().SetPrecision(3);
    EXPECT_EQ("01S07 down",
              Outcome(timestamp.Convert(MakeTimestamp(2021, 3, 7, MakeTime(1, 2, 3, 123456789))).Get()));
    EXPECT_EQ(123000000u, timestamp.Value<SQL_TIMESTAMP_STRUCT>().fraction);

    Column whole(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 0);
    whole.TargetMetadata().SetPrecision(9);
    EXPECT_EQ("", Outcome(whole.Convert(MakeTimestamp(2021, 3, 7, MakeTime(1, 2, 3, 123456789))).Get()));
    EXPECT_EQ(123456789u, whole.Value<SQL_TIMESTAMP_STRUCT>().fraction);

    // The column's default C type keeps the digits the C TIMESTAMP keeps by default.
    Column byDefault(SQL_TYPE_TIMESTAMP, SQL_C_DEFAULT, 16);
    EXPECT_EQ("", Outcome(byDefault.Convert(MakeTimestamp(2021, 3, 7, MakeTime(1, 2, 3, 123456000))).Get()));
    EXPECT_EQ(123456000u, byDefault.Value<SQL_TIMESTAMP_STRUCT>().fraction);
    // The same column converts again, now with digits beyond the sixth: 789 billionths are dropped
    // and reported.
    EXPECT_EQ("01S07 down",
              Outcome(byDefault.Convert(MakeTimestamp(2021, 3, 7, MakeTime(1, 2, 3, 123456789))).Get()));
    EXPECT_EQ(123456000u, byDefault.Value<SQL_TIMESTAMP_STRUCT>().fraction);

    Column toDate(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_DATE, 0);
    EXPECT_EQ("", Outcome(toDate.Convert(MakeTimestamp(2021, 3, 7, MakeTime(0, 0, 0, 0))).Get()));
    // One billionth of a second past midnight already counts as a loss, while exact midnight above
    // does not. The date is written in both cases.
    EXPECT_EQ("01S07 down", Outcome(toDate.Convert(MakeTimestamp(2021, 3, 7, MakeTime(0, 0, 0, 1))).Get()));
    EXPECT_EQ(3, toDate.Value<SQL_DATE_STRUCT>().month);

    Column toTime(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIME, 0);
    EXPECT_EQ("01S07 down", Outcome(toTime.Convert(MakeTimestamp(2021, 3, 7, MakeTime(4, 5, 6, 7))).Get()));
    EXPECT_EQ(5, toTime.Value<SQL_TIME_STRUCT>().minute);
    EXPECT_EQ(6, toTime.Length());

    Column time(SQL_TYPE_TIME, SQL_C_TYPE_TIME, 0);
    // Hour 25 is refused first, because the untouched check has to run before the next conversion
    // writes to the same column.
    EXPECT_EQ("22008", Outcome(time.Convert(MakeTime(25, 0, 0, 0)).Get()));
    EXPECT_TRUE(time.IsUntouchedFrom(0));
    EXPECT_EQ("01S07 down", Outcome(time.Convert(MakeTime(23, 59, 59, 5)).Get()));
    EXPECT_EQ(23, time.Value<SQL_TIME_STRUCT>().hour);
}

TEST(DateTimeSourcesTest, TimeToTimestampTakesTodaysLocalDate)
{
    const char* saved = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer hold the old value once setenv has
    // changed the variable. Later the pointer itself is only tested for null.
    const std::string savedZone = saved ? saved : "";
    // This zone is 14 hours ahead of UTC, so for much of the day its date differs from the UTC
    // date and a conversion that used UTC would give the wrong day.
    setenv("TZ", "Pacific/Kiritimati", 1);
    // Makes the C library take up the changed TZ before the conversion asks for the local date.
    tzset();
    Column column(SQL_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, 0);
    column.TargetMetadata().SetPrecision(6);
    const AutoPtr<ConversionResult> result = column.Convert(MakeTime(13, 5, 9, 123456789));
    const std::time_t now = std::time(nullptr);
    std::tm local;
    // Must run before TZ is restored, so that the expected date is taken in the same zone as the
    // converted one.
    localtime_r(&now, &local);
    EXPECT_EQ("01S07 down", Outcome(result.Get()));
    const SQL_TIMESTAMP_STRUCT value = column.Value<SQL_TIMESTAMP_STRUCT>();
    EXPECT_EQ(local.tm_year + 1900, value.year);
    EXPECT_EQ(local.tm_mon + 1, value.month);
    EXPECT_EQ(local.tm_mday, value.day);
    EXPECT_EQ(13, value.hour);
    EXPECT_EQ(123456000u, value.fraction);
    // An unset TZ is not the same as an empty one, so it is removed again if it was not there. The
    // EXPECT checks above do not leave the test when they fail, so this point is still reached.
    if (saved)
    {
        setenv("TZ", savedZone.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    // Without this call the library could keep the changed zone for later tests in the same
    // process.
    tzset();
}

TEST(DateTimeSourcesTest, BinaryImagesNeedTheirWholeSize)
{
    // A date image is 6 bytes and is not cut to 5 as character bytes would be. The length stays at
    // the capacity, 5.
    Column shortDate(SQL_TYPE_DATE, SQL_C_BINARY, 5);
    EXPECT_EQ("22003 invalid", Outcome(shortDate.Convert(TDWDate(2021, 3, 7)).Get()));
    EXPECT_EQ(5, shortDate.Length());
    EXPECT_TRUE(shortDate.IsUntouchedFrom(0));

    Column date(SQL_TYPE_DATE, SQL_C_BINARY, 6);
    EXPECT_EQ("", Outcome(date.Convert(TDWDate(2021, 3, 7)).Get()));
    EXPECT_EQ(6, date.Length());
    // The image starts with the year as a 16-bit number in the machine's byte order.
    EXPECT_EQ(2021, date.Value<std::int16_t>());

    Column time(SQL_TYPE_TIME, SQL_C_BINARY, 12);
    EXPECT_EQ("", Outcome(time.Convert(MakeTime(13, 5, 9, 77)).Get()));
    EXPECT_EQ(10, time.Length());
    // Hour, minute and second take two bytes each and the fraction four, with the low byte first
    // and no padding, which makes 10. The fraction is the raw 77 billionths.
    const std::uint8_t packed[10] = {13, 0, 5, 0, 9, 0, 77, 0, 0, 0};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed), 10), time.BufferBytes(10));
    // The image is shorter than the 12-byte buffer, and the last two bytes must not be filled.
    EXPECT_TRUE(time.IsUntouchedFrom(10));

    // One byte short of the ten is refused, although only the top byte of the fraction would be
    // missing.
    Column shortTime(SQL_TYPE_TIME, SQL_C_BINARY, 9);
    EXPECT_EQ("22003 invalid", Outcome(shortTime.Convert(MakeTime(13, 5, 9, 77)).Get()));
}
