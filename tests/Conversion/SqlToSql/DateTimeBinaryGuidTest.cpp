// SQL dates, times, timestamps, binaries and GUIDs into their own types, text and binary images.
#include "SqlToSqlTestSupport.h"

#include "fakes/Conversion/DateTimeValues.h"

#include "Support/ConversionUtilities.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace SqlToSqlTest;
using Orlek::Support::Fake::MakeTime;
using Orlek::Support::Fake::MakeTimestamp;

namespace
{

// Converts dates, times, timestamps, binaries, GUIDs and a few fixed-size values into text, byte
// images or one another, and checks the outcome, the content and the length in bytes. Source cells
// are filled first, then converted into a target whose shape sets its precision, encoding or
// buffer size, since these decide what is cut and what is refused. Lengths count bytes without the
// terminator, so wide text reports two or four bytes for each of the characters used here. One
// test changes a global formatting flag and must put it back, because the flag is shared by the
// whole process.
struct DateCase
{
    TDWDate date;
    const char* text;
    const char* outcome;
};

TEST(DateTimeBinaryGuidTest, DatesAreWrittenAsTenOrElevenCharacters)
{
    // The minus sign of a year before zero adds the eleventh character. 2023 is not a leap year,
    // so its 29 February is refused with 22008 and not moved to another day.
    const DateCase cases[] = {
        {TDWDate{2024, 2, 29}, "2024-02-29", ""},
        {TDWDate{-44, 3, 15}, "-0044-03-15", ""},
        {TDWDate{2023, 2, 29}, "", "22008"},
    };
    for (const DateCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Cell from(SQL_TYPE_DATE);
        Cell to(SQL_VARCHAR);
        from.Set(c.date);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        if ('\0' == c.outcome[0])
        {
            EXPECT_EQ(c.text, to.Bytes());
            EXPECT_EQ(static_cast<std::int64_t>(std::string(c.text).size()), to.ConvertedLength());
        }
        else
        {
            // A refused date must leave the length alone; -99 is a value that no written text
            // could produce.
            EXPECT_EQ(-99, to.ConvertedLength());
        }
    }
}

struct TimeCase
{
    std::int16_t precision;
    bool keepZero;
    // In billionths of a second, so 120000000 is .12 whatever the precision is.
    std::uint32_t fraction;
    const char* text;
    const char* outcome;
};

TEST(DateTimeBinaryGuidTest, TimesShowTheSourcePrecision)
{
    // Precision 3 pads .12 to .120. Precision 1 cuts it to .1 and warns with 01004, but precision
    // 0 leaves out the whole fraction without a warning. A zero fraction is left out even at
    // precision 3, unless the flag asks for it to be kept as .000.
    const TimeCase cases[] = {
        {3, false, 120000000, "07:08:09.120", ""}, {1, false, 120000000, "07:08:09.1", "01004"},
        {0, false, 120000000, "07:08:09", ""},     {3, false, 0, "07:08:09", ""},
        {3, true, 0, "07:08:09.000", ""},
    };
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The flag is static and outlives the row, so its old value is saved before the row sets
        // its own.
        const bool saved = ConversionUtilities::s_keepZeroTimeFraction;
        ConversionUtilities::s_keepZeroTimeFraction = c.keepZero;
        Cell from(SQL_TYPE_TIME, Precision(c.precision));
        Cell to(SQL_VARCHAR);
        from.Set(MakeTime(7, 8, 9, c.fraction));
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // Restored straight after the conversion. A failed EXPECT_EQ does not leave the loop, so a
        // mismatch above still reaches this line.
        ConversionUtilities::s_keepZeroTimeFraction = saved;
        EXPECT_EQ(c.text, to.Bytes());
        EXPECT_EQ(static_cast<std::int64_t>(std::string(c.text).size()), to.ConvertedLength());
    }
}

