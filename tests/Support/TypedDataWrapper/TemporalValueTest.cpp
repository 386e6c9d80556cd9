/*
 * Checks the date, time, timestamp, GUID and interval values: how text is read into their fields,
 * which errors strict reading reports, and which field values count as valid. Reading and validity
 * are largely separate steps, so a Set that succeeds may still leave an object whose IsValid() is
 * false. Error checks look at the message key and at the parameters, which carry the rejected
 * piece of text.
 */
#include "TypedTestSupport.h"

#include "Support/SupportExceptions.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWGuid.h"
#include "Support/TDWIntervals.h"

#include <cstring>
#include <ctime>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

// Strict reading throws on bad text, while lenient reading returns normally and leaves a date that
// fails IsValid().
TDWDate ParseDate(const char* in_text, bool in_strict)
{
    TDWDate date;
    date.Set(in_text, std::strlen(in_text), in_strict);
    return date;
}

TEST(TDWDateTest, ParsesTheStrictShape)
{
    const TDWDate date = ParseDate("2021-03-04", true);
    EXPECT_EQ(2021, date.Year);
    EXPECT_EQ(3, date.Month);
    EXPECT_EQ(4, date.Day);
    // The sign comes in addition to the four year digits, so this text is one character longer
    // than the usual shape.
    const TDWDate bc = ParseDate("-0044-03-15", true);
    EXPECT_EQ(-44, bc.Year);

    const SupportException format = Catch<SupportException>([]() { ParseDate("2021-3-4", true); });
    EXPECT_EQ("InvalidDateFormat", Narrow(format.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"2021-3-4"}), Params(format));
    // The dashes are in place but one position is not a digit, which makes this an error of value,
    // whereas missing digits above are an error of format.
    const SupportException value = Catch<SupportException>([]() { ParseDate("2021-0a-04", true); });
    EXPECT_EQ("InvalidDateValue", Narrow(value.GetMessageKeyOrText()));

    const TDWDate garbage = ParseDate("garbage", false);
    EXPECT_EQ(32767, garbage.Year);
    EXPECT_EQ(65535, garbage.Month);
    EXPECT_FALSE(garbage.IsValid());
    // Strictness covers the shape and the digits, not the calendar: February 30 is read without an
    // exception, and just IsValid() refuses it.
    EXPECT_FALSE(ParseDate("2021-02-30", true).IsValid());
}

TEST(TDWDateTest, Validity)
{
    EXPECT_TRUE(TDWDate::Validate(2000, 2, 29));
    // There is no year 0, so negative years shift by one for the leap rule. -1 counts as 0 and is
    // a leap year; -101 counts as -100, divisible by 100 but not by 400, and is not.
    EXPECT_TRUE(TDWDate::Validate(-1, 2, 29));
    EXPECT_FALSE(TDWDate::Validate(-101, 2, 29));
    EXPECT_FALSE(TDWDate::Validate(1900, 2, 29));
    EXPECT_FALSE(TDWDate::Validate(0, 1, 1));
    EXPECT_FALSE(TDWDate::Validate(2021, 13, 1));
}

// The start value is taken by copy and read over, so a test can see which fields Set leaves alone
// without its own object changing.
TDWTimestamp ParseTimestamp(const char* in_text, TDWTimestamp in_start = TDWTimestamp())
{
    in_start.Set(in_text, std::strlen(in_text), true);
    return in_start;
}

TEST(TDWTimestampTest, Fractions)
{
    // Fraction counts billionths of a second, so a single digit 5 is filled up to 500000000. Nine
    // digits are the most that fit, and a tenth is refused, not cut.
    EXPECT_EQ(500000000u, ParseTimestamp("2021-03-04 05:06:07.5").Fraction);
    EXPECT_EQ(123456789u, ParseTimestamp("2021-03-04 05:06:07.123456789").Fraction);

    const SupportException tenDigits =
        Catch<SupportException>([]() { ParseTimestamp("2021-03-04 05:06:07.1234567891"); });
    EXPECT_EQ("InvalidTimestampFormat", Narrow(tenDigits.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"05:06:07.1234567891"}), Params(tenDigits));

    // The reported text begins at the separator, as the date in front of it was already read.
    const SupportException separator =
        Catch<SupportException>([]() { ParseTimestamp("2021-03-04T05:06:07"); });
    EXPECT_EQ((std::vector<std::string>{"T05:06:07"}), Params(separator));
    const SupportException emptyFraction =
        Catch<SupportException>([]() { ParseTimestamp("2021-03-04 05:06:07."); });
    EXPECT_EQ("InvalidTimestampValue", Narrow(emptyFraction.GetMessageKeyOrText()));
}

TEST(TDWTimestampTest, DateOnlyAndTimeOnly)
{
    TDWTimestamp noon;
    noon.Hour = 12;
    noon.Minute = 30;
    // A bare date leaves the time fields as they were. One trailing blank is enough to announce a
    // time part, and the time is then cleared to zero.
    const TDWTimestamp kept = ParseTimestamp("2021-03-04", noon);
    EXPECT_EQ(12, kept.Hour);
    EXPECT_EQ(30, kept.Minute);
    const TDWTimestamp cleared = ParseTimestamp("2021-03-04 ", noon);
    EXPECT_EQ(0, cleared.Hour);
    EXPECT_EQ(0, TDWTimestamp("2021-03-04", 10, true).Hour);

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // A bare time takes its date from today's local calendar, so the expected year is computed the
    // same way. tm_year counts from 1900.
    const TDWTimestamp today = ParseTimestamp("05:06:07");
    EXPECT_EQ(local.tm_year + 1900, today.Year);
    EXPECT_EQ(5, today.Hour);
    EXPECT_EQ(7, today.Second);
    EXPECT_THROW(ParseTimestamp("5:06:07"), SupportException);
}

