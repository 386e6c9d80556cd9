// SQL character values read into numbers, bits, dates, GUIDs and bytes, and text written by the other
// converters read back.
#include "SqlToSqlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SqlToSqlTest;

namespace
{

// Converts text held in a character cell into a cell of another SQL type and compares the outcome
// string, the stored value and, in places, the converted length. Most tests are tables: the loop
// builds new cells for a row, sets the source text, converts and then reads the target, so no row
// sees what an earlier one left behind. An empty outcome marks a conversion with nothing to
// report; otherwise it holds the SQLSTATE and sometimes the direction of the cut or overflow. The
// last test starts from typed values instead, writes them as text and compares the record read
// back with the first one, byte for byte.
struct IntegerTextCase
{
    const char* text;
    std::int16_t sourceType;
    std::int32_t expected;
    const char* outcome;
};

TEST(CharacterSourcesTest, TextIntoIntegersCutsFractionsWithAWarning)
{
    // The fraction is cut toward zero, so the direction depends on the sign: 4.7 becomes 4 and is
    // rounded down, -4.7 becomes -4 and is rounded up. The two byte escapes are UTF-8 for U+00E9
    // and U+0100, one inside the Latin-1 range and one beyond it, and both must end as text that
    // is no number.
    const IntegerTextCase cases[] = {
        {" 42 ", SQL_VARCHAR, 42, ""},
        {"4.7", SQL_CHAR, 4, "01S07 rounded down"},
        {"-4.7", SQL_LONGVARCHAR, -4, "01S07 rounded up"},
        {"12abc", SQL_VARCHAR, 0, "22018"},
        {"99999999999", SQL_VARCHAR, 0, "22003 too large"},
        {" 42 ", SQL_WVARCHAR, 42, ""},
        {"-4.7", SQL_WCHAR, -4, "01S07 rounded up"},
        {"\xC3\xA9", SQL_WCHAR, 0, "22018"},
        {"\xC4\x80", SQL_WLONGVARCHAR, 0, "22018"},
    };
    for (const IntegerTextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Cell from(c.sourceType);
        Cell to(SQL_INTEGER);
        from.SetText(c.text);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        // The length is checked for failing rows as well: a fixed-size target reports its 4 bytes
        // whether or not a value could be stored.
        EXPECT_EQ(4, to.ConvertedLength());
        // The first character of the outcome tells whether a value exists: the end of the string
        // means success and '0' begins the 01S07 warning. Rows that start with '2' are errors, and
        // their expected 0 is only a filler.
        if ('\0' == c.outcome[0] || '0' == c.outcome[0])
        {
            EXPECT_EQ(c.expected, to.Get<std::int32_t>());
        }
    }
}

struct ApproxTextCase
{
    const char* text;
    std::int16_t targetType;
    // Kept as a double for REAL rows too, so such a row must hold the exact double value of the
    // stored float, as 3.4028234663852886e38 does for the largest float.
    double expected;
    const char* outcome;
};

TEST(CharacterSourcesTest, TextIntoApproximateNumbers)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // For REAL, 3.5e38 is beyond the largest float and fails, while 1e-40 is below the smallest
    // normal float and becomes zero without a warning. Infinity is read in either letter case, but
    // the unfinished "in" is rejected like blank text.
    const ApproxTextCase cases[] = {
        {"inf", SQL_DOUBLE, infinity, ""},
        {"-INF", SQL_FLOAT, -infinity, ""},
        {"in", SQL_DOUBLE, 0, "22018"},
        {"3.4028234e38", SQL_REAL, 3.4028234663852886e38, ""},
        {"3.5e38", SQL_REAL, 0, "22003 too large"},
        {"-1e39", SQL_REAL, 0, "22003 too small"},
        {"1e-40", SQL_REAL, 0.0, ""},
        {"  ", SQL_DOUBLE, 0, "22018"},
        {" 2.5 ", SQL_DOUBLE, 2.5, ""},
    };
    for (const ApproxTextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Cell from(SQL_VARCHAR);
        Cell to(c.targetType);
        from.SetText(c.text);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        if ('\0' == c.outcome[0])
        {
            // A REAL cell holds 4 bytes and must be read as a float; SQL_FLOAT is double precision
            // in ODBC and takes the other branch. Widening the float to a double is exact, so the
            // comparison below needs no tolerance.
            const double stored = SQL_REAL == c.targetType ? to.Get<float>() : to.Get<double>();
            EXPECT_EQ(c.expected, stored);
        }
    }
    // NaN is kept out of the table because it compares unequal to itself, so EXPECT_EQ could not
    // match it.
    Cell nan(SQL_VARCHAR);
    Cell target(SQL_DOUBLE);
    nan.SetText("nan");
    EXPECT_EQ("", Outcome(Convert(nan, target)));
    EXPECT_TRUE(std::isnan(target.Get<double>()));
}

