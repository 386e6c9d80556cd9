// Bulk conversion from interval columns into CHAR, WCHAR, NUMERIC and BINARY arrays: the literal and its
// cuts, the NUMERIC forms of the leading field and of seconds, and the record's bytes.
#include "IntervalBulkTestSupport.h"

#include "Support/ConversionUtilities.h"
#include "fakes/Conversion/ApplicationStructs.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;

namespace
{

// Feeds single interval records through bulk converters whose targets are text, NUMERIC or raw
// bytes, and compares element, length slot and posts with a table. Text and Numeric build the
// binding, RecordBytes supplies the source row, and CheckAll or Check runs it. An empty expected
// string means the element must stay untouched, and even then the slot is checked. Loss of
// fraction digits posts 01S07 and a value that does not fit posts 22003. Where a post has a
// direction it follows the sign: cutting 5.007 goes down, cutting -5.007 goes up.
class IntervalTextAndBytesBulkTest : public IntervalBulkFixture
{
};

// Changes just the driver manager's encoding and leaves the rest at their defaults. That one field
// decides how many bytes a SQL_C_WCHAR unit takes in the cases below: four for UTF-32, two for
// UTF-16.
ProcessEncodings WideUnits(EncodingType in_encoding)
{
    ProcessEncodings encodings;
    encodings.driverManager = in_encoding;
    return encodings;
}

// The 7 is a bare count whose weight comes from the binding's fractional precision: at precision 3
// it reads .007.
const std::string SECONDS_5_007 = RecordBytes(TDWSecondInterval{5, 7});
const std::string HOUR_TO_MINUTE_12_05 = RecordBytes(TDWHourMinuteInterval{12, 5});

}  // namespace

// The room includes the terminator, so "5-03" needs 5 bytes and is refused in 4, while the slot
// still reports 4, the length without terminator. A cut literal differs: "5.007" in 4 bytes leaves
// "5.0" and a slot of 3, the length written.
TEST_F(IntervalTextAndBytesBulkTest, CharTakesTheLiteralOrNothing)
{
    // The literals below have one-digit leading fields such as "5-03". With padding on they would
    // be a byte longer and the exact rooms would no longer match, so the test stops here instead
    // of failing row by row.
    ASSERT_FALSE(ConversionUtilities::s_padIntervalLeadingField);
    // Expected texts are built with an explicit length because a std::string made from a plain
    // literal ends at the first NUL; the terminator would then drop out of the comparison.
    CheckAll({
        {"5-03 in 5 bytes", Text(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 5),
         RecordBytes(TDWYearMonthInterval{5, 3}), std::string("5-03\0", 5), 4, ""},
        {"5-03 in 4 bytes", Text(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 4),
         RecordBytes(TDWYearMonthInterval{5, 3}), "", 4, "22003 invalid"},
        {"-5", Text(SQL_INTERVAL_HOUR, SQL_C_CHAR, 20), RecordBytes(TDWSingleFieldInterval{5, true}),
         std::string("-5\0", 3), 2, ""},
        {"99 23", Text(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_CHAR, 20), RecordBytes(TDWDayHourInterval{99, 23}),
         std::string("99 23\0", 6), 5, ""},
        {"-2 03:04", Text(SQL_INTERVAL_DAY_TO_MINUTE, SQL_C_CHAR, 20),
         RecordBytes(TDWDayMinuteInterval{2, 3, 4, true}), std::string("-2 03:04\0", 9), 8, ""},
        {"1 02:03:04.000005", Text(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, 40),
         RecordBytes(TDWDaySecondInterval{1, 2, 3, 4, 5}), std::string("1 02:03:04.000005\0", 18), 17, ""},
        {"25:01:02.007", Text(SQL_INTERVAL_HOUR_TO_SECOND, SQL_C_CHAR, 20, 3),
         RecordBytes(TDWHourSecondInterval{25, 1, 2, 7}), std::string("25:01:02.007\0", 13), 12, ""},
        {"61:00 without fraction", Text(SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_CHAR, 20, 0),
         RecordBytes(TDWMinuteSecondInterval{61, 0, 0}), std::string("61:00\0", 6), 5, ""},
        // Seconds are cut once the room holds more than the sign and digits of the leading field.
        {"5.007 in 6 bytes", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 6, 3), SECONDS_5_007,
         std::string("5.007\0", 6), 5, ""},
        {"5.007 in 4 bytes", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 4, 3), SECONDS_5_007,
         std::string("5.0\0", 4), 3, "01S07 down"},
        {"-5.007 in 4 bytes", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 4, 3),
         RecordBytes(TDWSecondInterval{5, 7, true}), std::string("-5.\0", 4), 3, "01S07 up"},
        {"5.007 in 3 bytes", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 3, 3), SECONDS_5_007, "", 5,
         "22003 invalid"},
        {"-5-03 in 6 bytes", Text(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 6),
         RecordBytes(TDWYearMonthInterval{5, 3, true}), std::string("-5-03\0", 6), 5, ""},
        {"-5-03 in 5 bytes", Text(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 5),
         RecordBytes(TDWYearMonthInterval{5, 3, true}), "", 5, "22003 invalid"},
        {"12:05 in 6 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_CHAR, 6), HOUR_TO_MINUTE_12_05,
         std::string("12:05\0", 6), 5, ""},
        {"12:05 in 5 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_CHAR, 5), HOUR_TO_MINUTE_12_05, "", 5,
         "22003 invalid"},
        {"5 s without fraction", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 6, 0),
         RecordBytes(TDWSecondInterval{5, 0}), std::string("5\0", 2), 1, ""},
    });
}

