// Narrow and wide text, bare interval values and INTERVAL literals, read into SQL intervals.
#include "CToSqlTestSupport.h"

#include "Conversion/Common/CharToIntervalTypesConversion.h"
#include "Support/IntervalParserFacade.h"
#include "Support/TDWIntervals.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace CToSqlTest;

namespace
{

struct TextCase
{
    // Also serves as the name of the case handed to CheckParameter.
    const char* text;
    std::int16_t sqlType;
    SqlShape shape;
    // Empty for success, otherwise the state and, for 22015, its direction. Every row in this file
    // with a diagnostic has a null value.
    const char* outcome;
    const char* value;
};

// Each text as narrow and as wide parameter text; both must read alike.
void Check(const TextCase& in_case)
{
    // The expected outcome and value are the same for both source types; only the encoding of the
    // bytes differs.
    for (std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR})
    {
        const std::string text =
            SQL_C_CHAR == cType ? std::string(in_case.text) : Encode(in_case.text, ENC_UTF16_LE);
        CheckParameter(
            {in_case.text, cType, in_case.sqlType, in_case.shape, text, in_case.outcome, in_case.value});
    }
}

// For interval targets the shape's length is the precision of the leading field: two digits here,
// nine in L9.
const SqlShape L2 = Shape(2);
const SqlShape L9 = Shape(9);

TEST(IntervalTextTest, BareYearMonthValues)
{
    // Months are not carried: "1-11" is accepted and "1-12" is malformed. Into MONTH the years are
    // folded, so "1-6" is 18. Into YEAR a month part is refused even when it is zero, and the sign
    // of the text chooses between large and small. Blanks around the value are skipped, but blanks
    // alone are no value.
    const TextCase cases[] = {
        {"", SQL_INTERVAL_YEAR, L2, "22018", nullptr},
        {"   ", SQL_INTERVAL_YEAR, L2, "22018", nullptr},
        {"+", SQL_INTERVAL_YEAR, L2, "22018", nullptr},
        {"5", SQL_INTERVAL_YEAR, L2, "", "5"},
        {" -5 ", SQL_INTERVAL_YEAR, L2, "", "-5"},
        {"1-6", SQL_INTERVAL_YEAR, L2, "22015 large", nullptr},
        {"1-0", SQL_INTERVAL_YEAR, L2, "22015 large", nullptr},
        {"-1-0", SQL_INTERVAL_YEAR, L2, "22015 small", nullptr},
        {"5", SQL_INTERVAL_MONTH, L2, "", "5"},
        {"1-6", SQL_INTERVAL_MONTH, L2, "", "18"},
        {"5", SQL_INTERVAL_YEAR_TO_MONTH, L2, "", "5 0"},
        {"1-11", SQL_INTERVAL_YEAR_TO_MONTH, L2, "", "1 11"},
        {"1-12", SQL_INTERVAL_YEAR_TO_MONTH, L2, "22018", nullptr},
        {"1-", SQL_INTERVAL_YEAR_TO_MONTH, L2, "22018", nullptr},
        {"1-123", SQL_INTERVAL_YEAR_TO_MONTH, L2, "22018", nullptr},
        {"1x", SQL_INTERVAL_YEAR, L2, "22018", nullptr},
        {"1234567890", SQL_INTERVAL_YEAR, L9, "22015 large", nullptr},
        {"100", SQL_INTERVAL_YEAR, L2, "22015 large", nullptr},
    };
    for (const TextCase& c : cases)
    {
        Check(c);
    }
}