struct BitTextCase
{
    const char* text;
    // Compared on failing rows too, where 7 means that the target kept the value it had before the
    // conversion.
    std::uint8_t expected;
    const char* outcome;
};

TEST(CharacterSourcesTest, TextIntoBit)
{
    // The range is judged after the fraction is cut: 1.5 still fits as 1, while 2 is too large.
    // Blank text and infinity give 22003 here, although a DOUBLE target answers blank text with
    // 22018 and accepts infinity.
    const BitTextCase cases[] = {
        {"0.5", 0, "01S07 rounded down"}, {"1.5", 1, "01S07 rounded down"}, {"1", 1, ""},
        {"2", 7, "22003 too large"},      {"-1", 7, "22003 too small"},     {"  ", 7, "22003 invalid"},
        {"INF", 7, "22003 invalid"},
    };
    for (const BitTextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Cell from(SQL_CHAR);
        Cell to(SQL_BIT);
        // 7 is no bit value, so finding it afterwards proves that a failed conversion wrote
        // nothing.
        to.Set(std::uint8_t(7));
        from.SetText(c.text);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        EXPECT_EQ(c.expected, to.Get<std::uint8_t>());
    }
}

TEST(CharacterSourcesTest, TextIntoExactNumbersFitsTheTarget)
{
    Cell from(SQL_VARCHAR);
    // Five digits with two after the point leave three before it. 123.456 therefore loses its last
    // digit and is stored as 123.45, while the six whole digits of 123456 cannot fit and are an
    // error, not a cut.
    Cell to(SQL_NUMERIC, Precision(5, 2));
    from.SetText(" 123.456 ");
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(from, to)));
    EXPECT_EQ("123.45", to.ExactText());
    from.SetText("123456");
    EXPECT_EQ("22003 too large", Outcome(Convert(from, to)));
    from.SetText("12x");
    EXPECT_EQ("22018", Outcome(Convert(from, to)));
    Cell wide(SQL_WCHAR);
    wide.SetText("-1.5");
    EXPECT_EQ("", Outcome(Convert(wide, to)));
    // The text shows the target's scale of 2, so the value -1.5 reads as -1.50.
    EXPECT_EQ("-1.50", to.ExactText());
}

TEST(CharacterSourcesTest, GuidTextBetweenSqlTypesIsOutOfRangeWhenUnreadable)
{
    const char* guid = "01234567-89AB-CDEF-0123-456789ABCDEF";
    // The same GUID is given bare, in braces and as an ODBC escape clause, and all three forms
    // must be accepted.
    const std::string forms[] = {guid, std::string("{") + guid + "}", std::string("{guid '") + guid + "'}"};
    for (const std::string& form : forms)
    {
        SCOPED_TRACE(form);
        Cell from(SQL_VARCHAR);
        Cell to(SQL_GUID);
        from.SetText(form);
        EXPECT_EQ("", Outcome(Convert(from, to)));
        EXPECT_TRUE(to.Get<TDWGuid>().IsValid());
        EXPECT_EQ(static_cast<std::int64_t>(sizeof(TDWGuid)), to.ConvertedLength());
    }
    Cell bad(SQL_WVARCHAR);
    Cell to(SQL_GUID);
    bad.SetText("not a guid");
    // Unreadable GUID text is reported as 22003, where unreadable text for an integer or a NUMERIC
    // gives 22018.
    EXPECT_EQ("22003 invalid", Outcome(Convert(bad, to)));
}