TEST_F(IntervalTextAndBytesBulkTest, PaddingFillsTheLeadingFieldToItsPrecision)
{
    // It needs a name: an unnamed temporary would be destroyed at the end of its own statement,
    // before CheckAll runs.
    const Orlek::Support::Fake::ScopedIntervalPadding padding;
    // Text sets a leading precision of 2, so 5 becomes "05". With three fraction digits that makes
    // "05.007", six characters plus terminator, which exactly fills the 7 bytes.
    CheckAll({
        {"05.007", Text(SQL_INTERVAL_SECOND, SQL_C_CHAR, 7, 3), SECONDS_5_007, std::string("05.007\0", 7), 6,
         ""},
        {"05-03", Text(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 10), RecordBytes(TDWYearMonthInterval{5, 3}),
         std::string("05-03\0", 6), 5, ""},
    });
}

// The slot holds the literal's code units in bytes; the widened literal goes whole or not at all.
TEST_F(IntervalTextAndBytesBulkTest, WideCharInTwoAndFourByteUnits)
{
    // Five characters of four bytes give the slot of 20, and the terminator brings the need to 24.
    // One byte less refuses the whole literal, yet the slot keeps 20.
    CheckAll(
        {
            {"12:05 in 24 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 24), HOUR_TO_MINUTE_12_05,
             Widened(std::string("12:05\0", 6), 4), 20, ""},
            {"12:05 in 23 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 23), HOUR_TO_MINUTE_12_05,
             "", 20, "22003 invalid"},
            {"12:05 in 5 bytes, too short even narrow", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 5),
             HOUR_TO_MINUTE_12_05, "", 20, "22003 invalid"},
        },
        WideUnits(ENC_UTF32_LE));
    // With two-byte units the same literal needs 10 + 2 = 12 bytes. For "5.007" the post matches
    // the CHAR case with as many units: 8 bytes are four units and post a truncation, 6 bytes are
    // three units and post 22003. Unlike CHAR, the truncated text is not written and the slot
    // stays at the full 10.
    CheckAll(
        {
            {"12:05 in 12 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 12), HOUR_TO_MINUTE_12_05,
             Widened(std::string("12:05\0", 6), 2), 10, ""},
            {"12:05 in 11 bytes", Text(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_WCHAR, 11), HOUR_TO_MINUTE_12_05,
             "", 10, "22003 invalid"},
            {"5.007 in 8 bytes, a truncation written nowhere", Text(SQL_INTERVAL_SECOND, SQL_C_WCHAR, 8, 3),
             SECONDS_5_007, "", 10, "01S07 down"},
            {"5.007 in 6 bytes", Text(SQL_INTERVAL_SECOND, SQL_C_WCHAR, 6, 3), SECONDS_5_007, "", 10,
             "22003 invalid"},
        },
        WideUnits(ENC_UTF16_LE));
}

