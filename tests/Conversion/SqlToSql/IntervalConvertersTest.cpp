// SQL intervals into text, numbers and other intervals, and character text into intervals.
#include "SqlToSqlTestSupport.h"

#include "Support/ConversionUtilities.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

using namespace SqlToSqlTest;

namespace
{

// Converts intervals into text, numbers and other intervals, and reads interval text back into
// records. The tables describe an interval as a row of up to five numbers and a sign: the row is
// written into the record that belongs to its SQL type, converted, and the target's record is read
// back as a row of 32-bit words. The shape built here carries the leading precision in its length
// and the fraction digits in its precision, and the converters judge ranges and scale fractions by
// them. Source and target types must therefore match the records written and read. A global
// padding flag is changed by one test and restored there.
Shape Interval(std::uint64_t in_leadingPrecision, std::int16_t in_fractionPrecision = 6)
{
    Shape shape;
    shape.length = in_leadingPrecision;
    shape.precision = in_fractionPrecision;
    return shape;
}

struct TextCase
{
    const char* name;
    std::int16_t type;
    Shape shape;
    // Sized for DAY_TO_SECOND, the longest record; a shorter row leaves its remaining entries zero
    // and they are not used.
    std::uint32_t fields[5];
    bool isNegative;
    const char* text;
    const char* outcome;
};

// Builds the record that matches in_type from the first entries of the row, in the order of the
// record's fields. The type must be the one the cell was created with, because the converter reads
// the cell's bytes as that record. The sign goes into its own flag, so the fields stay magnitudes.
void SetFields(Cell& io_cell, std::int16_t in_type, const std::uint32_t (&in_fields)[5], bool in_isNegative)
{
    switch (in_type)
    {
        case SQL_INTERVAL_DAY_TO_HOUR:
            return io_cell.Set(TDWDayHourInterval{in_fields[0], in_fields[1], in_isNegative});
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return io_cell.Set(TDWDayMinuteInterval{in_fields[0], in_fields[1], in_fields[2], in_isNegative});
        case SQL_INTERVAL_DAY_TO_SECOND:
            return io_cell.Set(TDWDaySecondInterval{in_fields[0], in_fields[1], in_fields[2], in_fields[3],
                                                    in_fields[4], in_isNegative});
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return io_cell.Set(TDWHourMinuteInterval{in_fields[0], in_fields[1], in_isNegative});
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return io_cell.Set(
                TDWHourSecondInterval{in_fields[0], in_fields[1], in_fields[2], in_fields[3], in_isNegative});
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return io_cell.Set(
                TDWMinuteSecondInterval{in_fields[0], in_fields[1], in_fields[2], in_isNegative});
        case SQL_INTERVAL_SECOND:
            return io_cell.Set(TDWSecondInterval{in_fields[0], in_fields[1], in_isNegative});
        case SQL_INTERVAL_YEAR_TO_MONTH:
            return io_cell.Set(TDWYearMonthInterval{in_fields[0], in_fields[1], in_isNegative});
        default:
            // Reached by the year, month, day, hour and minute types, which share one record.
            // SECOND is not among them because it also carries a fraction.
            return io_cell.Set(TDWSingleFieldInterval{in_fields[0], in_isNegative});
    }
}

TEST(IntervalConvertersTest, IntervalsAreWrittenAsTheirFields)
{
    // The leading field is written without padding and the later ones with two digits, as in "-3
    // 04". A fraction counts units of its precision: 5 at precision 3 is .005. A day of 123 needs
    // a leading precision of 3, and a later field must stay in its own range, so minute 60 is
    // refused even though it has only two digits.
    const TextCase cases[] = {
        {"DAY_TO_HOUR negative", SQL_INTERVAL_DAY_TO_HOUR, Interval(2), {3, 4}, true, "-3 04", ""},
        {"HOUR_TO_SECOND",
         SQL_INTERVAL_HOUR_TO_SECOND,
         Interval(2, 3),
         {25, 1, 2, 5},
         false,
         "25:01:02.005",
         ""},
        {"YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH, Interval(4), {10, 2}, false, "10-02", ""},
        {"SECOND without fraction", SQL_INTERVAL_SECOND, Interval(2, 0), {7, 0}, false, "7", ""},
        {"DAY_TO_SECOND day 123 at 2",
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval(2),
         {123, 0, 0, 0, 0},
         false,
         "",
         "22015 invalid"},
        {"DAY_TO_SECOND day 123 at 3",
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval(3, 0),
         {123, 4, 5, 6, 0},
         false,
         "123 04:05:06",
         ""},
        {"HOUR_TO_MINUTE minute 60",
         SQL_INTERVAL_HOUR_TO_MINUTE,
         Interval(2),
         {1, 60},
         false,
         "",
         "22015 invalid"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(c.type, c.shape);
        Cell to(SQL_VARCHAR);
        SetFields(from, c.type, c.fields, c.isNegative);
        const AutoPtr<ConversionResult> result = Convert(from, to);
        // This row has the same outcome as the one with minute 60, so the message key is checked
        // instead to prove that the leading precision caused the refusal.
        if (std::string(c.name) == "DAY_TO_SECOND day 123 at 2")
        {
            // The result is dereferenced next, so a null one has to end the test here.
            ASSERT_FALSE(result.IsNull());
            EXPECT_EQ("InvalidLeadingPrecision", result->GetMessageKey().GetAsAnsiString(ENC_UTF8));
            continue;
        }
        EXPECT_EQ(c.outcome, Outcome(result));
        if ('\0' == c.outcome[0])
        {
            EXPECT_EQ(c.text, to.Bytes());
            EXPECT_EQ(static_cast<std::int64_t>(std::string(c.text).size()), to.ConvertedLength());
        }
    }
}

TEST(IntervalConvertersTest, PaddedLeadingFieldAndWideText)
{
    // The flag is static, so its value is saved and put back after the one conversion that needs
    // padding.
    const bool saved = ConversionUtilities::s_padIntervalLeadingField;
    ConversionUtilities::s_padIntervalLeadingField = true;
    Cell from(SQL_INTERVAL_YEAR_TO_MONTH, Interval(4));
    from.Set(TDWYearMonthInterval{10, 2, false});
    Cell to(SQL_CHAR);
    EXPECT_EQ("", Outcome(Convert(from, to)));
    ConversionUtilities::s_padIntervalLeadingField = saved;
    // Padding fills the leading field up to its precision of 4, so 10 becomes 0010.
    EXPECT_EQ("0010-02", to.Bytes());

    Cell hours(SQL_INTERVAL_HOUR_TO_MINUTE, Interval(2));
    hours.Set(TDWHourMinuteInterval{1, 5, false});
    Cell wide(SQL_WVARCHAR);
    // The flag is already restored here, so the hour is written as a single digit although its
    // precision is 2. Four characters of two bytes give the length of 8.
    EXPECT_EQ("", Outcome(Convert(hours, wide)));
    EXPECT_EQ("1:05", wide.Text());
    EXPECT_EQ(8, wide.ConvertedLength());
}

TEST(IntervalConvertersTest, FractionWiderThanItsPrecisionHasNoText)
{
    // Two fraction digits allow values up to 99, so 123 cannot be written at this precision. This
    // is raised as an exception, whereas a leading field that is too wide comes back as a
    // conversion result.
    Cell from(SQL_INTERVAL_SECOND, Interval(2, 2));
    from.Set(TDWSecondInterval{1, 123, false});
    Cell to(SQL_VARCHAR);
    EXPECT_THROW(Convert(from, to), ErrorException);
}

struct NumberCase
{
    const char* name;
    std::int16_t sourceType;
    // A magnitude; the sign is given separately, which makes a negative zero possible.
    std::uint32_t value;
    std::uint32_t fraction;
    bool isNegative;
    std::int16_t targetType;
    bool isUnsigned;
    // Wide enough for the values of each integer target in the table, signed or unsigned.
    std::int64_t expected;
    const char* outcome;
};

TEST(IntervalConvertersTest, SingleFieldsIntoIntegersKeepTheBitsThatFit)
{
    // An integer out of range is reported, yet its low bits are stored: -5 in eight unsigned bits
    // is 256 - 5 = 251, and 200 in eight signed bits is 200 - 256 = -56. For an unsigned target
    // the sign flag alone is enough to be too small, even with a value of 0. Seconds lose their
    // fraction toward zero, so -3.25 becomes -3 and is rounded up.
    const NumberCase cases[] = {
        {"DAY 5 negative to UTINYINT", SQL_INTERVAL_DAY, 5, 0, true, SQL_TINYINT, true, 251,
         "22003 too small"},
        {"DAY 0 negative to UINTEGER", SQL_INTERVAL_DAY, 0, 0, true, SQL_INTEGER, true, 0, "22003 too small"},
        {"HOUR 200 to STINYINT", SQL_INTERVAL_HOUR, 200, 0, false, SQL_TINYINT, false, -56,
         "22003 too large"},
        {"SECOND 3.25 to SINTEGER", SQL_INTERVAL_SECOND, 3, 25, false, SQL_INTEGER, false, 3,
         "01S07 rounded down"},
        {"SECOND -3.25 to SINTEGER", SQL_INTERVAL_SECOND, 3, 25, true, SQL_INTEGER, false, -3,
         "01S07 rounded up"},
        {"YEAR 12345 negative to SBIGINT", SQL_INTERVAL_YEAR, 12345, 0, true, SQL_BIGINT, false, -12345, ""},
    };
    for (const NumberCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Nine leading digits leave room for 12345, and with two fraction digits the 25 of the
        // SECOND rows means .25.
        Cell from(c.sourceType, Interval(9, 2));
        if (SQL_INTERVAL_SECOND == c.sourceType)
        {
            from.Set(TDWSecondInterval{c.value, c.fraction, c.isNegative});
        }
        else
        {
            from.Set(TDWSingleFieldInterval{c.value, c.isNegative});
        }
        Cell to(c.targetType, c.isUnsigned ? Unsigned() : Shape());
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // The target is read with its own width and signedness, also after an error, because the
        // stored bits are part of what is tested. The casts bring both branches to 64 bits, so
        // that 251 and -56 compare with the expected value unchanged.
        switch (c.targetType)
        {
            case SQL_TINYINT:
                EXPECT_EQ(c.expected,
                          c.isUnsigned ? std::int64_t(to.Get<std::uint8_t>()) : to.Get<std::int8_t>());
                break;
            case SQL_INTEGER:
                EXPECT_EQ(c.expected,
                          c.isUnsigned ? std::int64_t(to.Get<std::uint32_t>()) : to.Get<std::int32_t>());
                break;
            default:
                EXPECT_EQ(c.expected, to.Get<std::int64_t>());
        }
    }
}

TEST(IntervalConvertersTest, IntervalsIntoExactNumbers)
{
    // Six fraction digits make 123456 mean .123456 and 500000 mean .5. With a scale of 2 the first
    // is cut to 5.12 with a warning, and the second fits exactly as -5.50.
    Cell second(SQL_INTERVAL_SECOND, Interval(2, 6));
    Cell money(SQL_NUMERIC, Precision(10, 2));
    second.Set(TDWSecondInterval{5, 0, false});
    EXPECT_EQ("", Outcome(Convert(second, money)));
    EXPECT_EQ("5.00", money.ExactText());
    second.Set(TDWSecondInterval{5, 123456, false});
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(second, money)));
    EXPECT_EQ("5.12", money.ExactText());
    second.Set(TDWSecondInterval{5, 500000, true});
    EXPECT_EQ("", Outcome(Convert(second, money)));
    EXPECT_EQ("-5.50", money.ExactText());

    Cell year(SQL_INTERVAL_YEAR, Interval(9));
    year.Set(TDWSingleFieldInterval{12345, false});
    // Six digits with two after the point leave four before it, one too few for 12345. The
    // precision of 7 below leaves the five that are needed.
    Cell narrow(SQL_NUMERIC, Precision(6, 2));
    EXPECT_EQ("22003 too large", Outcome(Convert(year, narrow)));
    Cell wider(SQL_DECIMAL, Precision(7, 2));
    EXPECT_EQ("", Outcome(Convert(year, wider)));
    EXPECT_EQ("12345", wider.ExactText());
}

struct FoldCase
{
    const char* name;
    std::int16_t sourceType;
    Shape sourceShape;
    std::uint32_t fields[5];
    bool isNegative;
    std::int16_t targetType;
    Shape targetShape;
    // Holds the fields that are stored even when the outcome is an error, except in the rows whose
    // outcome is too large or too small, where it is not compared.
    std::uint32_t expected[5];
    const char* outcome;
};

// The target's fields as a row, whatever its record.
std::vector<std::uint32_t> FieldsOf(Cell& io_cell, std::int16_t in_type)
{
    // Relies on the interval records starting with their fields as consecutive 32-bit numbers,
    // which lets one loop compare records of different types. The buffer must belong to a cell of
    // type in_type, or the count below would not fit it.
    const std::uint32_t* words = static_cast<const std::uint32_t*>(io_cell.Data().GetBuffer());
    std::size_t count = 1;
    switch (in_type)
    {
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_SECOND:
            count = 2;
            break;
        case SQL_INTERVAL_DAY_TO_MINUTE:
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            count = 3;
            break;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            count = 4;
            break;
        case SQL_INTERVAL_DAY_TO_SECOND:
            count = 5;
            break;
        // The types with a single field keep the count of 1.
        default:
            break;
    }
    // The words are copied, so the row stays as it is when the cell is converted into again.
    return std::vector<std::uint32_t>(words, words + count);
}

std::vector<std::uint32_t> Expected(std::int16_t in_type, const std::uint32_t (&in_fields)[5])
{
    // The cell is made only to learn how many fields the type has; its content is not used. The
    // five entries of a table row are then cut to that number, since vectors of different lengths
    // would not compare equal.
    Cell shaped(in_type);
    return std::vector<std::uint32_t>(in_fields, in_fields + FieldsOf(shaped, in_type).size());
}

TEST(IntervalConvertersTest, IntervalsFoldIntoTheFieldsOfTheirFamily)
{
    // Values are brought to the target's units: 3 days 5 hours is 77 hours or 277200 seconds, and
    // 1500 minutes is 1 day 1 hour. A remainder the target has no field for gives 22015, as 50
    // hours into DAY does with its 2 hours left over, but the 2 days are still stored. Fraction
    // digits cut between SECOND types only warn with 01S07. The leading precision is judged after
    // folding: 100 days fit HOUR(4) as 2400, while 50000 days are 4320000000 seconds, ten digits
    // where nine are allowed.
    const FoldCase cases[] = {
        {"DAY_TO_HOUR to HOUR",
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(2),
         {3, 5},
         false,
         SQL_INTERVAL_HOUR,
         Interval(9),
         {77},
         ""},
        {"DAY_TO_HOUR to SECOND",
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(2),
         {3, 5},
         false,
         SQL_INTERVAL_SECOND,
         Interval(9),
         {277200, 0},
         ""},
        {"DAY_TO_HOUR to DAY_TO_SECOND",
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(2),
         {3, 5},
         false,
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval(9),
         {3, 5, 0, 0, 0},
         ""},
        {"HOUR 50 to DAY",
         SQL_INTERVAL_HOUR,
         Interval(2),
         {50},
         false,
         SQL_INTERVAL_DAY,
         Interval(9),
         {2},
         "22015 invalid"},
        {"HOUR 48 to DAY",
         SQL_INTERVAL_HOUR,
         Interval(2),
         {48},
         false,
         SQL_INTERVAL_DAY,
         Interval(9),
         {2},
         ""},
        {"HOUR 50 to DAY_TO_HOUR",
         SQL_INTERVAL_HOUR,
         Interval(2),
         {50},
         false,
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(9),
         {2, 2},
         ""},
        {"MINUTE 1500 to DAY_TO_HOUR",
         SQL_INTERVAL_MINUTE,
         Interval(4),
         {1500},
         false,
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(9),
         {1, 1},
         ""},
        {"MINUTE 1501 to DAY_TO_HOUR",
         SQL_INTERVAL_MINUTE,
         Interval(4),
         {1501},
         false,
         SQL_INTERVAL_DAY_TO_HOUR,
         Interval(9),
         {1, 1},
         "22015 invalid"},
        {"MINUTE 1501 to DAY_TO_MINUTE",
         SQL_INTERVAL_MINUTE,
         Interval(4),
         {1501},
         false,
         SQL_INTERVAL_DAY_TO_MINUTE,
         Interval(9),
         {1, 1, 1},
         ""},
        {"SECOND 90.5 to MINUTE",
         SQL_INTERVAL_SECOND,
         Interval(2),
         {90, 500000},
         false,
         SQL_INTERVAL_MINUTE,
         Interval(9),
         {1},
         "22015 invalid"},
        {"SECOND 90.5 to MINUTE_TO_SECOND",
         SQL_INTERVAL_SECOND,
         Interval(2),
         {90, 500000},
         false,
         SQL_INTERVAL_MINUTE_TO_SECOND,
         Interval(9),
         {1, 30, 500000},
         ""},
        {"SECOND 3.123456 to p 3",
         SQL_INTERVAL_SECOND,
         Interval(2),
         {3, 123456},
         false,
         SQL_INTERVAL_SECOND,
         Interval(2, 3),
         {3, 123},
         "01S07 rounded down"},
        {"SECOND -3.123456 to p 3",
         SQL_INTERVAL_SECOND,
         Interval(2),
         {3, 123456},
         true,
         SQL_INTERVAL_SECOND,
         Interval(2, 3),
         {3, 123},
         "01S07 rounded up"},
        {"SECOND 3.123 to p 6",
         SQL_INTERVAL_SECOND,
         Interval(2, 3),
         {3, 123},
         false,
         SQL_INTERVAL_SECOND,
         Interval(2, 6),
         {3, 123000},
         ""},
        {"DAY 99 to DAY(2)",
         SQL_INTERVAL_DAY,
         Interval(2),
         {99},
         false,
         SQL_INTERVAL_DAY,
         Interval(2),
         {99},
         ""},
        {"DAY 100 to DAY(2)",
         SQL_INTERVAL_DAY,
         Interval(3),
         {100},
         false,
         SQL_INTERVAL_DAY,
         Interval(2),
         {100},
         "22015 too large"},
        {"DAY -100 to DAY(2)",
         SQL_INTERVAL_DAY,
         Interval(3),
         {100},
         true,
         SQL_INTERVAL_DAY,
         Interval(2),
         {100},
         "22015 too small"},
        {"DAY 100 to HOUR(4)",
         SQL_INTERVAL_DAY,
         Interval(3),
         {100},
         false,
         SQL_INTERVAL_HOUR,
         Interval(4),
         {2400},
         ""},
        {"DAY 50000 to SECOND(9)",
         SQL_INTERVAL_DAY,
         Interval(9),
         {50000},
         false,
         SQL_INTERVAL_SECOND,
         Interval(9),
         {0, 0},
         "22015 too large"},
        {"HOUR_TO_MINUTE 250:30 to DAY(1)",
         SQL_INTERVAL_HOUR_TO_MINUTE,
         Interval(3),
         {250, 30},
         false,
         SQL_INTERVAL_DAY,
         Interval(1),
         {0},
         "22015 too large"},
        {"YEAR_TO_MONTH 2-3 to MONTH",
         SQL_INTERVAL_YEAR_TO_MONTH,
         Interval(2),
         {2, 3},
         false,
         SQL_INTERVAL_MONTH,
         Interval(9),
         {27},
         ""},
        {"MONTH 27 to YEAR",
         SQL_INTERVAL_MONTH,
         Interval(2),
         {27},
         false,
         SQL_INTERVAL_YEAR,
         Interval(9),
         {2},
         "22015 invalid"},
        {"MONTH 27 to YEAR_TO_MONTH",
         SQL_INTERVAL_MONTH,
         Interval(2),
         {27},
         false,
         SQL_INTERVAL_YEAR_TO_MONTH,
         Interval(9),
         {2, 3},
         ""},
        {"YEAR 5 to MONTH",
         SQL_INTERVAL_YEAR,
         Interval(2),
         {5},
         false,
         SQL_INTERVAL_MONTH,
         Interval(9),
         {60},
         ""},
        {"DAY_TO_SECOND fraction to DAY_TO_MINUTE",
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval(2),
         {1, 2, 3, 0, 5},
         false,
         SQL_INTERVAL_DAY_TO_MINUTE,
         Interval(9),
         {1, 2, 3},
         "22015 invalid"},
    };
    for (const FoldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cell from(c.sourceType, c.sourceShape);
        Cell to(c.targetType, c.targetShape);
        SetFields(from, c.sourceType, c.fields, c.isNegative);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // Only the outcomes "too large" and "too small" contain this word. Rows that lose a lower
        // field are errors too, but their stored fields are compared.
        if (std::string(c.outcome).find("too") == std::string::npos)
        {
            EXPECT_EQ(Expected(c.targetType, c.expected), FieldsOf(to, c.targetType));
        }
        const std::uint8_t* record = static_cast<const std::uint8_t*>(to.Data().GetBuffer());
        // The sign flag follows the last 32-bit field, so its offset is the number of fields times
        // four: 8 for DAY_TO_HOUR and 20 for DAY_TO_SECOND. It is checked for failing rows as
        // well, so the sign must be stored even when the fields overflow.
        EXPECT_EQ(c.isNegative, 0 != record[FieldsOf(to, c.targetType).size() * 4]);
    }
}

struct ParseCase
{
    const char* text;
    std::int16_t targetType;
    Shape shape;
    // Compared only when the row is expected to write a value; elsewhere {0} is a filler.
    std::uint32_t expected[5];
    bool isNegative;
    const char* outcome;
};

TEST(IntervalConvertersTest, BareIntervalTextFoldsIntoTheTarget)
{
    // Bare text has no unit, so the target decides how it is read: "2:3" is 2 hours 3 minutes for
    // MINUTE but 2 minutes 3 seconds for SECOND, and either way the result is 123. "1 2:3:4.5"
    // folds into 86400 + 7200 + 180 + 4 = 93784 seconds. An hour of 24 is carried into the day,
    // but a month of 12 is refused. Nine fraction digits are cut with a warning and ten are an
    // error. Text of the other family, such as "1-2" for DAY, gives 22018, while a field that
    // would be lost gives 22015.
    const ParseCase cases[] = {
        {"5", SQL_INTERVAL_HOUR, Interval(2), {5}, false, ""},
        {"5", SQL_INTERVAL_HOUR_TO_SECOND, Interval(2), {5, 0, 0, 0}, false, ""},
        {"5", SQL_INTERVAL_YEAR_TO_MONTH, Interval(2), {5, 0}, false, ""},
        {"1 2", SQL_INTERVAL_DAY_TO_HOUR, Interval(2), {1, 2}, false, ""},
        {"1 2", SQL_INTERVAL_HOUR, Interval(2), {26}, false, ""},
        {"1 2", SQL_INTERVAL_DAY, Interval(2), {0}, false, "22015 invalid"},
        {"1 24", SQL_INTERVAL_DAY_TO_HOUR, Interval(2), {2, 0}, false, ""},
        {"25:00", SQL_INTERVAL_MINUTE, Interval(4), {1500}, false, ""},
        {"2:3", SQL_INTERVAL_MINUTE, Interval(4), {123}, false, ""},
        {"2:3", SQL_INTERVAL_SECOND, Interval(4), {123, 0}, false, ""},
        {"2:3", SQL_INTERVAL_MINUTE_TO_SECOND, Interval(2), {2, 3, 0}, false, ""},
        {"2:3", SQL_INTERVAL_HOUR_TO_SECOND, Interval(2), {2, 3, 0, 0}, false, ""},
        {"1 2:3:4.5", SQL_INTERVAL_DAY_TO_SECOND, Interval(2), {1, 2, 3, 4, 500000}, false, ""},
        {"1 2:3:4.5", SQL_INTERVAL_SECOND, Interval(9), {93784, 500000}, false, ""},
        {"1 2:3:4.5", SQL_INTERVAL_DAY_TO_MINUTE, Interval(2), {0}, false, "22015 invalid"},
        {"-1 2:3:4.123456789",
         SQL_INTERVAL_DAY_TO_SECOND,
         Interval(2),
         {1, 2, 3, 4, 123456},
         true,
         "01S07 rounded up"},
        {"1 2:3:4.1234567890", SQL_INTERVAL_DAY_TO_SECOND, Interval(2), {0}, false, "22015 invalid"},
        {"4.5", SQL_INTERVAL_SECOND, Interval(2, 0), {4, 0}, false, "01S07 rounded down"},
        {"4.5", SQL_INTERVAL_SECOND, Interval(2, 3), {4, 500}, false, ""},
        {"100", SQL_INTERVAL_DAY, Interval(2), {100}, false, "22015 too large"},
        {"-100", SQL_INTERVAL_DAY, Interval(2), {100}, true, "22015 too small"},
        {"1234567890", SQL_INTERVAL_MONTH, Interval(9), {0}, false, "22015 too large"},
        {"1234567890-1", SQL_INTERVAL_YEAR_TO_MONTH, Interval(9), {0}, false, "22015 too large"},
        {"1234567890-1", SQL_INTERVAL_DAY, Interval(9), {0}, false, "22018"},
        {"5-11", SQL_INTERVAL_MONTH, Interval(9), {71}, false, ""},
        {"5-11", SQL_INTERVAL_YEAR_TO_MONTH, Interval(9), {5, 11}, false, ""},
        {"5-12", SQL_INTERVAL_YEAR_TO_MONTH, Interval(9), {0}, false, "22018"},
        {"5-", SQL_INTERVAL_YEAR_TO_MONTH, Interval(9), {0}, false, "22018"},
        {"5-011", SQL_INTERVAL_YEAR_TO_MONTH, Interval(9), {0}, false, "22018"},
        {"5-0", SQL_INTERVAL_YEAR, Interval(9), {0}, false, "22015 invalid"},
        {"1 2", SQL_INTERVAL_YEAR, Interval(9), {0}, false, "22018"},
        {"1-2", SQL_INTERVAL_DAY, Interval(9), {0}, false, "22018"},
        {" +5 ", SQL_INTERVAL_DAY, Interval(2), {5}, false, ""},
        {"1  2", SQL_INTERVAL_DAY_TO_HOUR, Interval(2), {0}, false, "22018"},
        {"1 002", SQL_INTERVAL_DAY_TO_HOUR, Interval(2), {0}, false, "22018"},
        {"999999999 23", SQL_INTERVAL_HOUR, Interval(9), {0}, false, "22015 too large"},
        {"", SQL_INTERVAL_DAY, Interval(9), {0}, false, "22018"},
    };
    for (const ParseCase& c : cases)
    {
        // The same text appears with several targets, so the trace needs the type code to tell the
        // rows apart.
        SCOPED_TRACE(std::string("'") + c.text + "' to " + std::to_string(c.targetType));
        Cell from(SQL_VARCHAR);
        Cell to(c.targetType, c.shape);
        from.SetText(c.text);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // A folded leading field too wide for its precision is written all the same.
        const bool isFolded = std::string(c.text).find("100") != std::string::npos;
        // Success and the 01S07 warning write a value, and so do "100" and "-100", the two texts
        // that contain those digits. Other errors are not compared, not even a lost field, which
        // differs from folding one interval record into another, where the fields that fit are
        // still stored.
        const bool isWritten = '\0' == c.outcome[0] || '0' == c.outcome[0] || isFolded;
        if (isWritten)
        {
            EXPECT_EQ(Expected(c.targetType, c.expected), FieldsOf(to, c.targetType));
            const std::uint8_t* record = static_cast<const std::uint8_t*>(to.Data().GetBuffer());
            // As with folded records, the flag is the byte after the last 32-bit field.
            EXPECT_EQ(c.isNegative, 0 != record[FieldsOf(to, c.targetType).size() * 4]);
        }
    }
}

TEST(IntervalConvertersTest, WideIntervalTextIsNarrowedFirst)
{
    Cell from(SQL_WCHAR);
    Cell to(SQL_INTERVAL_DAY_TO_HOUR, Interval(2));
    from.SetText("3 04");
    EXPECT_EQ("", Outcome(Convert(from, to)));
    EXPECT_EQ(3u, to.Get<TDWDayHourInterval>().Day);
    // Two 32-bit fields and the sign flag, padded to a multiple of four.
    EXPECT_EQ(12, to.ConvertedLength());
    // U+0100 lies outside the Latin-1 range and the U+00E9 used next lies inside it. Both must be
    // refused as bad text, whether a character is lost in narrowing or is merely no digit.
    from.SetText("3 \xC4\x80");
    EXPECT_EQ("22018", Outcome(Convert(from, to)));
    from.SetText("3 \xC3\xA9");
    EXPECT_EQ("22018", Outcome(Convert(from, to)));
}

// An interval written as text by one converter reads back through the other.
TEST(IntervalConvertersTest, IntervalTextReadsBack)
{
    // Day 123 uses all three leading digits, and a fraction of 7 with four digits is .0007.
    Cell from(SQL_INTERVAL_DAY_TO_SECOND, Interval(3, 4));
    from.Set(TDWDaySecondInterval{123, 4, 5, 6, 7, true});
    Cell text(SQL_WVARCHAR);
    // Without the text there is nothing to read back, so a failure ends the test here.
    ASSERT_EQ("", Outcome(Convert(from, text)));
    EXPECT_EQ("-123 04:05:06.0007", text.Text());
    // The fraction precision must equal that of the source: the same .0007 would be stored as 700
    // with six digits, and the check for 7 would fail.
    Cell back(SQL_INTERVAL_DAY_TO_SECOND, Interval(3, 4));
    EXPECT_EQ("", Outcome(Convert(text, back)));
    const TDWDaySecondInterval value = back.Get<TDWDaySecondInterval>();
    EXPECT_EQ(123u, value.Day);
    EXPECT_EQ(7u, value.Fraction);
    EXPECT_TRUE(value.IsNegative);
}

}  // namespace
