// SQL interval values into C intervals, bytes, literal text and numbers.
#include "SqlToCTestSupport.h"

#include "Support/ConversionUtilities.h"
#include "Support/ErrorException.h"
#include "Support/TDWIntervals.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace SqlToCTest;

namespace
{

// Sets the two members one by one; the bytes behind the sign flag stay unset, so a test must not
// compare them.
TDWSingleFieldInterval Single(std::uint32_t in_value, bool in_isNegative = false)
{
    TDWSingleFieldInterval value;
    value.Value = in_value;
    value.IsNegative = in_isNegative;
    return value;
}

// The fraction is a count whose unit comes from the column's precision: 5 means .5 at precision 1,
// .005 at 3 and .000005 at 6.
TDWSecondInterval Seconds(std::uint32_t in_second, std::uint32_t in_fraction, bool in_isNegative = false)
{
    TDWSecondInterval value;
    value.Second = in_second;
    value.Fraction = in_fraction;
    value.IsNegative = in_isNegative;
    return value;
}

// The fields are unsigned, and the one flag gives the sign of the whole interval.
TDWDaySecondInterval DaySecond(std::uint32_t in_day, std::uint32_t in_hour, std::uint32_t in_minute,
                               std::uint32_t in_second, std::uint32_t in_fraction, bool in_isNegative)
{
    TDWDaySecondInterval value;
    value.Day = in_day;
    value.Hour = in_hour;
    value.Minute = in_minute;
    value.Second = in_second;
    value.Fraction = in_fraction;
    value.IsNegative = in_isNegative;
    return value;
}

SQL_INTERVAL_STRUCT IntervalIn(const Column& in_column)
{
    return in_column.Value<SQL_INTERVAL_STRUCT>();
}

// A column of an interval type with its leading and fractional precision.
struct IntervalColumn : Column
{
    IntervalColumn(std::int16_t in_sqlType, std::int16_t in_cType, std::int64_t in_bufferLength,
                   std::uint64_t in_leading = 2, std::int16_t in_precision = 6,
                   const Encodings& in_encodings = Encodings())
        : Column(in_sqlType, in_cType, in_bufferLength, in_encodings)
    {
        // These describe the source. The target's precision is separate, and tests that depend on
        // it set it through TargetMetadata before converting.
        SourceMetadata().SetLengthOrIntervalPrecision(in_leading);
        SourceMetadata().SetPrecision(in_precision);
    }
};

}  // namespace

TEST(IntervalSourcesTest, IntervalsAreReExpressedInTheTargetsFields)
{
    IntervalColumn days(SQL_INTERVAL_DAY, SQL_C_INTERVAL_HOUR, 28);
    EXPECT_EQ("", Outcome(days.Convert(Single(3)).Get()));
    SQL_INTERVAL_STRUCT value = IntervalIn(days);
    EXPECT_EQ(SQL_IS_HOUR, value.interval_type);
    EXPECT_EQ(0, value.interval_sign);
    EXPECT_EQ(72u, value.intval.day_second.hour);
    // The fields are unsigned, so a sum of 0 checks both at once.
    EXPECT_EQ(0u, value.intval.day_second.day + value.intval.day_second.minute);
    EXPECT_EQ(28, days.Length());

    IntervalColumn minutes(SQL_INTERVAL_MINUTE, SQL_C_INTERVAL_DAY_TO_HOUR, 28);
    // 1530 minutes are 1 day (1440), 1 hour (60) and 30 minutes. The target has no minutes, so the
    // 30 are dropped with a warning.
    EXPECT_EQ("01S07 down", Outcome(minutes.Convert(Single(1530)).Get()));
    value = IntervalIn(minutes);
    EXPECT_EQ(1u, value.intval.day_second.day);
    EXPECT_EQ(1u, value.intval.day_second.hour);
    // The cut goes toward zero, so a negative interval rises and the word turns to "up".
    EXPECT_EQ("01S07 up", Outcome(minutes.Convert(Single(1530, true)).Get()));
    EXPECT_EQ(1, IntervalIn(minutes).interval_sign);
    // 1500 is exactly 1440 + 60; nothing is lost and nothing is posted.
    EXPECT_EQ("", Outcome(minutes.Convert(Single(1500)).Get()));

    IntervalColumn months(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_YEAR, 28);
    // 30 months are 2 years and 6 months; a target with years only loses the 6.
    EXPECT_EQ("01S07 down", Outcome(months.Convert(Single(30)).Get()));
    EXPECT_EQ(2u, IntervalIn(months).intval.year_month.year);
    IntervalColumn split(SQL_INTERVAL_MONTH, SQL_C_INTERVAL_YEAR_TO_MONTH, 28);
    EXPECT_EQ("", Outcome(split.Convert(Single(30)).Get()));
    EXPECT_EQ(2u, IntervalIn(split).intval.year_month.year);
    EXPECT_EQ(6u, IntervalIn(split).intval.year_month.month);
    TDWYearMonthInterval yearMonth;
    yearMonth.Year = 2;
    yearMonth.Month = 6;
    // The reverse direction: 2 * 12 + 6 = 30 months, and the year field must stay 0 so that the
    // years are not counted twice.
    IntervalColumn folded(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_INTERVAL_MONTH, 28);
    EXPECT_EQ("", Outcome(folded.Convert(yearMonth).Get()));
    EXPECT_EQ(30u, IntervalIn(folded).intval.year_month.month);
    EXPECT_EQ(0u, IntervalIn(folded).intval.year_month.year);
}

