// Application intervals converted into SQL text, numbers and SQL intervals.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlIntervalRules.h"
#include "Conversion/Common/CIntervalTypesConversion.h"
#include "Support/ConversionUtilities.h"
#include "fakes/Conversion/ApplicationStructs.h"
#include "fakes/Conversion/RecordingConversionListener.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>

using namespace CToSqlTest;
using Orlek::Support::Fake::DaySecondStruct;
using Orlek::Support::Fake::ScopedIntervalPadding;
using Orlek::Support::Fake::YearMonthStruct;

namespace
{

// A shape with nothing declared, for targets such as TINYINT where length, precision and scale
// play no part.
const SqlShape NONE = SqlShape();
// Names for bare bool arguments. Both are true, so the compiler will not notice one used in the
// other's place.
const bool UNSIGNED = true;
const bool NEGATIVE = true;

// The zeros are the hour, minute, second and fraction, in that order.
std::string Days(bool in_isNegative, SQLUINTEGER in_days)
{
    return DaySecondStruct(SQL_IS_DAY, in_isNegative, in_days, 0, 0, 0, 0);
}

// The fraction counts units of the last digit of the declared precision, not nanoseconds: 5 is
// .005 with CMeta(2, 3) and .5 with CMeta(2, 1).
std::string Seconds(bool in_isNegative, SQLUINTEGER in_seconds, SQLUINTEGER in_fraction)
{
    return DaySecondStruct(SQL_IS_SECOND, in_isNegative, 0, 0, 0, in_seconds, in_fraction);
}

// The leading field is written without padding and later fields with two digits, so 5 days 3 hours
// is "5 03" and 7 hours 5 minutes is "7:05". Fields outside the interval type are ignored: a DAY
// interval of 4 with 99 everywhere else is still "4", while hour 24 in a DAY TO HOUR is refused.
// The leading field is held to its declared precision, and precision 0 refuses even the value 0.
TEST(CIntervalParameterTest, Text)
{
    const std::string fiveDaysThreeHours = DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 5, 3, 0, 0, 0);
    // A fraction with more digits than its precision is reported and written as zeros, not cut:
    // 123 at precision 2 gives "7.00". At precision 0 it is left off without a report, even when
    // it is 500000. Text is never shortened to fit: "12 01" needs a column of 5, narrow or wide,
    // and 4 gives 22001. The sign row overwrites bytes 4 and 5, the sign that follows the
    // four-byte type, with 2; its string needs an explicit size because it contains a NUL.
    const ParameterCase cases[] = {
        {"day to hour", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20), fiveDaysThreeHours, "", "5 03"},
        {"negative day to hour", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, NEGATIVE, 5, 3, 0, 0, 0), "", "-5 03"},
        {"sign 2 is positive", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 5, 3, 0, 0, 0).replace(4, 2, std::string("\x02\x00", 2)),
         "", "5 03"},
        {"year to month", SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_VARCHAR, Shape(20),
         YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 12, 6), "", "12-06"},
        {"month", SQL_C_INTERVAL_MONTH, SQL_CHAR, Shape(20), YearMonthStruct(SQL_IS_MONTH, false, 0, 11), "",
         "11"},
        {"second, three digits", SQL_C_INTERVAL_SECOND, SQL_VARCHAR, Shape(20), Seconds(false, 7, 5), "",
         "7.005", CMeta(2, 3)},
        {"day to second, no digits", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, NEGATIVE, 3, 4, 5, 6, 500000), "", "-3 04:05:06", CMeta(2, 0)},
        {"day to second, six digits", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_VARCHAR, Shape(30),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, NEGATIVE, 3, 4, 5, 6, 500000), "", "-3 04:05:06.500000",
         CMeta(2, 6)},
        {"hour to minute", SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, false, 0, 7, 5, 0, 0), "", "7:05"},
        {"fraction too long", SQL_C_INTERVAL_SECOND, SQL_VARCHAR, Shape(20), Seconds(false, 7, 123),
         "22015 fraction", "7.00", CMeta(2, 2)},
        {"hour 24", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 5, 24, 0, 0, 0), "22015 invalid", nullptr},
        {"leading field too long", SQL_C_INTERVAL_DAY, SQL_VARCHAR, Shape(20), Days(false, 100),
         "22015 leading", nullptr, CMeta(2)},
        {"leading precision 0", SQL_C_INTERVAL_DAY, SQL_VARCHAR, Shape(20), Days(false, 0), "22015 leading",
         nullptr, CMeta(0)},
        {"column too short", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(4),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 12, 1, 0, 0, 0), "22001", nullptr},
        {"column just long enough", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(5),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 12, 1, 0, 0, 0), "", "12 01"},
        {"wide", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_WVARCHAR, Shape(5),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 12, 1, 0, 0, 0), "", "12 01"},
        {"fields outside the type ignored", SQL_C_INTERVAL_DAY, SQL_VARCHAR, Shape(20),
         DaySecondStruct(SQL_IS_DAY, false, 4, 99, 99, 99, 99), "", "4"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

TEST(CIntervalParameterTest, PaddedLeadingFields)
{
    // Has to stay alive for the whole test, since the padding switch is in force only while this
    // object exists.
    const ScopedIntervalPadding padding;
    CheckParameter({"padded", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20),
                    DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 5, 3, 0, 0, 0), "", "05 03"});
    // The minus goes before the padding zero and does not count towards the two digits.
    CheckParameter({"padded negative", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_VARCHAR, Shape(20),
                    DaySecondStruct(SQL_IS_DAY_TO_HOUR, NEGATIVE, 5, 3, 0, 0, 0), "", "-05 03"});
    CheckParameter({"padded hours", SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_VARCHAR, Shape(20),
                    DaySecondStruct(SQL_IS_HOUR_TO_MINUTE, false, 0, 7, 5, 0, 0), "", "07:05"});
}

