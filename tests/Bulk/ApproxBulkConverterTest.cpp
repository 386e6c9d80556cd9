// Bulk conversion from REAL, FLOAT and DOUBLE sources: text in the caller's room, integers, seconds and
// length queries.
#include "NumberBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <limits>

using namespace BulkTest;

namespace
{

// Checks how approximate numbers convert in bulk to text, integers, bits and intervals. The tests
// share one pattern: a Binding pairs an SQL type with a C type, a converter is built from it, and
// RunOne converts a single record held as raw bytes. What comes back is the posted state, the
// length slot and the element's bytes, which are compared with a table of cases.
class ApproxBulkConverterTest : public NumberBulkTest
{
};

}  // namespace

// The text cells take each call's target length as their room: whole digits
// stay, fraction digits are cut with 01S07; the slot keeps the whole length.
TEST_F(ApproxBulkConverterTest, TextFitsThePresetRoom)
{
    struct Case
    {
        double value;
        std::int64_t preset;
        const char* posts;
        std::int64_t slot;
        const char* text;  // NUL-terminated in the element, "" when nothing is written
    };
    // Room includes the terminator. "123.456" needs 7 + 1 = 8 bytes; in 4 only "123" and its NUL
    // fit, so the fraction goes. "-123" would need 5, and whole digits can't be cut, so room 4
    // gives 22003 and writes nothing. NaN has no fraction to give up either: it fits in 4 or
    // fails.
    const Case cases[] = {
        {123.456, 8, "", 7, "123.456"},
        {123.456, 4, "01S07 down", 7, "123"},
        {-123.456, 4, "22003", 8, ""},
        {std::numeric_limits<double>::quiet_NaN(), 4, "", 3, "NaN"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "22003", 3, ""},
    };
    for (std::int16_t sqlType : {SQL_DOUBLE, SQL_FLOAT})
    {
        // The binding's length of 64 would hold any of these texts, so the cuts below can only
        // come from the length passed with the call.
        Binding binding(sqlType, SQL_C_CHAR, 64);
        // One converter serves the whole table, so a room used for one case must not carry over to
        // the next.
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(sqlType) + ": " + std::to_string(c.value) + " in " +
                         std::to_string(c.preset));
            const RowOutcome row = RunOne(*converter, RecordBytes(c.value), c.preset, c.preset);
            EXPECT_EQ(c.posts, row.posts);
            EXPECT_EQ(c.slot, row.slot);
            ExpectTextOrUntouched(row, c.text);
        }
    }
}

TEST_F(ApproxBulkConverterTest, WideTextKeepsTheLengthOfWhatFits)
{
    Binding binding(SQL_DOUBLE, SQL_C_WCHAR, 64);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    const RowOutcome row = RunOne(*converter, RecordBytes(123.456), 8, 8);
    EXPECT_EQ("01S07 down", row.posts);
    // In 8 bytes, three UTF-16 units and a two-byte terminator fit. The slot is 3 * 2 = 6, the
    // length written, unlike narrow text, where the slot would report the uncut value.
    EXPECT_EQ(6, row.slot);
    EXPECT_EQ(Orlek::Support::Fake::Encode("123", ENC_UTF16_LE) + std::string(2, '\0'), row.bytes);
}