TEST(IntervalSourcesTest, OnlySecondsAndDayToHourCheckTheLeadingPrecision)
{
    IntervalColumn seconds(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_SECOND, 28);
    // 1 day 02:03:04 is 86400 + 7200 + 180 + 4 = 93784 seconds. Its five digits are too many for
    // the target's leading precision, and the negative sign makes it "small". The structure is
    // filled in full all the same.
    EXPECT_EQ("22015 small", Outcome(seconds.Convert(DaySecond(1, 2, 3, 4, 5, true)).Get()));
    SQL_INTERVAL_STRUCT value = IntervalIn(seconds);
    EXPECT_EQ(93784u, value.intval.day_second.second);
    EXPECT_EQ(5u, value.intval.day_second.fraction);
    EXPECT_EQ(1, value.interval_sign);

    TDWDayHourInterval dayHour;
    dayHour.Day = 100;
    dayHour.Hour = 5;
    // Day 100 is refused until the target's leading precision is raised to 3. The source's
    // precision is 2 in both columns, so it is the target's that counts.
    IntervalColumn narrow(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR, 28);
    EXPECT_EQ("22015 large", Outcome(narrow.Convert(dayHour).Get()));
    EXPECT_EQ(100u, IntervalIn(narrow).intval.day_second.day);
    IntervalColumn wide(SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR, 28);
    wide.TargetMetadata().SetLengthOrIntervalPrecision(3);
    EXPECT_EQ("", Outcome(wide.Convert(dayHour).Get()));

    // A day target takes 1000 without complaint, although the same default precision refused day
    // 100 in the day-to-hour target above.
    IntervalColumn days(SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28);
    EXPECT_EQ("", Outcome(days.Convert(Single(1000)).Get()));
    EXPECT_EQ(1000u, IntervalIn(days).intval.day_second.day);
}

TEST(IntervalSourcesTest, DefaultCTypeTakesLeadingPrecisionTwo)
{
    IntervalColumn column(SQL_INTERVAL_SECOND, SQL_C_DEFAULT, 28);
    // This 9 must have no effect: with the default C type, 150 is still refused as longer than two
    // digits. The value is stored nevertheless.
    column.TargetMetadata().SetLengthOrIntervalPrecision(9);
    EXPECT_EQ("22015 large", Outcome(column.Convert(Seconds(150, 7)).Get()));
    const SQL_INTERVAL_STRUCT value = IntervalIn(column);
    EXPECT_EQ(SQL_IS_SECOND, value.interval_type);
    EXPECT_EQ(150u, value.intval.day_second.second);
}

// Beyond 32 bits the structure holds no field: zeros with the type and sign.
TEST(IntervalSourcesTest, LeadingFieldBeyondThirtyTwoBitsOverflowsBySign)
{
    IntervalColumn column(SQL_INTERVAL_DAY, SQL_C_INTERVAL_SECOND, 28);
    column.TargetMetadata().SetLengthOrIntervalPrecision(9);
    // 50000 * 86400 is 4320000000, above the 32-bit limit of 4294967295. Storing the low bits
    // would give a plausible but wrong number, so the field is 0.
    EXPECT_EQ("22015 large", Outcome(column.Convert(Single(50000)).Get()));
    SQL_INTERVAL_STRUCT value = IntervalIn(column);
    EXPECT_EQ(SQL_IS_SECOND, value.interval_type);
    EXPECT_EQ(0, value.interval_sign);
    EXPECT_EQ(0u, value.intval.day_second.second);
    EXPECT_EQ("22015 small", Outcome(column.Convert(Single(50000, true)).Get()));
    EXPECT_EQ(1, IntervalIn(column).interval_sign);
    // 11000 * 86400 is 950400000, which fits both 32 bits and the nine digits allowed. The same
    // column is used again, so this also shows that an overflow does not spoil later values.
    EXPECT_EQ("", Outcome(column.Convert(Single(11000)).Get()));
    EXPECT_EQ(11000u * 86400u, IntervalIn(column).intval.day_second.second);
}

