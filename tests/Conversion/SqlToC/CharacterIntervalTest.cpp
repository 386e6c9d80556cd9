// Character values, INTERVAL literals and bare field text, read into every C interval.
#include "SqlToCTestSupport.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <thread>

using namespace SqlToCTest;

namespace
{

// Converts text to C interval structures and checks the state, fields, sign and interval type.
// Check is the shared path: it sets the binding's leading precision, encodes the text for
// SQL_WVARCHAR, converts it and has FieldsOf flatten the structure into three numbers that line up
// with the table row. A refused interval is expected as zeros, not as untouched memory. The last
// tests use Column directly, to reuse a converter after a bad literal and to run two converters on
// two threads.
struct Case
{
    const char* text;
    std::int16_t cType;
    const char* outcome;
    // The fields written: year, month or day, hour, minute, second, fraction.
    std::uint32_t first;
    // The meaning follows the target: for SECOND this is the fraction, for MINUTE TO SECOND it is
    // the seconds and the fraction moves to third. Positions a target does not use are 0.
    std::uint32_t second;
    std::uint32_t third;
    // 1 for a negative interval and 0 otherwise; the fields themselves hold no sign.
    std::int16_t sign;
};

// The fields the case names, from the structure: the target's own ones in order.
std::vector<std::uint32_t> FieldsOf(const SQL_INTERVAL_STRUCT& in_value, std::int16_t in_cType)
{
    // year_month and day_second share one union, so a case may read only the member its target
    // fills. This reference is bound for year and month targets too, but their cases do not read
    // through it.
    const SQL_DAY_SECOND_STRUCT& ds = in_value.intval.day_second;
    switch (in_cType)
    {
        case SQL_C_INTERVAL_YEAR:
            return {in_value.intval.year_month.year, 0, 0};
        case SQL_C_INTERVAL_MONTH:
            return {in_value.intval.year_month.month, 0, 0};
        case SQL_C_INTERVAL_YEAR_TO_MONTH:
            return {in_value.intval.year_month.year, in_value.intval.year_month.month, 0};
        case SQL_C_INTERVAL_DAY:
            return {ds.day, 0, 0};
        case SQL_C_INTERVAL_HOUR:
            return {ds.hour, 0, 0};
        case SQL_C_INTERVAL_SECOND:
            return {ds.second, ds.fraction, 0};
        case SQL_C_INTERVAL_DAY_TO_HOUR:
            return {ds.day, ds.hour, 0};
        case SQL_C_INTERVAL_HOUR_TO_MINUTE:
            return {ds.hour, ds.minute, 0};
        case SQL_C_INTERVAL_MINUTE_TO_SECOND:
            return {ds.minute, ds.second, ds.fraction};
        default:
            // DAY TO SECOND ends here, so its seconds and fraction are not compared: "-1
            // 02:03:04.5" is checked as 1, 2, 3. A row for another target without a case of its
            // own would also be compared by day, hour and minute.
            return {ds.day, ds.hour, ds.minute};
    }
}

// in_leading is how many digits the binding allows in the leading field: "100" as days is refused
// at 2 and delivered at 3.
void Check(std::int16_t in_sqlType, const Case& c, std::uint64_t in_leading = 2)
{
    SCOPED_TRACE(std::string("'") + c.text + "' to " + std::to_string(c.cType) + " from " +
                 std::to_string(in_sqlType));
    // SQL_INTERVAL_STRUCT takes 28 bytes: 4 for the type, 4 for the sign with its padding, and 20
    // for the five fields of day_second.
    Column column(in_sqlType, c.cType, 28);
    column.TargetMetadata().SetLengthOrIntervalPrecision(in_leading);
    const std::string bytes = SQL_WVARCHAR == in_sqlType ? Encode(c.text, ENC_UTF16_LE) : std::string(c.text);
    EXPECT_EQ(c.outcome, Outcome(column.ConvertText(bytes).Get()));
    EXPECT_EQ(28, column.Length());
    const SQL_INTERVAL_STRUCT value = column.Value<SQL_INTERVAL_STRUCT>();
    const std::vector<std::uint32_t> fields = FieldsOf(value, c.cType);
    EXPECT_EQ(c.first, fields[0]);
    EXPECT_EQ(c.second, fields[1]);
    EXPECT_EQ(c.third, fields[2]);
    EXPECT_EQ(c.sign, value.interval_sign);
    // A row counts as written when one of its fields is not zero. An interval that is truly zero
    // therefore cannot be put in these tables, because its row would expect type 0.
    const bool isWritten = 0 != c.first || 0 != c.second || 0 != c.third;
    // The C type codes and the SQL_IS_ codes run in the same order, so the distance from YEAR
    // carries over. SQL_C_INTERVAL_DAY is two after YEAR, and SQL_IS_YEAR + 2 is SQL_IS_DAY.
    EXPECT_EQ(isWritten ? c.cType - SQL_C_INTERVAL_YEAR + SQL_IS_YEAR : 0, value.interval_type);
    EXPECT_TRUE(column.GuardsIntact());
}

}  // namespace