TEST(CIntervalParameterTest, WideTextTakesTwoBytesACharacter)
{
    Binding binding(SQL_C_INTERVAL_DAY_TO_HOUR, SQL_WVARCHAR, Shape(100));
    EXPECT_EQ("", Outcome(binding.Convert(DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 12, 1, 0, 0, 0)).Get()));
    // The length is in bytes of the text produced, five characters of two bytes, and not the size
    // of the column.
    EXPECT_EQ(10u, binding.Target().GetLength());
}

// For integer targets the sign is applied before the range check, so 128 months fit a signed
// TINYINT when negative and overflow it when positive. An unsigned target refuses by the sign flag
// and not by the value, which is why negative zero days fail too. A seconds fraction is dropped
// without a diagnostic.
TEST(CIntervalParameterTest, Numbers)
{
    // NUMERIC and DECIMAL targets need room for the integer digits: NUMERIC(4,2) leaves two, so 12
    // hours fit and 123 do not, and NUMERIC(2,2) leaves none, so even zero seconds fail. Fractions
    // must survive exactly. At scale 2, 7.500000 becomes 7.50 because just zeros go, while
    // 7.500001 is an error and is not rounded. A nonzero fraction with source precision 0 is
    // invalid before the target matters.
    const ParameterCase cases[] = {
        {"-5 years", SQL_C_INTERVAL_YEAR, SQL_TINYINT, NONE, YearMonthStruct(SQL_IS_YEAR, NEGATIVE, 5, 0), "",
         "-5"},
        {"-128 months", SQL_C_INTERVAL_MONTH, SQL_TINYINT, NONE,
         YearMonthStruct(SQL_IS_MONTH, NEGATIVE, 0, 128), "", "-128"},
        {"128 months", SQL_C_INTERVAL_MONTH, SQL_TINYINT, NONE, YearMonthStruct(SQL_IS_MONTH, false, 0, 128),
         "22003 large", nullptr},
        {"negative into unsigned", SQL_C_INTERVAL_DAY, SQL_TINYINT, Shape(0, 0, 0, UNSIGNED),
         Days(NEGATIVE, 5), "22003 small", nullptr},
        {"negative zero into unsigned", SQL_C_INTERVAL_DAY, SQL_BIGINT, Shape(0, 0, 0, UNSIGNED),
         Days(NEGATIVE, 0), "22003 small", nullptr},
        {"beyond the interval limit", SQL_C_INTERVAL_DAY, SQL_INTEGER, Shape(0, 0, 0, UNSIGNED),
         Days(false, 4000000000u), "", "4000000000"},
        {"seconds lose their fraction", SQL_C_INTERVAL_SECOND, SQL_INTEGER, NONE, Seconds(false, 7, 500000),
         "", "7"},
        {"123 hours into NUMERIC(4,2)", SQL_C_INTERVAL_HOUR, SQL_NUMERIC, Shape(0, 4, 2),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 123, 0, 0, 0), "22003 invalid", nullptr},
        {"12 hours into NUMERIC(4,2)", SQL_C_INTERVAL_HOUR, SQL_NUMERIC, Shape(0, 4, 2),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 12, 0, 0, 0), "", "12"},
        {"negative zero minutes", SQL_C_INTERVAL_MINUTE, SQL_DECIMAL, Shape(0, 5, 0),
         DaySecondStruct(SQL_IS_MINUTE, NEGATIVE, 0, 0, 0, 0, 0), "", "0"},
        {"12.5 seconds", SQL_C_INTERVAL_SECOND, SQL_NUMERIC, Shape(0, 5, 1), Seconds(false, 12, 5), "",
         "12.5", CMeta(2, 1)},
        {"-12.5 seconds", SQL_C_INTERVAL_SECOND, SQL_NUMERIC, Shape(0, 5, 1), Seconds(NEGATIVE, 12, 5), "",
         "-12.5", CMeta(2, 1)},
        {"fraction without digits", SQL_C_INTERVAL_SECOND, SQL_NUMERIC, Shape(0, 5, 1), Seconds(false, 12, 5),
         "22015 invalid", nullptr, CMeta(2, 0)},
        {"zero seconds, no integer digits", SQL_C_INTERVAL_SECOND, SQL_NUMERIC, Shape(0, 2, 2),
         Seconds(false, 0, 0), "22003 invalid", nullptr, CMeta(2, 6)},
        {"zeros past the scale", SQL_C_INTERVAL_SECOND, SQL_DECIMAL, Shape(0, 10, 2),
         Seconds(false, 7, 500000), "", "7.50", CMeta(2, 6)},
        {"digits past the scale", SQL_C_INTERVAL_SECOND, SQL_DECIMAL, Shape(0, 10, 2),
         Seconds(false, 7, 500001), "22003 invalid", nullptr, CMeta(2, 6)},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