// Seconds keep the bound precision and scale, so 2.005 at scale 2 is stored as 200 and loses .005,
// while scale 3 stores 2005 exactly. A lone leading field instead gets precision 2 and scale 0 in
// the structure, even when NUMERIC(10,0) is bound.
TEST_F(IntervalTextAndBytesBulkTest, NumericTakesSecondsAtTheScaleAndLeadingFieldsWhole)
{
    const std::string seconds = RecordBytes(TDWSecondInterval{2, 5});
    // The sign byte is 1 for positive and 0 for negative. NUMERIC(3,1) leaves two whole digits, so
    // 100 hours does not fit and -100 is refused as small. The slot is 19, the size of the NUMERIC
    // structure, for refused values too.
    CheckAll({
        {"2.005 s into NUMERIC(10,2)", Numeric(SQL_INTERVAL_SECOND, 10, 2), seconds,
         NumericStruct(10, 2, 1, 200), 19, "01S07 down"},
        {"2.005 s into NUMERIC(10,3)", Numeric(SQL_INTERVAL_SECOND, 10, 3), seconds,
         NumericStruct(10, 3, 1, 2005), 19, ""},
        {"-2.005 s into NUMERIC(10,2)", Numeric(SQL_INTERVAL_SECOND, 10, 2),
         RecordBytes(TDWSecondInterval{2, 5, true}), NumericStruct(10, 2, 0, 200), 19, "01S07 up"},
        {"123456 s into NUMERIC(5,0)", Numeric(SQL_INTERVAL_SECOND, 5, 0),
         RecordBytes(TDWSecondInterval{123456, 0}), "", 19, "22003 large"},
        {"12 min into NUMERIC(10,0)", Numeric(SQL_INTERVAL_MINUTE, 10, 0),
         RecordBytes(TDWSingleFieldInterval{12}), NumericStruct(2, 0, 1, 12), 19, ""},
        {"-99 days into NUMERIC(5,0)", Numeric(SQL_INTERVAL_DAY, 5, 0),
         RecordBytes(TDWSingleFieldInterval{99, true}), NumericStruct(2, 0, 0, 99), 19, ""},
        {"100 h into NUMERIC(3,1)", Numeric(SQL_INTERVAL_HOUR, 3, 1),
         RecordBytes(TDWSingleFieldInterval{100}), "", 19, "22003 large"},
        {"-100 h into NUMERIC(3,1)", Numeric(SQL_INTERVAL_HOUR, 3, 1),
         RecordBytes(TDWSingleFieldInterval{100, true}), "", 19, "22003 small"},
        {"2 s into NUMERIC(10,2)", Numeric(SQL_INTERVAL_SECOND, 10, 2), RecordBytes(TDWSecondInterval{2, 0}),
         NumericStruct(10, 2, 1, 200), 19, ""},
        {"12 h into NUMERIC(10,0)", Numeric(SQL_INTERVAL_HOUR, 10, 0),
         RecordBytes(TDWSingleFieldInterval{12}), NumericStruct(2, 0, 1, 12), 19, ""},
        {"100 min into NUMERIC(3,1)", Numeric(SQL_INTERVAL_MINUTE, 3, 1),
         RecordBytes(TDWSingleFieldInterval{100}), "", 19, "22003 large"},
    });
}

// The record as it lies in the segment, when the binding holds all of it.
TEST_F(IntervalTextAndBytesBulkTest, BinaryNeedsTheWholeRecord)
{
    struct Source
    {
        std::int16_t sqlType;
        std::string record;
        std::int64_t size;
    };
    // Each size is four bytes per field plus four for the sign flag and its padding: one field
    // gives 8, and the five fields of day to second, fraction included, give 24.
    const Source sources[] = {
        {SQL_INTERVAL_YEAR, RecordBytes(TDWSingleFieldInterval{5}), 8},
        {SQL_INTERVAL_MONTH, RecordBytes(TDWSingleFieldInterval{27, true}), 8},
        {SQL_INTERVAL_DAY, RecordBytes(TDWSingleFieldInterval{3}), 8},
        {SQL_INTERVAL_HOUR, RecordBytes(TDWSingleFieldInterval{49}), 8},
        {SQL_INTERVAL_MINUTE, RecordBytes(TDWSingleFieldInterval{90}), 8},
        {SQL_INTERVAL_YEAR_TO_MONTH, RecordBytes(TDWYearMonthInterval{5, 3}), 12},
        {SQL_INTERVAL_SECOND, RecordBytes(TDWSecondInterval{2, 5}), 12},
        {SQL_INTERVAL_HOUR_TO_MINUTE, HOUR_TO_MINUTE_12_05, 12},
        {SQL_INTERVAL_DAY_TO_HOUR, RecordBytes(TDWDayHourInterval{99, 23}), 12},
        {SQL_INTERVAL_DAY_TO_MINUTE, RecordBytes(TDWDayMinuteInterval{2, 3, 4}), 16},
        {SQL_INTERVAL_MINUTE_TO_SECOND, RecordBytes(TDWMinuteSecondInterval{61, 0, 9}), 16},
        {SQL_INTERVAL_HOUR_TO_SECOND, RecordBytes(TDWHourSecondInterval{25, 1, 2, 7}), 20},
        {SQL_INTERVAL_DAY_TO_SECOND, RecordBytes(TDWDaySecondInterval{1, 2, 3, 4, 5}), 24},
    };
    for (const Source& source : sources)
    {
        SCOPED_TRACE(source.sqlType);
        // The rooms below are derived from this size, so a changed record layout must end the test
        // here and not show up as odd conversion results.
        ASSERT_EQ(static_cast<std::size_t>(source.size), source.record.size());
        // The padding after the record's sign flag arrives as zeros.
        const std::string image = source.record.substr(0, source.record.size() - 3) + std::string(3, '\0');
        // The expected bytes are the zero-padded image and not the source record, whose padding
        // bytes may hold anything.
        Check({"room for the record", Text(source.sqlType, SQL_C_BINARY, source.size), source.record, image,
               source.size, ""});
        // Here the slot reports the room, size - 1, and not the full size needed, which is where
        // BINARY differs from the refused text cases.
        Check({"one byte short", Text(source.sqlType, SQL_C_BINARY, source.size - 1), source.record, "",
               source.size - 1, "22003 invalid"});
    }
}