struct BinaryTextCase
{
    const char* text;
    const char* bytes;
    // The length of the expected bytes is stated so that building the string does not depend on
    // finding a terminating NUL.
    std::size_t count;
    const char* outcome;
};

TEST(CharacterSourcesTest, HexadecimalTextIntoBytes)
{
    // Two digits of either letter case make one byte. An odd digit at the end is dropped without a
    // warning, so "0A1" gives the single byte 0A. A "0x" prefix is not skipped: the x counts as a
    // bad digit.
    const BinaryTextCase cases[] = {
        {"0A1b", "\x0A\x1B", 2, ""}, {"0A1", "\x0A", 1, ""}, {"", "", 0, ""},
        {"0x0A", "", 0, "22018"},    {"0G", "", 0, "22018"},
    };
    for (const BinaryTextCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Cell from(SQL_VARCHAR);
        Cell to(SQL_VARBINARY);
        from.SetText(c.text);
        EXPECT_EQ(c.outcome, Outcome(Convert(from, to)));
        if ('\0' == c.outcome[0])
        {
            EXPECT_EQ(std::string(c.bytes, c.count), to.Bytes());
            EXPECT_EQ(static_cast<std::int64_t>(c.count), to.ConvertedLength());
        }
    }
    Cell wide(SQL_WCHAR);
    Cell to(SQL_BINARY);
    wide.SetText("0A1b");
    EXPECT_EQ("", Outcome(Convert(wide, to)));
    EXPECT_EQ("\x0A\x1B", to.Bytes());
}

TEST(CharacterSourcesTest, TextIntoDatesTimesAndTimestamps)
{
    Cell from(SQL_VARCHAR);
    Cell date(SQL_TYPE_DATE);
    from.SetText("2024-02-29");
    EXPECT_EQ("", Outcome(Convert(from, date)));
    EXPECT_EQ(2024, date.Get<TDWDate>().Year);
    EXPECT_EQ(29, date.Get<TDWDate>().Day);

    // Three fraction digits are kept and the fraction is stored in billionths of a second, so
    // .1234 becomes 123000000 and the lost 4 raises the warning.
    Cell time(SQL_TYPE_TIME, Precision(3));
    from.SetText("07:08:09.1234");
    EXPECT_EQ("01S07 rounded down", Outcome(Convert(from, time)));
    EXPECT_EQ(123000000u, time.Get<TDWTime>().Fraction);

    Cell wide(SQL_WVARCHAR);
    // With nine digits nothing is cut, and the last digit of the text arrives as a fraction of 7.
    Cell timestamp(SQL_TYPE_TIMESTAMP, Precision(9));
    wide.SetText("2001-02-03 04:05:06.000000007");
    EXPECT_EQ("", Outcome(Convert(wide, timestamp)));
    EXPECT_EQ(7u, timestamp.Get<TDWTimestamp>().Fraction);
    EXPECT_EQ(static_cast<std::int64_t>(sizeof(TDWTimestamp)), timestamp.ConvertedLength());
}