// A single field is split over the target's fields from the largest down: 1500000 seconds are 17
// days (1468800), 8 hours (28800) and 40 minutes (2400). Going the other way larger fields are
// multiplied in, so 123 days are 123 * 1440 = 177120 minutes. Anything nonzero below the target's
// last field gives 22015, even a lone fraction, but the part that fits is still stored: 50 hours
// into DAY leaves 2, whereas 48 pass cleanly.
TEST(CIntervalParameterTest, IntervalsOfTheSameFamily)
{
    // Failures differ in what they leave behind. A leading field over its precision is stored as
    // it is, 100 for DAY(2), but a folded value that is too long, or beyond 32 bits such as
    // 999999999 days in seconds, leaves 0. A fraction that cannot be rescaled leaves 0 beside the
    // correct seconds. When source and target have the same fields, inner values pass without a
    // range check, so 30 hours or 30 months are kept and not carried.
    const ParameterCase cases[] = {
        {"hours split", SQL_C_INTERVAL_HOUR, SQL_INTERVAL_DAY_TO_HOUR, Shape(2),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 50, 0, 0, 0), "", "2 2"},
        {"hours dropped", SQL_C_INTERVAL_HOUR, SQL_INTERVAL_DAY, Shape(2),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 50, 0, 0, 0), "22015 invalid", "2"},
        {"whole days", SQL_C_INTERVAL_HOUR, SQL_INTERVAL_DAY, Shape(2),
         DaySecondStruct(SQL_IS_HOUR, false, 0, 48, 0, 0, 0), "", "2"},
        {"minutes dropped", SQL_C_INTERVAL_MINUTE, SQL_INTERVAL_DAY_TO_HOUR, Shape(2),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 130, 0, 0), "22015 invalid", "0 2"},
        {"minutes split", SQL_C_INTERVAL_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, Shape(2),
         DaySecondStruct(SQL_IS_MINUTE, false, 0, 0, 130, 0, 0), "", "0 2 10"},
        {"seconds split", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_MINUTE, Shape(2),
         Seconds(false, 1500000, 0), "", "17 8 40"},
        {"days folded", SQL_C_INTERVAL_DAY, SQL_INTERVAL_MINUTE, Shape(9), Days(false, 123), "", "177120"},
        {"days folded too long", SQL_C_INTERVAL_DAY, SQL_INTERVAL_MINUTE, Shape(2), Days(false, 123),
         "22015 invalid", "0"},
        {"days folded beyond 32 bits", SQL_C_INTERVAL_DAY, SQL_INTERVAL_SECOND, Shape(9, 6),
         Days(false, 999999999), "22015 invalid", "0 0"},
        {"leading field too long", SQL_C_INTERVAL_DAY, SQL_INTERVAL_DAY, Shape(2), Days(false, 100),
         "22015 large", "100"},
        {"negative leading field too long", SQL_C_INTERVAL_DAY, SQL_INTERVAL_DAY, Shape(2),
         Days(NEGATIVE, 100), "22015 small", "-100"},
        {"no range check on inner fields", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR, Shape(2),
         DaySecondStruct(SQL_IS_DAY_TO_HOUR, false, 1, 30, 0, 0, 0), "", "1 30"},
        {"a fraction alone dropped", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY, Shape(2),
         DaySecondStruct(SQL_IS_DAY_TO_SECOND, false, 0, 0, 0, 0, 1), "22015 invalid", "0"},
        {"minute dropped", SQL_C_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_HOUR, Shape(2),
         DaySecondStruct(SQL_IS_DAY_TO_MINUTE, false, 1, 2, 3, 0, 0), "22015 invalid", "1 2"},
        {"fraction 6 to 3 digits", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_SECOND, Shape(2, 3),
         Seconds(false, 1, 123000), "", "1 123", CMeta(2, 6)},
        {"fraction 6 to 3 digits loses one", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_SECOND, Shape(2, 3),
         Seconds(false, 1, 123456), "22015 invalid", "1 0", CMeta(2, 6)},
        {"fraction 3 to 6 digits", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_SECOND, Shape(2, 6),
         Seconds(false, 1, 123), "", "0 0 0 1 123000", CMeta(2, 3)},
        {"fraction 6 to 6 digits", SQL_C_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, Shape(2, 6),
         DaySecondStruct(SQL_IS_MINUTE_TO_SECOND, false, 0, 0, 61, 2, 999999999), "", "1 1 2 999999999",
         CMeta(2, 6)},
        {"no fraction digits to give", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_SECOND, Shape(2, 6),
         Seconds(false, 1, 5), "22015 invalid", "1 0", CMeta(2, 0)},
        {"years folded into months", SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_MONTH, Shape(3),
         YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 1, 6), "", "18"},
        {"months split", SQL_C_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, Shape(2),
         YearMonthStruct(SQL_IS_MONTH, false, 0, 30), "", "2 6"},
        {"months dropped", SQL_C_INTERVAL_MONTH, SQL_INTERVAL_YEAR, Shape(2),
         YearMonthStruct(SQL_IS_MONTH, NEGATIVE, 0, 30), "22015 invalid", "-2"},
        {"month 30 kept", SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, Shape(2),
         YearMonthStruct(SQL_IS_YEAR_TO_MONTH, false, 1, 30), "", "1 30"},
        {"leading precision 0", SQL_C_INTERVAL_MONTH, SQL_INTERVAL_MONTH, Shape(0),
         YearMonthStruct(SQL_IS_MONTH, false, 0, 0), "22015 large", "0"},
    };
    for (const ParameterCase& c : cases)
    {
        CheckParameter(c);
    }
}