TEST(DateTimeBinaryGuidTest, TimestampFractionCutByTheSourcePrecisionIsFractionalTruncation)
{
    Cell nine(SQL_TYPE_TIMESTAMP, Precision(9));
    Cell wide(SQL_WVARCHAR);
    nine.Set(MakeTimestamp(2001, 2, 3, MakeTime(4, 5, 6, 7)));
    EXPECT_EQ("", Outcome(Convert(nine, wide)));
    EXPECT_EQ("2001-02-03 04:05:06.000000007", wide.Text());
    // The text has 29 characters of two bytes each.
    EXPECT_EQ(58, wide.ConvertedLength());

    Cell six(SQL_TYPE_TIMESTAMP, Precision(6));
    six.Set(MakeTimestamp(2001, 2, 3, MakeTime(4, 5, 6, 7)));
    // Six digits cannot show a fraction of 7 billionths. The loss is reported as 01S07 without a
    // direction, while a TIME that loses digits on its way to text reports 01004.
    EXPECT_EQ("01S07 invalid", Outcome(Convert(six, wide)));
    EXPECT_EQ("2001-02-03 04:05:06.000000", wide.Text());
}

// A target that stays short takes fewer fraction digits, or nothing.
TEST(DateTimeBinaryGuidTest, ShortTextTargetLowersThePrecision)
{
    Cell from(SQL_TYPE_TIME, Precision(3));
    from.Set(MakeTime(7, 8, 9, 120000000));
    // Eleven bytes hold ten characters and the terminator, which leaves room for one fraction
    // digit of .120. The length is then 10, the size of the shortened text and not of the full
    // one.
    Cell fewer(SQL_VARCHAR, Shape(), 11);
    EXPECT_EQ("01004", Outcome(Convert(from, fewer)));
    EXPECT_EQ("07:08:09.1", fewer.Bytes());
    EXPECT_EQ(10, fewer.ConvertedLength());
    // The time without a fraction needs eight characters and a terminator, so eight bytes are too
    // few and the conversion fails instead of cutting the seconds.
    Cell none(SQL_VARCHAR, Shape(), 8);
    EXPECT_EQ("22003 invalid", Outcome(Convert(from, none)));
}

TEST(DateTimeBinaryGuidTest, ValuesMoveBetweenDatesTimesAndTimestamps)
{
    Cell stamp(SQL_TYPE_TIMESTAMP, Precision(9));
    stamp.Set(MakeTimestamp(2001, 2, 3, MakeTime(4, 5, 6, 123456789)));
    Cell time(SQL_TYPE_TIME, Precision(3));
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(stamp, time)));
    EXPECT_EQ(123000000u, time.Get<TDWTime>().Fraction);
    EXPECT_EQ(4, time.Get<TDWTime>().Hour);
    Cell date(SQL_TYPE_DATE);
    // A date has no place for the time of day, so dropping 04:05:06 raises the same warning as
    // cutting fraction digits.
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(stamp, date)));
    EXPECT_EQ(3, date.Get<TDWDate>().Day);
    Cell back(SQL_TYPE_TIMESTAMP);
    // Going back, the time of day is filled with zeros, and since nothing is lost there is no
    // warning.
    EXPECT_EQ("", Outcome(Convert(date, back)));
    EXPECT_EQ(2001, back.Get<TDWTimestamp>().Year);
    EXPECT_EQ(0, back.Get<TDWTimestamp>().Hour);

    Cell clock(SQL_TYPE_TIME);
    clock.Set(MakeTime(1, 2, 3, 0));
    Cell today(SQL_TYPE_TIMESTAMP);
    const std::time_t now = std::time(nullptr);
    std::tm local;
    // A time turned into a timestamp takes the current date, so the expected year comes from the
    // clock in local time. tm_year counts from 1900, hence the addition below.
    localtime_r(&now, &local);
    EXPECT_EQ("", Outcome(Convert(clock, today)));
    EXPECT_EQ(local.tm_year + 1900, today.Get<TDWTimestamp>().Year);
    EXPECT_EQ(2, today.Get<TDWTimestamp>().Minute);
}