TEST(CharacterIntervalTest, LiteralsAndBareTextWithTheirSigns)
{
    // Two minus signs cancel, so INTERVAL -'-5' DAY is positive. Bare text carries over, with "1
    // 24" giving 2 days and "1 25:00" giving 2 days and 1 hour, but hour 25 inside a literal is
    // 22018. A literal in days is refused for an hour target, while bare "2 00" becomes 48 hours.
    // A cut toward zero is "down" for a positive value and "up" for a negative one.
    const Case cases[] = {
        {"INTERVAL '5' DAY", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 0},
        {"5", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 0},
        {"-5", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 1},
        {"INTERVAL -'5' DAY", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 1},
        {"INTERVAL '-5' DAY", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 1},
        {"INTERVAL -'-5' DAY", SQL_C_INTERVAL_DAY, "", 5, 0, 0, 0},
        {"100", SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0, 0},
        {"1234567890", SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0, 0},
        {"-1234567890", SQL_C_INTERVAL_DAY, "22015 small", 0, 0, 0, 0},
        {"1 12", SQL_C_INTERVAL_DAY, "01S07 down", 1, 0, 0, 0},
        {"1 24", SQL_C_INTERVAL_DAY, "", 2, 0, 0, 0},
        {"-1 12", SQL_C_INTERVAL_DAY, "01S07 up", 1, 0, 0, 1},
        {"INTERVAL '2' DAY", SQL_C_INTERVAL_HOUR, "22018", 0, 0, 0, 0},
        {"48", SQL_C_INTERVAL_HOUR, "", 48, 0, 0, 0},
        {"2 00", SQL_C_INTERVAL_HOUR, "", 48, 0, 0, 0},
        {"abc", SQL_C_INTERVAL_DAY, "22018", 0, 0, 0, 0},
        {"", SQL_C_INTERVAL_HOUR, "22018", 0, 0, 0, 0},
        {"1 25:00", SQL_C_INTERVAL_DAY_TO_HOUR, "", 2, 1, 0, 0},
        {"INTERVAL '1 25' DAY TO HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, "22018", 0, 0, 0, 0},
        {"1:30", SQL_C_INTERVAL_HOUR_TO_MINUTE, "", 1, 30, 0, 0},
    };
    for (std::int16_t sqlType : {SQL_VARCHAR, SQL_WVARCHAR})
    {
        for (const Case& c : cases)
        {
            Check(sqlType, c);
        }
    }
    // The same text that the table refuses at two leading digits fits once the binding allows
    // three.
    Check(SQL_CHAR, Case{"100", SQL_C_INTERVAL_DAY, "", 100, 0, 0, 0}, 3);
}

// Without seconds, a literal whose value exceeds its own leading precision
// is delivered with the overflow, and a value that lost a part with the
// warning, whatever the binding's precision; only a leading field wider than
// the binding's alone leaves the target zero. With seconds, every overflow does.
TEST(CharacterIntervalTest, LeadingFieldBeyondTheLiteralsPrecisionIsDeliveredWithoutSeconds)
{
    struct LeadingCase
    {
        Case c;
        // The binding's leading precision, kept apart from the one written inside the literal.
        std::uint64_t leading;
    };
    // '100' DAY(2) overflows its own precision and is delivered even when the binding allows only
    // 2 digits. '100' DAY(3) fits its own precision but not a binding of 2, so the fields stay
    // zero. Bare "100 12" at 2 is the lost-part case: 100 days are delivered with 01S07, where
    // plain "100" gives zeros.
    const LeadingCase cases[] = {
        {{"INTERVAL '100' DAY(2)", SQL_C_INTERVAL_DAY, "22015 large", 100, 0, 0, 0}, 3},
        {{"INTERVAL '100' DAY(2)", SQL_C_INTERVAL_DAY, "22015 large", 100, 0, 0, 0}, 2},
        {{"INTERVAL -'100' DAY(2)", SQL_C_INTERVAL_DAY, "22015 small", 100, 0, 0, 1}, 3},
        {{"INTERVAL '100 01' DAY(2) TO HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, "22015 large", 100, 1, 0, 0}, 3},
        {{"INTERVAL '123' YEAR(2)", SQL_C_INTERVAL_YEAR, "22015 large", 123, 0, 0, 0}, 3},
        {{"INTERVAL '100' DAY(3)", SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0, 0}, 2},
        {{"100", SQL_C_INTERVAL_DAY, "22015 large", 0, 0, 0, 0}, 2},
        {{"100 12", SQL_C_INTERVAL_DAY, "01S07 down", 100, 0, 0, 0}, 2},
        {{"INTERVAL '100' SECOND(2)", SQL_C_INTERVAL_SECOND, "22015 large", 0, 0, 0, 0}, 3},
        {{"INTERVAL '100 01:02:03' DAY(2) TO SECOND", SQL_C_INTERVAL_DAY_TO_SECOND, "22015 large", 0, 0, 0,
          0},
         3},
    };
    for (std::int16_t sqlType : {SQL_VARCHAR, SQL_WVARCHAR})
    {
        for (const LeadingCase& leadingCase : cases)
        {
            Check(sqlType, leadingCase.c, leadingCase.leading);
        }
    }
}

TEST(CharacterIntervalTest, YearMonthText)
{
    // "1-6" is 1 * 12 + 6 = 18 months, and as years it drops the six months with 01S07. Month 12
    // is refused and not carried into a second year, unlike hour 24 in bare day text.
    const Case cases[] = {
        {"1-6", SQL_C_INTERVAL_MONTH, "", 18, 0, 0, 0},
        {"1-6", SQL_C_INTERVAL_YEAR, "01S07 down", 1, 0, 0, 0},
        {"1-6", SQL_C_INTERVAL_YEAR_TO_MONTH, "", 1, 6, 0, 0},
        {"1-12", SQL_C_INTERVAL_MONTH, "22018", 0, 0, 0, 0},
        {"INTERVAL '1-6' YEAR", SQL_C_INTERVAL_YEAR, "22018", 0, 0, 0, 0},
        {"INTERVAL '1-6' YEAR TO MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH, "", 1, 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        Check(SQL_LONGVARCHAR, c);
    }
}

TEST(CharacterIntervalTest, SecondsKeepTheApplicationsFractionDigits)
{
    // The fraction here is in millionths: .5 is 500000, and .0123456 keeps six digits, 012345,
    // which is 12345. SECOND(2,1) cuts at the literal's own single digit, so 12.55 becomes 12.5
    // with the warning. Ten fraction digits are refused outright.
    const Case cases[] = {
        {"12.1234567", SQL_C_INTERVAL_SECOND, "01S07 down", 12, 123456, 0, 0},
        {"12.0123456", SQL_C_INTERVAL_SECOND, "01S07 down", 12, 12345, 0, 0},
        {"12.5", SQL_C_INTERVAL_SECOND, "", 12, 500000, 0, 0},
        {"12.1234567890", SQL_C_INTERVAL_SECOND, "22015 invalid", 0, 0, 0, 0},
        {"INTERVAL '12.5' SECOND(2,1)", SQL_C_INTERVAL_SECOND, "", 12, 500000, 0, 0},
        {"INTERVAL '12.55' SECOND(2,1)", SQL_C_INTERVAL_SECOND, "01S07 down", 12, 500000, 0, 0},
        {"1:30", SQL_C_INTERVAL_MINUTE_TO_SECOND, "", 1, 30, 0, 0},
        {"1:30.5", SQL_C_INTERVAL_MINUTE_TO_SECOND, "", 1, 30, 500000, 0},
        {"-1 02:03:04.5", SQL_C_INTERVAL_DAY_TO_SECOND, "", 1, 2, 3, 1},
        {"100", SQL_C_INTERVAL_SECOND, "22015 large", 0, 0, 0, 0},
    };
    for (std::int16_t sqlType : {SQL_VARCHAR, SQL_WVARCHAR})
    {
        for (const Case& c : cases)
        {
            Check(sqlType, c);
        }
    }
}

TEST(CharacterIntervalTest, WideTextBeyondLatin1LeavesZeroBytes)
{
    Column column(SQL_WCHAR, SQL_C_INTERVAL_DAY_TO_SECOND, 28);
    EXPECT_EQ("22018", Outcome(column.ConvertText(Encode("1 02:03:0\u0664", ENC_UTF16_LE)).Get()));
    // The whole structure must be zero bytes, padding included, where a date or GUID target is
    // left untouched by the same kind of text.
    EXPECT_EQ(std::string(28, '\0'), column.BufferBytes(28));
    EXPECT_EQ(28, column.Length());
}

// Both literals go through one Column, so nothing left by the failed parse may affect the next
// one. The first literal is bad because DAY TO names no closing field.
TEST(CharacterIntervalTest, ConverterParsesAgainAfterABadLiteral)
{
    Column column(SQL_VARCHAR, SQL_C_INTERVAL_DAY_TO_MINUTE, 28);
    EXPECT_EQ("22018", Outcome(column.ConvertText("INTERVAL '1 02' DAY TO").Get()));
    EXPECT_EQ("", Outcome(column.ConvertText("INTERVAL '1 02:03' DAY TO MINUTE").Get()));
    const SQL_INTERVAL_STRUCT value = column.Value<SQL_INTERVAL_STRUCT>();
    EXPECT_EQ(SQL_IS_DAY_TO_MINUTE, value.interval_type);
    EXPECT_EQ(3u, value.intval.day_second.minute);
}

TEST(CharacterIntervalTest, TwoConvertersOnTwoThreadsConvertIndependently)
{
    Column first(SQL_VARCHAR, SQL_C_INTERVAL_HOUR_TO_SECOND, 28);
    Column second(SQL_VARCHAR, SQL_C_INTERVAL_YEAR_TO_MONTH, 28);
    // Calling Converter on this thread first keeps whatever it sets up out of the part that runs
    // concurrently.
    first.Converter();
    second.Converter();
    // Each flag is written by one thread and read here only after that thread is joined, so
    // neither needs a lock.
    bool firstOk = true;
    bool secondOk = true;
    std::thread one(
        [&]()
        {
            for (int i = 0; i < 200; ++i)
            {
                // The && stops at the first failure: later rounds no longer convert and the flag
                // stays false until it is checked.
                firstOk = firstOk &&
                          "" == Outcome(first.ConvertText("INTERVAL '5:06:07.5' HOUR TO SECOND").Get()) &&
                          5u == first.Value<SQL_INTERVAL_STRUCT>().intval.day_second.hour;
            }
        });
    std::thread two(
        [&]()
        {
            for (int i = 0; i < 200; ++i)
            {
                secondOk = secondOk &&
                           "" == Outcome(second.ConvertText("INTERVAL '3-4' YEAR TO MONTH").Get()) &&
                           4u == second.Value<SQL_INTERVAL_STRUCT>().intval.year_month.month;
            }
        });
    one.join();
    two.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}