TEST(IntervalSourcesTest, BinaryTakesTheWholeRecordOrNothing)
{
    // The record takes 8 bytes: a 4-byte value, the sign flag and 3 bytes of padding. With 7
    // nothing is written, and the reported length is the capacity.
    IntervalColumn shortDay(SQL_INTERVAL_DAY, SQL_C_BINARY, 7);
    EXPECT_EQ("22003 invalid", Outcome(shortDay.Convert(Single(3)).Get()));
    EXPECT_EQ(7, shortDay.Length());
    EXPECT_TRUE(shortDay.IsUntouchedFrom(0));
    IntervalColumn day(SQL_INTERVAL_DAY, SQL_C_BINARY, 8);
    const TDWSingleFieldInterval three = Single(3, true);
    EXPECT_EQ("", Outcome(day.Convert(three).Get()));
    EXPECT_EQ(8, day.Length());
    // Only the value and the flag are compared with the record; the 3 bytes after them are unset
    // in the record and must come out as 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&three), 5) + std::string(3, '\0'), day.BufferBytes(8));
    // This record has five 4-byte fields plus the flag and its padding, 24 bytes in all, so 23 is
    // one too few.
    IntervalColumn daySecond(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_BINARY, 23);
    EXPECT_EQ("22003 invalid", Outcome(daySecond.Convert(DaySecond(1, 2, 3, 4, 5, false)).Get()));
}

// The bytes after a record's sign flag are padding that nothing sets.
TEST(IntervalSourcesTest, BinaryNeverCarriesTheRecordsPadding)
{
    const std::int16_t types[] = {SQL_INTERVAL_DAY, SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_DAY_TO_SECOND};
    // Each size is 4 bytes for every field (one, two and five) plus 4 for the flag and its
    // padding.
    const std::size_t sizes[] = {8, 12, 24};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(types[i]);
        std::string record(sizes[i], '\xAB');
        // The flag sits 4 bytes before the end and needs a proper boolean value. The 3 bytes
        // behind it keep the filler, so padding copied by mistake would show up as AB.
        record[sizes[i] - 4] = 1;
        IntervalColumn column(types[i], SQL_C_BINARY, 32);
        EXPECT_EQ("", Outcome(column.ConvertText(record).Get()));
        EXPECT_EQ(static_cast<std::int64_t>(sizes[i]), column.Length());
        // All bytes through the flag arrive unchanged, even though the filler makes huge field
        // values: binary output does not check their range.
        EXPECT_EQ(record.substr(0, sizes[i] - 3) + std::string(3, '\0'), column.BufferBytes(sizes[i]));
    }
}