TEST(CIntervalParameterTest, FractionsRescaleExactlyOrFail)
{
    struct Case
    {
        // Counted in units of the source precision; the result below is in units of the target
        // precision.
        std::uint32_t fraction;
        std::int16_t source;
        std::int16_t target;
        std::uint32_t result;
        const char* state;
    };
    // Fewer digits means dividing, and a remainder fails: 123000 from 6 to 3 is 123, but 123456
    // gives 0 and 22015. More digits means multiplying within 32 bits: 4294967 * 1000 = 4294967000
    // fits, 4294968 * 1000 passes 4294967295 and fails. Equal precisions of 6 return the value
    // untouched, even 999999999. With source precision 0 just a zero fraction is accepted, so 1
    // from 0 to 0 fails although nothing would be rescaled.
    const Case cases[] = {
        {999999999, 6, 6, 999999999, ""},
        {123000, 6, 3, 123, ""},
        {123456, 6, 3, 0, "22015"},
        {123, 3, 6, 123000, ""},
        {5, 0, 6, 0, "22015"},
        {0, 0, 6, 0, ""},
        {5, 6, 0, 0, "22015"},
        {5, -1, 6, 0, "22015"},
        {500000000, 9, 0, 0, "22015"},
        {1, 0, 0, 0, "22015"},
        {429497, 3, 7, 0, "22015"},
        {4294968, 3, 6, 0, "22015"},
        {4294967, 3, 6, 4294967000u, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fraction) + " " + std::to_string(c.source) + " to " +
                     std::to_string(c.target));
        // A new listener for each row, so that an empty state cannot be hidden by an earlier row's
        // error.
        Fake::RecordingConversionListener listener;
        EXPECT_EQ(c.result, CTSConvertFractionalSeconds(c.fraction, c.source, c.target, listener));
        EXPECT_EQ(c.state, listener.LastState());
    }
}