// Empty wide text has no code unit and needs no buffer to read as empty.
TEST(CharacterSourcesTest, EmptyWideTextReadsAsEmptyText)
{
    Cell from(SQL_WVARCHAR);
    from.Data().SetNull(false);
    Cell bytes(SQL_VARBINARY);
    EXPECT_EQ("", Outcome(Convert(from, bytes)));
    EXPECT_EQ(0, bytes.ConvertedLength());
    Cell number(SQL_INTEGER);
    // Empty text is valid as bytes and as text, both of length zero, but it holds no digits and so
    // cannot become a number.
    EXPECT_EQ("22018", Outcome(Convert(from, number)));
    Cell text(SQL_VARCHAR);
    EXPECT_EQ("", Outcome(Convert(from, text)));
    EXPECT_EQ(0, text.ConvertedLength());
}

// What the number, date and GUID converters write, the character converters read back.
TEST(CharacterSourcesTest, TextWrittenByTheOtherConvertersReadsBack)
{
    struct RoundTrip
    {
        const char* name;
        std::int16_t type;
        std::int16_t textType;
        // Used for the first value and for the cell read back, so that both have the same
        // precision and scale and their records can be compared.
        Shape shape;
    };
    const RoundTrip trips[] = {
        {"DOUBLE via VARCHAR", SQL_DOUBLE, SQL_VARCHAR, Shape()},
        {"REAL via WCHAR", SQL_REAL, SQL_WCHAR, Shape()},
        {"SBIGINT via WVARCHAR", SQL_BIGINT, SQL_WVARCHAR, Shape()},
        {"NUMERIC via VARCHAR", SQL_NUMERIC, SQL_VARCHAR, Precision(12, 4)},
        {"DATE via CHAR", SQL_TYPE_DATE, SQL_CHAR, Shape()},
        {"TIMESTAMP via WCHAR", SQL_TYPE_TIMESTAMP, SQL_WCHAR, Precision(9)},
        {"GUID via VARCHAR", SQL_GUID, SQL_VARCHAR, Shape()},
    };
    for (const RoundTrip& trip : trips)
    {
        SCOPED_TRACE(trip.name);
        Cell value(trip.type, trip.shape);
        switch (trip.type)
        {
            case SQL_DOUBLE:
                value.Set(-1234.5678901234);
                break;
            case SQL_REAL:
                value.Set(6.25e12f);
                break;
            case SQL_BIGINT:
                // The smallest 64-bit integer has no positive counterpart in its type, so it
                // checks that the sign is handled without overflow on the way back.
                value.Set(std::numeric_limits<std::int64_t>::min());
                break;
            case SQL_NUMERIC:
                // Eight digits before the point and four after it fill the precision of 12
                // completely.
                value.SetExact("-12345678.0125");
                break;
            case SQL_TYPE_DATE:
                // A negative year puts a minus sign in front of the text, which the reader must
                // not take for a separator.
                value.Set(TDWDate{-44, 3, 15});
                break;
            case SQL_TYPE_TIMESTAMP:
            {
                TDWTimestamp stamp;
                stamp.Year = 2001;
                stamp.Month = 2;
                stamp.Day = 3;
                stamp.Hour = 4;
                stamp.Minute = 5;
                stamp.Second = 6;
                stamp.Fraction = 7;
                value.Set(stamp);
                break;
            }
            default:
                value.Set(TDWGuid("01234567-89AB-CDEF-0123-456789ABCDEF", true));
                break;
        }
        Cell text(trip.textType);
        Cell back(trip.type, trip.shape);
        // Reading back makes sense only if the text was written, so a failure here ends the test
        // instead of going on with the empty cell.
        ASSERT_EQ("", Outcome(Convert(value, text)));
        EXPECT_EQ("", Outcome(Convert(text, back))) << text.Text();
        // A GUID's record ends in padding after its valid flag.
        const std::size_t compared = SQL_GUID == trip.type ? 17 : value.Bytes().size();
        // Comparing the raw record covers all its fields at once, whatever the type. For a GUID
        // the 17 bytes are its 16 value bytes and the valid flag.
        EXPECT_EQ(value.Bytes().substr(0, compared), back.Bytes().substr(0, compared)) << text.Text();
    }
}

}  // namespace