TEST(IntervalTextTest, BareDayTimeValues)
{
    // Day-time fields do carry, unlike months: "1:75" becomes 2 minutes 15 seconds and "1 24"
    // becomes 2 days. A remainder the target cannot hold fails, so "1 12" does not fit DAY.
    // Fraction digits may be dropped if they are zeros: at precision 1, "1.50" gives 5 and "1.05"
    // fails. Ten fraction digits are invalid and not merely too large. A minus is kept even on
    // zero.
    const TextCase cases[] = {
        {"-0", SQL_INTERVAL_DAY, L2, "", "-0"},
        {"1234567890", SQL_INTERVAL_DAY, L9, "22015 large", nullptr},
        {"-1234567890", SQL_INTERVAL_DAY, L9, "22015 small", nullptr},
        {"100", SQL_INTERVAL_DAY, L2, "22015 large", nullptr},
        {"1 12", SQL_INTERVAL_DAY, L2, "22015 large", nullptr},
        {"1 24", SQL_INTERVAL_DAY, L2, "", "2"},
        {"1:30", SQL_INTERVAL_HOUR, L2, "22015 large", nullptr},
        {"90", SQL_INTERVAL_MINUTE, L2, "", "90"},
        {"1:30", SQL_INTERVAL_SECOND, Shape(2, 6), "", "90 0"},
        {"1:30", SQL_INTERVAL_MINUTE_TO_SECOND, Shape(2, 6), "", "1 30 0"},
        {"1:75", SQL_INTERVAL_MINUTE_TO_SECOND, Shape(2, 6), "", "2 15 0"},
        {"1 25:00:00", SQL_INTERVAL_DAY_TO_SECOND, Shape(2, 6), "", "2 1 0 0 0"},
        {"1.5", SQL_INTERVAL_SECOND, Shape(2, 6), "", "1 500000"},
        {"1.1234567", SQL_INTERVAL_SECOND, Shape(2, 6), "22015 large", nullptr},
        {"-1.1234567", SQL_INTERVAL_SECOND, Shape(2, 6), "22015 small", nullptr},
        {"1.1234567890", SQL_INTERVAL_SECOND, Shape(2, 6), "22015 invalid", nullptr},
        {"1.05", SQL_INTERVAL_SECOND, Shape(2, 1), "22015 large", nullptr},
        {"1.50", SQL_INTERVAL_SECOND, Shape(2, 1), "", "1 5"},
        {"3 04:05:06.5", SQL_INTERVAL_DAY_TO_SECOND, Shape(2, 3), "", "3 4 5 6 500"},
        {"-12:30", SQL_INTERVAL_HOUR_TO_MINUTE, L2, "", "-12 30"},
        {"12", SQL_INTERVAL_HOUR_TO_MINUTE, L2, "", "12 0"},
        {"1 24", SQL_INTERVAL_DAY_TO_HOUR, L2, "", "2 0"},
        {"1 2:3", SQL_INTERVAL_DAY_TO_MINUTE, L2, "", "1 2 3"},
        {"1 2:345", SQL_INTERVAL_DAY_TO_MINUTE, L2, "22018", nullptr},
        {"1:2:3:4", SQL_INTERVAL_HOUR_TO_SECOND, Shape(2, 6), "22018", nullptr},
        {"a", SQL_INTERVAL_DAY, L2, "22018", nullptr},
        {"1 24", SQL_INTERVAL_DAY_TO_HOUR, Shape(0), "22015 large", nullptr},
    };
    for (const TextCase& c : cases)
    {
        Check(c);
    }
}