TEST(TDWTimestampTest, StrictConstructorValidates)
{
    const char* text = "2021-02-30 00:00:00";
    // The strict constructor goes further than reading the digits: it also checks the calendar,
    // and reports the whole text. The lenient form leaves an invalid object instead.
    const SupportException e =
        Catch<SupportException>([text]() { TDWTimestamp(text, std::strlen(text), true); });
    EXPECT_EQ("InvalidTimestampValue", Narrow(e.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{text}), Params(e));
    EXPECT_FALSE(TDWTimestamp(text, std::strlen(text), false).IsValid());

    // Seconds up to 61 are allowed to make room for leap seconds.
    TDWTimestamp leap = ParseTimestamp("2021-03-04 05:06:61");
    EXPECT_TRUE(leap.IsValid());
    leap.Second = 62;
    EXPECT_FALSE(leap.IsValid());
    EXPECT_TRUE(TDWTime::Validate(23, 59, 61, 0));
}

TEST(TDWTimestampTest, HashCoversValueBytesOnly)
{
    TDWTime a;
    TDWTime b;
    a.Hour = b.Hour = 5;
    a.Fraction = 1;
    b.Fraction = 2;
    // The hash of a time leaves Fraction out, so two times that differ just there collide and must
    // still be compared. The hash of a timestamp takes it in.
    EXPECT_EQ(a.Hash(reinterpret_cast<const uint8_t*>(&a), 7),
              b.Hash(reinterpret_cast<const uint8_t*>(&b), 7));
    TDWTimestamp c = ParseTimestamp("2021-03-04 05:06:07.1");
    TDWTimestamp d = ParseTimestamp("2021-03-04 05:06:07.2");
    EXPECT_NE(c.Hash(reinterpret_cast<const uint8_t*>(&c), 7),
              d.Hash(reinterpret_cast<const uint8_t*>(&d), 7));
}

TEST(TDWGuidTest, RoundTripsInUpperCase)
{
    // Blanks around the text and a matching pair of braces are accepted.
    const TDWGuid guid(" {6F9619FF-8B86-D011-B42D-00C04FC964FF} ", true);
    EXPECT_TRUE(guid.IsValid());
    EXPECT_EQ(0x6F9619FFu, guid.Data1);
    // Data1 is a number in the machine's own order, here lowest byte first, while Data4 keeps its
    // bytes in the order of the text.
    const uint8_t data1Bytes[4] = {0xFF, 0x19, 0x96, 0x6F};
    EXPECT_EQ(0, std::memcmp(&guid.Data1, data1Bytes, 4));
    EXPECT_EQ(0x8B86, guid.Data2);
    EXPECT_EQ(0xD011, guid.Data3);
    const uint8_t data4[8] = {0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF};
    EXPECT_EQ(0, std::memcmp(guid.Data4, data4, 8));

    // TEXT_LENGTH does not count the terminator, which EXPECT_STREQ needs.
    char text[TDWGuid::TEXT_LENGTH + 1];
    guid.ToCharArray(text, true);
    EXPECT_STREQ("6F9619FF-8B86-D011-B42D-00C04FC964FF", text);

    const TDWGuid lower("6f9619ff-8b86-d011-b42d-00c04fc964ff", true);
    lower.ToCharArray(text, true);
    EXPECT_STREQ("6F9619FF-8B86-D011-B42D-00C04FC964FF", text);
    EXPECT_TRUE(lower == guid);
}

TEST(TDWGuidTest, RefusesMalformedText)
{
    // A brace missing on either side, one digit too few, no text at all, and a letter that is not
    // hexadecimal.
    for (const char* text :
         {"{6F9619FF-8B86-D011-B42D-00C04FC964FF", "6F9619FF-8B86-D011-B42D-00C04FC964F", "",
          "6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FG-8B86-D011-B42D-00C04FC964FF"})
    {
        EXPECT_FALSE(TDWGuid(text, false).IsValid()) << text;
        const SupportException e = Catch<SupportException>([text]() { TDWGuid(text, true); });
        EXPECT_EQ("InvalidGuidValue", Narrow(e.GetMessageKeyOrText()));
    }
    TDWGuid a("6F9619FF-8B86-D011-B42D-00C04FC964FF", true);
    TDWGuid b = a;
    // The data still match, so this shows that equality takes the validity mark into account.
    b.m_isValid = false;
    EXPECT_FALSE(a == b);
}

TEST(TDWIntervalTest, Validity)
{
    TDWDaySecondInterval daySecond;
    daySecond.Day = 1;
    daySecond.Hour = 23;
    daySecond.Minute = 59;
    daySecond.Second = 59;
    // Far above 999999999. IsValid() does not look at the fraction of the interval, but the static
    // Validate does, so the two can disagree on the same fields.
    daySecond.Fraction = 4000000000u;
    EXPECT_TRUE(daySecond.IsValid());
    EXPECT_FALSE(TDWDaySecondInterval::Validate(1, 23, 59, 59, 4000000000u));

    TDWYearMonthInterval yearMonth;
    yearMonth.Year = 999999999;
    // Months run from 0 to 11, as twelve would be another year.
    yearMonth.Month = 11;
    EXPECT_TRUE(yearMonth.IsValid());
    yearMonth.Month = 12;
    EXPECT_FALSE(yearMonth.IsValid());
}

}  // namespace