TEST(DateTimeBinaryGuidTest, FixedValuesBecomeTheirByteImages)
{
    Cell time(SQL_TYPE_TIME);
    // The fraction has four different bytes so that their order shows in the image.
    time.Set(MakeTime(1, 2, 3, 0x04050607));
    Cell bytes(SQL_VARBINARY);
    EXPECT_EQ("", Outcome(Convert(time, bytes)));
    // Three 16-bit fields and the 32-bit fraction follow one another without a gap, low byte
    // first, which makes 10 bytes. The explicit length is needed because the image contains zero
    // bytes.
    EXPECT_EQ(std::string("\x01\x00\x02\x00\x03\x00\x07\x06\x05\x04", 10), bytes.Bytes());
    EXPECT_EQ(10, bytes.ConvertedLength());

    Cell integer(SQL_INTEGER);
    integer.Set(std::int32_t(0x01020304));
    EXPECT_EQ("", Outcome(Convert(integer, bytes)));
    EXPECT_EQ(std::string("\x04\x03\x02\x01", 4), bytes.Bytes());

    Cell exact(SQL_NUMERIC, Precision(10, 2));
    exact.SetExact("-1.25");
    EXPECT_EQ("", Outcome(Convert(exact, bytes)));
    EXPECT_EQ(68, bytes.ConvertedLength());
    const std::string image = bytes.Bytes();
    // -1.25 is -125 times ten to the power -2: the first four bytes are -2 and the next ones 125,
    // or 0x7D, both low byte first. The sign is not part of the digits but shows at byte 64.
    EXPECT_EQ(std::string("\xFE\xFF\xFF\xFF\x7D\x00\x00\x00", 8), image.substr(0, 8));
    EXPECT_EQ('\xFF', image[64]);

    Cell interval(SQL_INTERVAL_DAY_TO_SECOND);
    interval.Set(TDWDaySecondInterval{1, 2, 3, 4, 5, true});
    EXPECT_EQ("", Outcome(Convert(interval, bytes)));
    EXPECT_EQ(24, bytes.ConvertedLength());
    EXPECT_EQ(std::string("\x01\x00\x00\x00\x02", 5), bytes.Bytes().substr(0, 5));
    // Five 32-bit fields take 20 bytes, so the sign flag is at offset 20 and padding completes the
    // 24.
    EXPECT_EQ('\x01', bytes.Bytes()[20]);
}

TEST(DateTimeBinaryGuidTest, BytesAreWrittenAsHexadecimalText)
{
    Cell from(SQL_BINARY);
    from.SetBytes("\x0A\xFF");
    Cell narrow(SQL_CHAR);
    EXPECT_EQ("", Outcome(Convert(from, narrow)));
    EXPECT_EQ("0AFF", narrow.Bytes());
    EXPECT_EQ(4, narrow.ConvertedLength());
    Cell wide(SQL_WCHAR, Encoded(ENC_UTF32_LE));
    EXPECT_EQ("", Outcome(Convert(from, wide)));
    EXPECT_EQ("0AFF", wide.Text());
    // Four characters of four bytes each in UTF-32.
    EXPECT_EQ(16, wide.ConvertedLength());
    // Four bytes leave room for three characters and the terminator, but a byte is never split
    // into a single digit, so only "0A" is written. The length still reports the 4 characters of
    // the full text.
    Cell cut(SQL_VARCHAR, Shape(), 4);
    EXPECT_EQ("01004", Outcome(Convert(from, cut)));
    EXPECT_EQ("0A", cut.Bytes());
    EXPECT_EQ(4, cut.ConvertedLength());
}

TEST(DateTimeBinaryGuidTest, GuidsAreWrittenAsThirtySixCharacters)
{
    Cell from(SQL_GUID);
    from.Set(TDWGuid("01234567-89AB-CDEF-0123-456789ABCDEF", true));
    Cell wide(SQL_WCHAR);
    EXPECT_EQ("", Outcome(Convert(from, wide)));
    EXPECT_EQ("01234567-89AB-CDEF-0123-456789ABCDEF", wide.Text());
    EXPECT_EQ(72, wide.ConvertedLength());
    Cell same(SQL_GUID);
    EXPECT_EQ("", Outcome(Convert(from, same)));
    EXPECT_TRUE(same.Get<TDWGuid>() == from.Get<TDWGuid>());
    // A GUID needs all its 36 characters, so a shorter buffer is refused and not filled with a cut
    // text as hexadecimal digits are.
    Cell shortText(SQL_VARCHAR, Shape(), 35);
    EXPECT_EQ("22003 invalid", Outcome(Convert(from, shortText)));
}

}  // namespace
