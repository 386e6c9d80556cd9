// Bulk conversion from DATE, TIME and TIMESTAMP sources: structures, text in the caller's room, bytes, fields
// too wide for their text.
#include "NumberBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <ctime>

using namespace BulkTest;

namespace
{

class DateTimeBulkConverterTest : public NumberBulkTest
{
};

// Nine different fraction digits, none of them zero, show exactly where a cut fell.
const TDWTime SAMPLE_TIME = MakeTime(10, 20, 30, 123456789);

// The bytes are copied out because a string's buffer is not a timestamp object. The string must
// hold at least sizeof(TDWTimestamp) bytes, which the 16-byte elements used here do.
TDWTimestamp TimestampOf(const std::string& in_bytes)
{
    TDWTimestamp value;
    std::memcpy(&value, in_bytes.data(), sizeof(value));
    return value;
}

}  // namespace

// The fraction is cut to the application's digits, whatever the column's, as
// the single-value rule of the pair does.
TEST_F(DateTimeBulkConverterTest, TimestampKeepsTheApplicationsFractionDigits)
{
    struct Case
    {
        std::int16_t targetPrecision;
        const char* posts;
        std::uint32_t fraction;
    };
    // The fraction counts billionths of a second, so cutting to three digits turns 123456789 into
    // 123000000 instead of 123. With nine digits nothing is lost and nothing is posted.
    const Case cases[] = {{0, "01S07 down", 0}, {3, "01S07 down", 123000000}, {9, "", 123456789}};
    const std::string value = RecordBytes(MakeTimestamp(2024, 2, 29, SAMPLE_TIME));
    for (const Case& c : cases)
    {
        // The record carries nine digits even when the column declares three. Equal results for
        // both show that the column's precision plays no part.
        for (std::int16_t sourcePrecision : {3, 9})
        {
            SCOPED_TRACE(std::to_string(c.targetPrecision) + ", column " + std::to_string(sourcePrecision));
            Binding binding(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 0);
            binding.Source().SetPrecision(sourcePrecision);
            binding.Target().SetPrecision(c.targetPrecision);
            // The converter is a temporary that lives to the end of this statement, which is long
            // enough because the outcome is held by value.
            const RowOutcome row = RunOne(*Converter(binding), value, 16, 16);
            EXPECT_EQ(c.posts, row.posts);
            EXPECT_EQ(16, row.slot);
            EXPECT_EQ(c.fraction, TimestampOf(row.bytes).Fraction);
            EXPECT_EQ(30, TimestampOf(row.bytes).Second);
        }
    }
}

TEST_F(DateTimeBulkConverterTest, TimeBecomesTodaysTimestampAtTheApplicationsPrecision)
{
    // No target precision is set, and the expected fraction of 123456000 shows that six digits
    // apply by default.
    Binding binding(SQL_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, 0);
    const std::time_t now = std::time(nullptr);
    std::tm today = {};
    // The missing date is filled in from the local calendar day, so the expected one comes from
    // localtime_r and not from UTC.
    localtime_r(&now, &today);
    const RowOutcome row = RunOne(*Converter(binding), RecordBytes(SAMPLE_TIME), 16, 16);
    const TDWTimestamp value = TimestampOf(row.bytes);
    EXPECT_EQ("01S07 down", row.posts);
    // std::tm counts years from 1900 and months from 0.
    EXPECT_EQ(today.tm_year + 1900, value.Year);
    EXPECT_EQ(today.tm_mon + 1, value.Month);
    EXPECT_EQ(today.tm_mday, value.Day);
    EXPECT_EQ(10, value.Hour);
    EXPECT_EQ(123456000u, value.Fraction);
}