TEST(IntervalSourcesTest, TextIsTheLiteralCutOnlyWithSeconds)
{
    struct Case
    {
        std::int64_t capacity;
        std::int16_t precision;
        const char* text;
        std::int64_t length;
        const char* outcome;
    };
    // The full literal has 18 characters. In 10 bytes it is cut to 9, with a warning and the cut
    // length reported, not 18. Three bytes cannot take the part that must stay, so the value is
    // refused and the full length reported. At precision 0 the point disappears with the fraction,
    // leaving 11 characters.
    const Case cases[] = {
        {20, 6, "-3 04:05:06.000000", 18, ""},
        {10, 6, "-3 04:05:", 9, "01S07 up"},
        {3, 6, "", 18, "22003 invalid"},
        {20, 0, "-3 04:05:06", 11, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.capacity));
        IntervalColumn column(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, c.capacity, 2, c.precision);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(DaySecond(3, 4, 5, 6, 0, true)).Get()));
        EXPECT_EQ(c.length, column.Length());
        ExpectCText(column, c.text);
    }
    TDWYearMonthInterval yearMonth;
    yearMonth.Year = 3;
    yearMonth.Month = 4;
    // "3-04" and its terminator take exactly 5 bytes. The months are padded to two digits, the
    // leading years are not.
    IntervalColumn fits(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 5);
    EXPECT_EQ("", Outcome(fits.Convert(yearMonth).Get()));
    EXPECT_EQ("3-04", fits.CText());
    // Without seconds there is nothing that may be cut, so one byte too few refuses the value.
    IntervalColumn tight(SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 4);
    EXPECT_EQ("22003 invalid", Outcome(tight.Convert(yearMonth).Get()));
    EXPECT_EQ(4, tight.Length());
    EXPECT_TRUE(tight.IsUntouchedFrom(0));

    TDWHourMinuteInterval hourMinute;
    hourMinute.Hour = 4;
    hourMinute.Minute = 5;
    IntervalColumn hours(SQL_INTERVAL_HOUR_TO_MINUTE, SQL_C_CHAR, 10);
    EXPECT_EQ("", Outcome(hours.Convert(hourMinute).Get()));
    EXPECT_EQ("4:05", hours.CText());
    IntervalColumn single(SQL_INTERVAL_HOUR, SQL_C_CHAR, 10);
    EXPECT_EQ("", Outcome(single.Convert(Single(12, true)).Get()));
    EXPECT_EQ("-12", single.CText());
    IntervalColumn second(SQL_INTERVAL_SECOND, SQL_C_CHAR, 10);
    // The fraction is written with as many digits as the source's precision, here 6, including its
    // trailing zeros.
    EXPECT_EQ("", Outcome(second.Convert(Seconds(5, 250000)).Get()));
    EXPECT_EQ("5.250000", second.CText());
}

TEST(IntervalSourcesTest, PaddingSwitchPadsTheLeadingField)
{
    // The switch is a static that all conversions in the process share. The result is kept in a
    // variable so that the switch can go back to false before any check runs; otherwise later
    // tests would see padded fields.
    ConversionUtilities::s_padIntervalLeadingField = true;
    IntervalColumn column(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, 20);
    const AutoPtr<ConversionResult> result = column.Convert(DaySecond(3, 4, 5, 6, 0, true));
    ConversionUtilities::s_padIntervalLeadingField = false;
    EXPECT_EQ("", Outcome(result.Get()));
    EXPECT_EQ("-03 04:05:06.000000", column.CText());
    // One more than the 18 characters of the unpadded literal, for the added zero.
    EXPECT_EQ(19, column.Length());
}

TEST(IntervalSourcesTest, FieldWiderThanItsPrecisionRaisesNumToStrConvFailed)
{
    // At leading precision 1 the two characters of 12 still pass, while -12 and 100, three
    // characters each, fail. The limit is therefore on characters including the sign: one more
    // than the precision.
    IntervalColumn fits(SQL_INTERVAL_YEAR, SQL_C_CHAR, 10, 1);
    EXPECT_EQ("", Outcome(fits.Convert(Single(12)).Get()));
    EXPECT_EQ("12", fits.CText());
    for (const TDWSingleFieldInterval& value : {Single(12, true), Single(100)})
    {
        IntervalColumn column(SQL_INTERVAL_YEAR, SQL_C_CHAR, 10, 1);
        try
        {
            column.Convert(value);
            // Reached only if the conversion returns. This failure is thrown as an exception and
            // not handed back as a conversion result.
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("NumToStrConvFailed", e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
        }
        EXPECT_TRUE(column.IsUntouchedFrom(0));
    }
}

// The narrow literal (cut only with seconds) goes whole into wide text or not
// at all; its length is reported in code units either way. With one-byte units
// the cut literal fits, as in CHAR.
TEST(IntervalSourcesTest, WideTextTakesTheWholeNarrowLiteralOrNothing)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int64_t capacity;
        EncodingType encoding;
        const char* outcome;
        std::int64_t length;
        const char* text;  // nullptr when nothing is written
    };
    // Two sizes matter: the narrow literal is first cut to the capacity in bytes, then it must fit
    // in wide units. In 40 bytes all 18 characters survive the first step, but as UTF-32 they need
    // 72 plus a terminator, so nothing is written and 72 is reported. 13 bytes leave 12 characters
    // (48), and 12 leave 11 (44). In UTF-16 the full text needs 36 + 2 = 38 bytes, so 37 fails.
    // UTF-8 needs no extra room, so its cut text is written.
    const Case cases[] = {
        {SQL_INTERVAL_YEAR, 16, ENC_UTF32_LE, "", 4, "5"},
        {SQL_INTERVAL_YEAR, 4, ENC_UTF32_LE, "22003 invalid", 4, nullptr},
        {SQL_INTERVAL_YEAR, 3, ENC_UTF16_LE, "22003 invalid", 2, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 40, ENC_UTF32_LE, "01S07 up", 72, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 13, ENC_UTF32_LE, "01S07 up", 48, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 12, ENC_UTF32_LE, "22003 invalid", 44, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 38, ENC_UTF16_LE, "", 36, "-3 04:05:06.000000"},
        {SQL_INTERVAL_DAY_TO_SECOND, 37, ENC_UTF16_LE, "01S07 up", 36, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 20, ENC_UTF16_BE, "01S07 up", 36, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 6, ENC_UTF16_LE, "22003 invalid", 10, nullptr},
        {SQL_INTERVAL_DAY_TO_SECOND, 10, ENC_UTF8, "01S07 up", 9, "-3 04:05:"},
    };
    const TDWDaySecondInterval daySecond = DaySecond(3, 4, 5, 6, 0, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " into " + std::to_string(c.capacity) +
                     " bytes of encoding " + std::to_string(c.encoding));
        IntervalColumn column(c.sqlType, SQL_C_WCHAR, c.capacity, 2, 6, WideAs(c.encoding));
        const AutoPtr<ConversionResult> result =
            SQL_INTERVAL_YEAR == c.sqlType ? column.Convert(Single(5)) : column.Convert(daySecond);
        EXPECT_EQ(c.outcome, Outcome(result.Get()));
        EXPECT_EQ(c.length, column.Length());
        if (nullptr == c.text)
        {
            EXPECT_TRUE(column.IsUntouchedFrom(0));
            continue;
        }
        const std::string written = Encode(c.text, c.encoding);
        // The texts are plain ASCII, so bytes divided by characters gives the unit size, and the
        // terminator is one unit: 36 / 18 = 2 for UTF-16.
        const std::size_t terminator = written.size() / std::string(c.text).size();
        EXPECT_EQ(written + std::string(terminator, '\0'), column.BufferBytes(written.size() + terminator));
        EXPECT_TRUE(column.GuardsIntact());
    }
}

