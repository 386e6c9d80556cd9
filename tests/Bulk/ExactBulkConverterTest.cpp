// Bulk conversion from NUMERIC and DECIMAL sources: text in the caller's room, integers, seconds and bytes.
#include "NumberBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;

namespace
{

class ExactBulkConverterTest : public NumberBulkTest
{
};

}  // namespace

// The text cells take each call's target length as their room, whatever octet
// length the converter was built with: the whole digits stay, the fraction is
// cut with 01004, and a text without room for its whole digits is 22003.
TEST_F(ExactBulkConverterTest, TextFitsThePresetRoom)
{
    struct Case
    {
        const char* value;
        std::int64_t preset;
        const char* posts;
        std::int64_t slot;
        const char* text;  // NUL-terminated in the element, "" when nothing is written
    };
    const Case cases[] = {
        {"123.45", 7, "", 6, "123.45"},   {"123.45", 6, "01004", 6, "123.4"},
        {"123.45", 5, "01004", 6, "123"}, {"123.45", 4, "01004", 6, "123"},
        {"123.45", 3, "22003", 3, ""},    {"-123.45", 6, "01004", 7, "-123"},
        {"0.05", 4, "", 3, ".05"},
    };
    for (std::int16_t sqlType : {SQL_DECIMAL, SQL_NUMERIC})
    {
        Binding binding(sqlType, SQL_C_CHAR, 64);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(sqlType) + ": " + c.value + " in " + std::to_string(c.preset));
            const RowOutcome row = RunOne(*converter, ExactBytes(c.value), c.preset, c.preset);
            EXPECT_EQ(c.posts, row.posts);
            EXPECT_EQ(c.slot, row.slot);
            ExpectTextOrUntouched(row, c.text);
        }
    }
}

// The zeros a negative scale stands for are integer digits: 1200 held as 12
// at scale -2 needs five bytes, and four refuse it rather than cut it to "12".
TEST_F(ExactBulkConverterTest, NegativeScaleDigitsAreNeverCut)
{
    const std::string value = RecordBytes(TDWExactNumericType(std::uint64_t(12), -2, 1));
    Binding binding(SQL_NUMERIC, SQL_C_CHAR, 64);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome fits = RunOne(*converter, value, 5, 5);
    EXPECT_EQ("", fits.posts);
    EXPECT_EQ(4, fits.slot);
    ExpectTextOrUntouched(fits, "1200");
    const RowOutcome refused = RunOne(*converter, value, 4, 4);
    EXPECT_EQ("22003", refused.posts);
    EXPECT_EQ(4, refused.slot);
    ExpectTextOrUntouched(refused, "");
}

// Wide text is never cut: a preset too small for it is zeroed whole.
TEST_F(ExactBulkConverterTest, WideTextIsWholeOrNothingInThePresetRoom)
{
    Binding binding(SQL_DECIMAL, SQL_C_WCHAR, 200);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome whole = RunOne(*converter, ExactBytes("123.45"), 14, 14);
    EXPECT_EQ("", whole.posts);
    EXPECT_EQ(12, whole.slot);
    EXPECT_EQ(Orlek::Support::Fake::Encode("123.45", ENC_UTF16_LE) + std::string(2, '\0'), whole.bytes);
    const RowOutcome refused = RunOne(*converter, ExactBytes("123.45"), 13, 13);
    EXPECT_EQ("22003", refused.posts);
    EXPECT_EQ(12, refused.slot);
    EXPECT_EQ(std::string(13, '\0'), refused.bytes);
}

// A length query gets the whole text's length and no post, whatever the room.
TEST_F(ExactBulkConverterTest, LengthQueryReportsTheWholeTextAndPostsNothing)
{
    for (std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR})
    {
        SCOPED_TRACE(cType);
        Binding binding(SQL_DECIMAL, cType, 200);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        const RowOutcome row = RunOne(*converter, ExactBytes("-123.45"), 3, 3, false);
        EXPECT_EQ("", row.posts);
        EXPECT_EQ(SQL_C_CHAR == cType ? 7 : 14, row.slot);
    }
}

// Integers keep the integer part. Out of range, the row is an error and its
// element holds 0, or the low-order bits of a positive value for an unsigned
// type.
TEST_F(ExactBulkConverterTest, IntegersKeepTheIntegerPart)
{
    struct Case
    {
        std::int16_t cType;
        const char* value;
        const char* posts;
        std::string stored;
    };
    const Case cases[] = {
        {SQL_C_STINYINT, "127.9", "01S07 down", std::string(1, '\x7f')},
        {SQL_C_STINYINT, "-128", "", std::string(1, '\x80')},
        {SQL_C_STINYINT, "128", "22003 large", std::string(1, '\0')},
        {SQL_C_UTINYINT, "-0.5", "01S07 up", std::string(1, '\0')},
        {SQL_C_UTINYINT, "255", "", std::string(1, '\xff')},
        {SQL_C_UTINYINT, "300", "22003 large", std::string(1, '\x2c')},
        {SQL_C_UTINYINT, "-1", "22003 small", std::string(1, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.cType));
        Binding binding(SQL_DECIMAL, c.cType, 0);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        const RowOutcome row = RunOne(*converter, ExactBytes(c.value), 1, 1);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(1, row.slot);
        EXPECT_EQ(c.stored, row.bytes);
    }
}

TEST_F(ExactBulkConverterTest, SecondsKeepTheTargetsFractionDigits)
{
    Binding binding(SQL_NUMERIC, SQL_C_INTERVAL_SECOND, 0);
    binding.Target().SetLengthOrIntervalPrecision(2);
    binding.Target().SetPrecision(3);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome row = RunOne(*converter, ExactBytes("12.3456"), 28, 28);
    SQL_INTERVAL_STRUCT interval;
    std::memcpy(&interval, row.bytes.data(), sizeof(interval));
    EXPECT_EQ("01S07 down", row.posts);
    EXPECT_EQ(28, row.slot);
    EXPECT_EQ(SQL_IS_SECOND, interval.interval_type);
    EXPECT_EQ(12u, interval.intval.day_second.second);
    EXPECT_EQ(345u, interval.intval.day_second.fraction);
}

TEST_F(ExactBulkConverterTest, BinaryTakesTheWholeImageOrNothing)
{
    for (std::int64_t room : {68, 67})
    {
        SCOPED_TRACE(room);
        Binding binding(SQL_DECIMAL, SQL_C_BINARY, room);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        const RowOutcome row = RunOne(*converter, ExactBytes("-123.45"), room, room);
        EXPECT_EQ(room, row.slot);
        EXPECT_EQ(68 == room ? "" : "22003", row.posts);
        EXPECT_EQ(68 == room, row.bytes != Untouched(static_cast<std::size_t>(room)));
    }
}