TEST_F(DateTimeBulkConverterTest, StructuresDropWhatTheyCannotHold)
{
    // Dropping 13:14:15 posts a truncation even though the fraction is 0. The opposite direction
    // below only adds midnight, loses nothing and posts nothing.
    Binding toDate(SQL_TYPE_TIMESTAMP, SQL_C_TYPE_DATE, 0);
    const RowOutcome date =
        RunOne(*Converter(toDate), RecordBytes(MakeTimestamp(2024, 2, 29, MakeTime(13, 14, 15, 0))), 6, 6);
    EXPECT_EQ("01S07 down", date.posts);
    EXPECT_EQ(RecordBytes(TDWDate(2024, 2, 29)), date.bytes);

    Binding toTimestamp(SQL_TYPE_DATE, SQL_C_TYPE_TIMESTAMP, 0);
    const RowOutcome midnight = RunOne(*Converter(toTimestamp), RecordBytes(TDWDate(2024, 2, 29)), 16, 16);
    EXPECT_EQ("", midnight.posts);
    EXPECT_EQ(RecordBytes(MakeTimestamp(2024, 2, 29, MakeTime(0, 0, 0, 0))), midnight.bytes);

    Binding toTime(SQL_TYPE_TIME, SQL_C_TYPE_TIME, 0);
    FakeBulkColumn times;
    // Hour 25 is refused with its element untouched, and the valid row after it is still
    // converted.
    times.Add(MakeTime(25, 0, 0, 0)).Add(MakeTime(23, 59, 59, 0));
    const std::vector<RowOutcome> rows = Run(*Converter(toTime), times, 6, 6);
    EXPECT_EQ("22008", rows[0].posts);
    EXPECT_EQ(Untouched(6), rows[0].bytes);
    EXPECT_EQ("", rows[1].posts);
    EXPECT_EQ(6, rows[1].slot);
}

// Text takes each call's target length as its room; a non-zero fraction digit
// is never dropped without 01004.
TEST_F(DateTimeBulkConverterTest, TimeTextFitsThePresetRoom)
{
    struct Case
    {
        std::int64_t preset;
        const char* posts;
        std::int64_t slot;
        const char* text;  // "" when nothing is written
    };
    // The full text has 18 characters and needs 19 bytes. In 12 bytes 11 characters stay, and in
    // 10 the text ends at the decimal point. In 9 the seconds would fit without the point, yet the
    // row is refused. The slot reports 18 in all four.
    const Case cases[] = {
        {19, "", 18, "10:20:30.123456789"},
        {12, "01004", 18, "10:20:30.12"},
        {10, "01004", 18, "10:20:30."},
        {9, "22003", 18, ""},
    };
    // One converter built for 64 bytes serves all the cases, so the differing results can come
    // only from the length of each call.
    Binding binding(SQL_TYPE_TIME, SQL_C_CHAR, 64);
    binding.Source().SetPrecision(9);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preset);
        const RowOutcome row = RunOne(*converter, RecordBytes(SAMPLE_TIME), c.preset, c.preset);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(c.slot, row.slot);
        ExpectTextOrUntouched(row, c.text);
    }
}

TEST_F(DateTimeBulkConverterTest, TimestampTextCutsFractionDigitsWithAWarning)
{
    Binding binding(SQL_TYPE_TIMESTAMP, SQL_C_CHAR, 64);
    binding.Source().SetPrecision(9);
    // Of the 25 bytes one is the terminator and 20 go to the text up to the decimal point, which
    // leaves four fraction digits. The slot reports the whole 29.
    const RowOutcome row =
        RunOne(*Converter(binding), RecordBytes(MakeTimestamp(2024, 2, 29, SAMPLE_TIME)), 25, 25);
    EXPECT_EQ("01004", row.posts);
    EXPECT_EQ(29, row.slot);
    EXPECT_EQ(std::string("2024-02-29 10:20:30.1234\0", 25), row.bytes);

    // Wide timestamp text is whole or refused.
    Binding wide(SQL_TYPE_TIMESTAMP, SQL_C_WCHAR, 64);
    // The same 29 characters need 60 bytes in UTF-16 with the terminator, so 40 bytes refuse the
    // row where narrow text would have been cut.
    wide.Source().SetPrecision(9);
    const RowOutcome refused =
        RunOne(*Converter(wide), RecordBytes(MakeTimestamp(2024, 2, 29, SAMPLE_TIME)), 40, 40);
    EXPECT_EQ("22003", refused.posts);
}