TEST(IntervalSourcesTest, IntegersKeepTheCutBitsWhenOutOfRange)
{
    struct Case
    {
        std::int16_t cType;
        std::uint32_t value;
        bool isNegative;
        const char* outcome;
        std::int64_t stored;
    };
    // Out-of-range values are stored with their high bits cut off: 200 becomes 200 - 256 = -56,
    // and -129 becomes -129 + 256 = 127. A negative value in an unsigned target wraps, so -1 gives
    // 255 or 65535. The sign flag alone is enough to refuse an unsigned target: a negative zero
    // posts "small" although 0 is stored.
    const Case cases[] = {
        {SQL_C_STINYINT, 200, false, "22003 large", -56}, {SQL_C_STINYINT, 128, true, "", -128},
        {SQL_C_STINYINT, 129, true, "22003 small", 127},  {SQL_C_UTINYINT, 1, true, "22003 small", 255},
        {SQL_C_USHORT, 1, true, "22003 small", 65535},    {SQL_C_ULONG, 1, true, "22003 small", 4294967295},
        {SQL_C_UBIGINT, 1, true, "22003 small", -1},      {SQL_C_SBIGINT, 1, true, "", -1},
        {SQL_C_UTINYINT, 0, true, "22003 small", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cType) + " " + std::to_string(c.value));
        IntervalColumn column(SQL_INTERVAL_HOUR, c.cType, 0);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(Single(c.value, c.isNegative)).Get()));
        // Checked for refused rows too, since the cut bits are part of the expected behavior.
        EXPECT_EQ(c.stored, IntegerIn(column, c.cType));
        EXPECT_TRUE(column.GuardsIntact());
    }
    // With source precision 1 the fraction 5 means .5, so the value is 7.5 and loses its fraction
    // in the integer.
    IntervalColumn seconds(SQL_INTERVAL_SECOND, SQL_C_SLONG, 0, 2, 1);
    EXPECT_EQ("01S07 down", Outcome(seconds.Convert(Seconds(7, 5)).Get()));
    EXPECT_EQ(7, seconds.Value<std::int32_t>());
    EXPECT_EQ("01S07 up", Outcome(seconds.Convert(Seconds(7, 5, true)).Get()));
    EXPECT_EQ(-7, seconds.Value<std::int32_t>());
    IntervalColumn unsignedSeconds(SQL_INTERVAL_SECOND, SQL_C_UTINYINT, 0, 2, 1);
    // -7.5 would also lose a fraction, but the range error for the unsigned target takes
    // precedence over the warning.
    EXPECT_EQ("22003 small", Outcome(unsignedSeconds.Convert(Seconds(7, 5, true)).Get()));
}