TEST(IntervalTextTest, Literals)
{
    // A literal is stricter than a bare value: its qualifier must name the target's own type, and
    // hour 24 is malformed instead of carried. A precision in the qualifier applies as well as the
    // column's, so '123' DAY(2) fails for a column of 9 and DAY(3) passes. Signs outside and
    // inside the quotes cancel, so -'-5' is 5. Braces, lower case and a trailing newline are
    // accepted.
    const TextCase cases[] = {
        {"INTERVAL '5' DAY", SQL_INTERVAL_DAY, L2, "", "5"},
        {"{INTERVAL '5' DAY}", SQL_INTERVAL_DAY, L2, "", "5"},
        {"interval '5' day", SQL_INTERVAL_DAY, L2, "", "5"},
        {"INTERVAL '5' DAY\n", SQL_INTERVAL_DAY, L2, "", "5"},
        {"INTERVAL '5' HOUR", SQL_INTERVAL_DAY, L2, "22018", nullptr},
        {"INTERVAL -'5' DAY", SQL_INTERVAL_DAY, L2, "", "-5"},
        {"INTERVAL '-5' DAY", SQL_INTERVAL_DAY, L2, "", "-5"},
        {"INTERVAL -'-5' DAY", SQL_INTERVAL_DAY, L2, "", "5"},
        {"INTERVAL '1 24' DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR, L2, "22018", nullptr},
        {"INTERVAL '1 23' DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR, L2, "", "1 23"},
        {"INTERVAL '123' DAY(2)", SQL_INTERVAL_DAY, L9, "22015 large", nullptr},
        {"INTERVAL '123' DAY(3)", SQL_INTERVAL_DAY, L9, "", "123"},
        {"INTERVAL '1-6' YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, L2, "", "1 6"},
        {"INTERVAL -'1-6' YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, L2, "", "-1 6"},
        {"INTERVAL '1-6' YEAR TO MONTH", SQL_INTERVAL_MONTH, L2, "22018", nullptr},
        {"INTERVAL '5' YEAR", SQL_INTERVAL_DAY, L2, "22018", nullptr},
        {"{INTERVAL '3 04:05' DAY(3) TO MINUTE}", SQL_INTERVAL_DAY_TO_MINUTE, L2, "", "3 4 5"},
        {"INTERVAL '1.123' SECOND(2, 2)", SQL_INTERVAL_SECOND, Shape(2, 6), "22015 large", nullptr},
        {"INTERVAL '1.12' SECOND(2, 2)", SQL_INTERVAL_SECOND, Shape(2, 6), "", "1 120000"},
        {"INTERVAL '1.5' SECOND", SQL_INTERVAL_SECOND, Shape(2, 3), "", "1 500"},
        {"INTERVAL '5' DAY TO YEAR", SQL_INTERVAL_DAY, L2, "22018", nullptr},
    };
    for (const TextCase& c : cases)
    {
        Check(c);
    }
}

TEST(IntervalTextTest, WideTextBeyondLatin1IsNoInterval)
{
    Binding binding(SQL_C_WCHAR, SQL_INTERVAL_DAY, Shape(2));
    // The digit is followed by U+20AC, so the whole text is refused; the leading 5 is not taken on
    // its own.
    EXPECT_EQ("22018", Outcome(binding.Convert(Encode("5\xE2\x82\xAC", ENC_UTF16_LE)).Get()));
}

TEST(IntervalTextTest, OneConverterReadsManyValues)
{
    // One binding takes a good literal, a bad one and a bare value in turn, to show that neither a
    // result nor an error carries over to the next conversion.
    Binding binding(SQL_C_CHAR, SQL_INTERVAL_DAY_TO_SECOND, Shape(2, 6));
    EXPECT_EQ("", Outcome(binding.Convert(std::string("INTERVAL '1 02:03:04.5' DAY TO SECOND")).Get()));
    EXPECT_EQ("1 2 3 4 500000", Render(binding));
    // The size of the stored interval, not of the literal or of its rendered text.
    EXPECT_EQ(24u, binding.Target().GetLength());
    EXPECT_EQ("22018", Outcome(binding.Convert(std::string("INTERVAL 'x' DAY TO SECOND")).Get()));
    EXPECT_EQ("", Outcome(binding.Convert(std::string("-0 00:00:01")).Get()));
    // The 1 day and the fraction of 500000 from the first value are gone, and the sign survives on
    // zero days.
    EXPECT_EQ("-0 0 0 1 0", Render(binding));
}

// The shared parsers the fetching rules call, with a facade of their own.
TEST(IntervalTextTest, SecondParsersFoldIntoTheirRecords)
{
    // One facade serves all four parsers in turn, including the call that follows a failed parse.
    IntervalParserFacade facade;
    TDWMinuteSecondInterval minutes;
    // 75 seconds carry into the minutes, 1:75 to 2:15, and .25 at three digits is 250.
    EXPECT_EQ(CVS_SUCCESS,
              CharToIntervalTypesConversion::CharToMinuteToSecondInterval("1:75.25", 7, 3, minutes, facade));
    EXPECT_EQ(2u, minutes.Minute);
    EXPECT_EQ(15u, minutes.Second);
    EXPECT_EQ(250u, minutes.Fraction);
    TDWSecondInterval seconds;
    // Here extra fraction digits are cut and reported with the record still filled: .2345 at two
    // digits leaves 23.
    EXPECT_EQ(CVS_POSITIVE_TRUNCATION,
              CharToIntervalTypesConversion::CharToSecondsInterval("1.2345", 6, 2, seconds, facade));
    EXPECT_EQ(1u, seconds.Second);
    EXPECT_EQ(23u, seconds.Fraction);
    TDWHourSecondInterval hours;
    EXPECT_EQ(CVS_INVALID_VALUE,
              CharToIntervalTypesConversion::CharToHourToSecondInterval("x", 1, 6, hours, facade));
    TDWDaySecondInterval days;
    // Eleven characters are a minus and ten digits. The sign makes it a negative overflow.
    EXPECT_EQ(CVS_NEGATIVE_OVERFLOW,
              CharToIntervalTypesConversion::CharToDayToSecondInterval("-1234567890", 11, 6, days, facade));
}

}  // namespace