TEST(CIntervalParameterTest, CapacitiesComeFromTheTextSize)
{
    // A text capacity is one character more than the longest text, limited by the column. For DAY
    // TO SECOND (2, 6) that is sign 1, days 2, space 1, "hh:mm:ss" 8, point 1 and fraction 6,
    // which makes 19 and so 20; without fraction digits the point goes too, leaving 13. Wide
    // targets multiply by the code unit, giving 40 bytes in UTF-16 and 80 in UTF-32. The NUMERIC
    // and interval rows expect sizes that do not come from the text.
    const CapacityCase cases[] = {
        {"day to second (2, 6)", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 20,
         CMeta(2, 6)},
        {"day to second (2, 0)", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 13,
         CMeta(2, 0)},
        {"day to second, UTF-16", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_WVARCHAR, 100, ENC_UTF16_LE, 40,
         CMeta(2, 6)},
        {"day to second, UTF-32", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_WVARCHAR, 100, ENC_UTF32_LE, 80,
         CMeta(2, 6)},
        {"day to second, short column", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_CHAR, 10, ENC_UTF16_LE, 10,
         CMeta(2, 6)},
        {"day to second (9, 9)", SQL_C_INTERVAL_DAY_TO_SECOND, SQL_LONGVARCHAR, 1000, ENC_UTF16_LE, 30,
         CMeta(9, 9)},
        {"year", SQL_C_INTERVAL_YEAR, SQL_VARCHAR, 100, ENC_UTF16_LE, 4, CMeta(2)},
        {"year, short column", SQL_C_INTERVAL_YEAR, SQL_VARCHAR, 3, ENC_UTF16_LE, 3, CMeta(2)},
        {"month (9)", SQL_C_INTERVAL_MONTH, SQL_CHAR, 100, ENC_UTF16_LE, 11, CMeta(9)},
        {"year to month (9)", SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_LONGVARCHAR, 100, ENC_UTF16_LE, 14, CMeta(9)},
        {"second (2, 6)", SQL_C_INTERVAL_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 11, CMeta(2, 6)},
        {"second (2, 0)", SQL_C_INTERVAL_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 4, CMeta(2, 0)},
        {"minute to second (2, 6)", SQL_C_INTERVAL_MINUTE_TO_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 14,
         CMeta(2, 6)},
        {"hour to second (2, 6)", SQL_C_INTERVAL_HOUR_TO_SECOND, SQL_VARCHAR, 100, ENC_UTF16_LE, 17,
         CMeta(2, 6)},
        {"day to minute", SQL_C_INTERVAL_DAY_TO_MINUTE, SQL_VARCHAR, 100, ENC_UTF16_LE, 10, CMeta(2)},
        {"into NUMERIC", SQL_C_INTERVAL_DAY, SQL_NUMERIC, 0, ENC_UTF16_LE, 68},
        {"into DAY TO SECOND", SQL_C_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_SECOND, 2, ENC_UTF16_LE, 24},
        {"into DAY", SQL_C_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_DAY, 2, ENC_UTF16_LE, 8},
    };
    for (const CapacityCase& c : cases)
    {
        CheckCapacity<CIntervalToSqlRule>(c);
    }
}

}  // namespace