TEST(IntervalSourcesTest, NumericTakesCountsUnscaledAndSecondsExactly)
{
    IntervalColumn count(SQL_INTERVAL_DAY, SQL_C_NUMERIC, 19);
    count.TargetMetadata().SetPrecision(1);
    count.TargetMetadata().SetScale(0);
    EXPECT_EQ("", Outcome(count.Convert(Single(5)).Get()));
    SQL_NUMERIC_STRUCT numeric = count.Value<SQL_NUMERIC_STRUCT>();
    // The precision asked for is 1, but for a count of days the structure reports 2. The seconds
    // rows below get back the precision they set.
    EXPECT_EQ(2, numeric.precision);
    EXPECT_EQ(0, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(5, numeric.val[0]);
    IntervalColumn tooLong(SQL_INTERVAL_DAY, SQL_C_NUMERIC, 19);
    tooLong.TargetMetadata().SetPrecision(1);
    tooLong.TargetMetadata().SetScale(1);
    // The same 5 that passes at scale 0 is refused once the scale takes up the single digit of
    // precision; the structure is then not written.
    EXPECT_EQ("22003 large", Outcome(tooLong.Convert(Single(5)).Get()));
    EXPECT_TRUE(tooLong.IsUntouchedFrom(0));

    struct Case
    {
        std::uint32_t fraction;
        std::int16_t digits;
        const char* outcome;
        int val;
    };
    // The fraction is read by the source's digits: 5 at three digits is .005, so 7.005 at scale 2
    // becomes 700 and the rest is lost. 500000 at six digits is .5 and gives 750 exactly. 1234567
    // has more than six digits and is refused.
    const Case cases[] = {
        {5, 3, "01S07 down", 700},
        {500000, 6, "", 750},
        {0, 6, "", 700},
        {1234567, 6, "22015 invalid", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        IntervalColumn column(SQL_INTERVAL_SECOND, SQL_C_NUMERIC, 19, 2, c.digits);
        column.TargetMetadata().SetPrecision(10);
        column.TargetMetadata().SetScale(2);
        EXPECT_EQ(c.outcome, Outcome(column.Convert(Seconds(7, c.fraction)).Get()));
        numeric = column.Value<SQL_NUMERIC_STRUCT>();
        // Precision and scale are filled in even for the refused row, whose value is 0.
        EXPECT_EQ(10, numeric.precision);
        EXPECT_EQ(2, numeric.scale);
        // Two bytes are enough for the expected values: 750 is 238 + 256 * 2.
        EXPECT_EQ(c.val, numeric.val[0] + 256 * numeric.val[1]);
    }
    // The target's scale is left at its default here, and 7.5 is cut to 7.
    IntervalColumn defaults(SQL_INTERVAL_SECOND, SQL_C_NUMERIC, 19, 2, 1);
    EXPECT_EQ("01S07 down", Outcome(defaults.Convert(Seconds(7, 5)).Get()));
    EXPECT_EQ(7, defaults.Value<SQL_NUMERIC_STRUCT>().val[0]);
}

TEST(IntervalSourcesTest, SecondsToNumericBeyondSixtyFourBits)
{
    IntervalColumn column(SQL_INTERVAL_SECOND, SQL_C_NUMERIC, 19, 9, 6);
    column.TargetMetadata().SetPrecision(38);
    // 123456789 times 10^15 has 24 digits: within precision 38, but far beyond the largest 64-bit
    // integer, which has 20.
    column.TargetMetadata().SetScale(15);
    EXPECT_EQ("", Outcome(column.Convert(Seconds(123456789, 0, true)).Get()));
    const SQL_NUMERIC_STRUCT numeric = column.Value<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(0, numeric.sign);
    unsigned __int128 expected = 123456789;
    // Builds the expected value by multiplication, because a literal of this size would not fit
    // the ordinary integer types.
    for (int i = 0; i < 15; ++i)
    {
        expected *= 10;
    }
    unsigned __int128 val = 0;
    // The last byte is the most significant, so the loop starts there and shifts each lower byte
    // in behind it.
    for (int i = 15; i >= 0; --i)
    {
        val = (val << 8) | numeric.val[i];
    }
    // Comparing inside EXPECT_TRUE means the test library never has to print a 128-bit value.
    EXPECT_TRUE(expected == val);
}