// The value itself, before its fraction is cut, is tested against the range.
TEST_F(ApproxBulkConverterTest, IntegersTestTheValueBeforeCuttingIt)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        std::string value;
        const char* posts;
        std::string stored;  // "" when nothing is written
    };
    // The cases sit at the edges of the ranges. 127.5 would be cut to a valid 127 but is already
    // above it, and -0.5 would become 0 but is below an unsigned range. 9223372036854775808 is
    // 2^63, one past the largest signed 64-bit value. The word after 01S07 tells which way the cut
    // moved the value: -2.7 to -2 is up, 1.5 to 1 is down.
    const Case cases[] = {
        {SQL_DOUBLE, SQL_C_STINYINT, RecordBytes(127.5), "22003 large", ""},
        {SQL_DOUBLE, SQL_C_STINYINT, RecordBytes(-128.0), "", std::string(1, '\x80')},
        {SQL_DOUBLE, SQL_C_UTINYINT, RecordBytes(-0.5), "22003 small", ""},
        {SQL_DOUBLE, SQL_C_SLONG, RecordBytes(-2.7), "01S07 up", RecordBytes(std::int32_t(-2))},
        {SQL_DOUBLE, SQL_C_SBIGINT, RecordBytes(9223372036854775808.0), "22003 large", ""},
        {SQL_REAL, SQL_C_SLONG, RecordBytes(2147483648.0f), "22003 large", ""},
        {SQL_REAL, SQL_C_ULONG, RecordBytes(4294967296.0f), "22003 large", ""},
        {SQL_DOUBLE, SQL_C_BIT, RecordBytes(1.5), "01S07 down", std::string(1, '\x01')},
        {SQL_DOUBLE, SQL_C_BIT, RecordBytes(2.0), "22003 large", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " to " + std::to_string(c.cType) + ", " + c.posts);
        Binding binding(c.sqlType, c.cType, 0);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        const std::int64_t size = binding.Target().GetFixedSize();
        const RowOutcome row = RunOne(*converter, c.value, size, size);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(size, row.slot);
        // On 22003 the element must still hold its fill bytes, while the slot above is set to the
        // fixed size even then.
        EXPECT_EQ(c.stored.empty() ? Untouched(static_cast<std::size_t>(size)) : c.stored, row.bytes);
    }
}

TEST_F(ApproxBulkConverterTest, SecondsScaleTheFractionToTheTargetsDigits)
{
    struct Case
    {
        std::int16_t precision;
        const char* posts;
        std::uint32_t fraction;
    };
    // 1.25 seconds has the fraction .25: one digit keeps 2 and loses the 5, hence 01S07, while six
    // digits hold it exactly as 250000.
    const Case cases[] = {{1, "01S07 down", 2}, {6, "", 250000}};
    for (std::int16_t sqlType : {SQL_REAL, SQL_DOUBLE})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(sqlType) + ", precision " + std::to_string(c.precision));
            Binding binding(sqlType, SQL_C_INTERVAL_SECOND, 0);
            // The precision is set before the converter is built from the target.
            binding.Target().SetPrecision(c.precision);
            AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
            // A REAL record is a four-byte float and a DOUBLE record an eight-byte one, so the
            // bytes must match the source type. 1.25 is exact in both, which lets them share one
            // expectation.
            const std::string value = SQL_REAL == sqlType ? RecordBytes(1.25f) : RecordBytes(1.25);
            const RowOutcome row = RunOne(*converter, value, 28, 28);
            SQL_INTERVAL_STRUCT interval;
            // Copied out because the bytes of a string need not be aligned for the structure.
            std::memcpy(&interval, row.bytes.data(), sizeof(interval));
            EXPECT_EQ(c.posts, row.posts);
            EXPECT_EQ(28, row.slot);
            EXPECT_EQ(1u, interval.intval.day_second.second);
            EXPECT_EQ(c.fraction, interval.intval.day_second.fraction);
        }
    }
}

// A length query sets every slot; fixed-size targets post as with a buffer,
// text posts nothing.
TEST_F(ApproxBulkConverterTest, LengthQueriesSetEverySlot)
{
    struct Case
    {
        std::int16_t cType;
        double value;
        std::int64_t room;
        const char* posts;
        std::int64_t slot;
    };
    // The room of 4 would cut or refuse "-123.456", yet the query reports its whole length: 8
    // characters, or 8 * 2 = 16 bytes as UTF-16. The numeric targets still judge the value, so 5.5
    // posts its lost fraction and 300 its overflow.
    const Case cases[] = {
        {SQL_C_SLONG, 5.5, 4, "01S07 down", 4}, {SQL_C_UTINYINT, 300.0, 1, "22003 large", 1},
        {SQL_C_INTERVAL_DAY, 5.0, 28, "", 28},  {SQL_C_CHAR, -123.456, 4, "", 8},
        {SQL_C_WCHAR, -123.456, 4, "", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cType);
        Binding binding(SQL_DOUBLE, c.cType, c.room);
        AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
        const RowOutcome row = RunOne(*converter, RecordBytes(c.value), c.room, c.room, false);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(c.slot, row.slot);
    }
}