TEST_F(DateTimeBulkConverterTest, DateTextIsValidatedFirst)
{
    struct Case
    {
        TDWDate date;
        std::int64_t preset;
        bool hasBuffer;
        const char* posts;
        std::int64_t slot;
        const char* text;  // "" when nothing is written
    };
    // An impossible date posts 22008 and leaves the preset in its slot, here 20, even in a length
    // query. A valid date without room posts 22003 and reports its text length. Year 0 is refused
    // but -44 is accepted, and its sign makes the text 11 characters, so it needs 12 bytes.
    const Case cases[] = {
        {TDWDate(2023, 2, 29), 20, true, "22008", 20, ""},
        {TDWDate(2023, 2, 29), 20, false, "22008", 20, ""},
        {TDWDate(0, 1, 1), 20, true, "22008", 20, ""},
        {TDWDate(2024, 2, 29), 11, true, "", 10, "2024-02-29"},
        {TDWDate(2024, 2, 29), 10, true, "22003", 10, ""},
        {TDWDate(-44, 3, 15), 12, true, "", 11, "-0044-03-15"},
        {TDWDate(-44, 3, 15), 11, true, "22003", 11, ""},
        {TDWDate(-44, 3, 15), 4, false, "", 11, ""},
    };
    Binding binding(SQL_TYPE_DATE, SQL_C_CHAR, 64);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.date.Year) + "-" + std::to_string(c.date.Month) + "-" +
                     std::to_string(c.date.Day) + " in " + std::to_string(c.preset) +
                     (c.hasBuffer ? "" : ", length query"));
        const RowOutcome row = RunOne(*converter, RecordBytes(c.date), c.preset, c.preset, c.hasBuffer);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(c.slot, row.slot);
        // A length query has no element to inspect, so its posts and slot are the whole result.
        if (c.hasBuffer)
        {
            ExpectTextOrUntouched(row, c.text);
        }
    }
}

TEST_F(DateTimeBulkConverterTest, BytesNeedTheWholeRecord)
{
    struct Case
    {
        std::int64_t room;
        const char* posts;
        std::int64_t slot;
    };
    // The time record is 10 bytes and gets no terminator, so a room of 10 is enough. The slot
    // gives the record's size when it fits, and stays at the room of 9 when it does not.
    const Case cases[] = {{12, "", 10}, {10, "", 10}, {9, "22003", 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.room);
        Binding binding(SQL_TYPE_TIME, SQL_C_BINARY, c.room);
        const RowOutcome row = RunOne(*Converter(binding), RecordBytes(SAMPLE_TIME), c.room, c.room);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(c.slot, row.slot);
    }
}

// A time or timestamp no column holds (a field above its range, a year
// beyond four digits) has no text: its row posts 22008, is left unwritten,
// and the loop goes on.
TEST_F(DateTimeBulkConverterTest, FieldsBeyondTheirRangeFailTheirRowOnly)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        std::string bad;
    };
    // Each record has one field with a digit more than its place in the text allows, such as hour
    // 100 or year 10000, while its other fields are valid.
    const Case cases[] = {
        {SQL_TYPE_TIME, SQL_C_CHAR, RecordBytes(MakeTime(100, 0, 0, 0))},
        {SQL_TYPE_TIME, SQL_C_WCHAR, RecordBytes(MakeTime(1, 100, 0, 0))},
        {SQL_TYPE_TIMESTAMP, SQL_C_CHAR, RecordBytes(MakeTimestamp(10000, 1, 1, MakeTime(0, 0, 0, 0)))},
        {SQL_TYPE_TIMESTAMP, SQL_C_WCHAR, RecordBytes(MakeTimestamp(-10000, 1, 1, MakeTime(0, 0, 0, 0)))},
        {SQL_TYPE_TIMESTAMP, SQL_C_CHAR, RecordBytes(MakeTimestamp(2024, 1, 1, MakeTime(0, 0, 100, 0)))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType));
        Binding binding(c.sqlType, c.cType, 64);
        const std::string good = SQL_TYPE_TIME == c.sqlType
                                     ? RecordBytes(MakeTime(1, 2, 3, 0))
                                     : RecordBytes(MakeTimestamp(2024, 1, 1, MakeTime(1, 2, 3, 0)));
        // The bad row comes first, so the good one of the same type is reached only if the loop
        // survives the failure.
        FakeBulkColumn column;
        column.AddBytes(c.bad.data(), c.bad.size(), static_cast<std::int64_t>(c.bad.size()));
        column.AddBytes(good.data(), good.size(), static_cast<std::int64_t>(good.size()));
        const std::vector<RowOutcome> rows = Run(*Converter(binding), column, 64, 64);
        EXPECT_EQ("22008", rows[0].posts);
        // The refused row's slot still holds the preset of 64, not a text length, since there is
        // no text to measure.
        EXPECT_EQ(64, rows[0].slot);
        EXPECT_EQ(Untouched(64), rows[0].bytes);
        EXPECT_EQ("", rows[1].posts);
        // This shows only that the second row was written; its exact text is not compared here.
        EXPECT_NE(Untouched(64), rows[1].bytes);
    }
}
