// BIT, binary and GUID values into every C type their rows offer.
#include "SqlToCTestSupport.h"

#include "Support/TDWGuid.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace SqlToCTest;

namespace
{

// Converts BIT, binary and GUID values through Column and checks the outcome, length and bytes for
// each C type, including buffers one byte too short. The three sources treat a short buffer
// differently: binary data is cut with 01004 and reports its whole length, while the text of a BIT
// and a GUID fail with 22003. The last test repeats some of these pairs through QueryLength, which
// must leave the buffer alone. This sample is built with an explicit size of three; its bytes
// above 0x7F show whether hex digits and copies treat them as unsigned.
const std::string BYTES("\x01\xAB\xFF", 3);

// The digits differ from group to group, so swapped fields or bytes show up in the comparisons.
TDWGuid SampleGuid()
{
    const std::string text = "12345678-9ABC-DEF0-0123-456789ABCDEF";
    TDWGuid guid;
    guid.Set(text.data(), text.size(), true);
    return guid;
}

// One row of the narrow and wide hex tables. Capacity is in bytes and includes the terminator;
// text is what remains after the cut.
struct TextCase
{
    std::int64_t capacity;
    const char* text;
    const char* outcome;
};

}  // namespace

TEST(BitBinaryGuidSourcesTest, BitReachesTextNumbersAndIntervals)
{
    // A source byte of 7 reads as "1", so the text shows the truth value and not the number
    // stored.
    Column text(SQL_BIT, SQL_C_CHAR, 2);
    EXPECT_EQ("", Outcome(text.Convert<std::uint8_t>(7).Get()));
    EXPECT_EQ("1", text.CText());
    EXPECT_EQ(1, text.Length());
    // One byte has room for the terminator alone. A BIT has no digit to spare, so this is an error
    // and not a cut, though the length still says 1.
    Column narrow(SQL_BIT, SQL_C_CHAR, 1);
    EXPECT_EQ("22003 invalid", Outcome(narrow.Convert<std::uint8_t>(1).Get()));
    EXPECT_TRUE(narrow.IsUntouchedFrom(0));
    EXPECT_EQ(1, narrow.Length());

    Column wide(SQL_BIT, SQL_C_WCHAR, 4);
    EXPECT_EQ("", Outcome(wide.Convert<std::uint8_t>(0).Get()));
    EXPECT_EQ(std::string("0\0\0\0", 4), wide.BufferBytes(4));
    EXPECT_EQ(2, wide.Length());
    // Three bytes cannot hold a UTF-16 digit and its terminator. Here the short buffer is filled
    // with zeros up to its capacity, whereas the narrow one above stays untouched.
    Column cleared(SQL_BIT, SQL_C_WCHAR, 3);
    EXPECT_EQ("22003 invalid", Outcome(cleared.Convert<std::uint8_t>(1).Get()));
    EXPECT_EQ(std::string(3, '\0'), cleared.BufferBytes(3));
    EXPECT_TRUE(cleared.GuardsIntact());

    // The precision of 10 and scale of 4 set on the target are not used for a BIT: the structure
    // comes back with precision 1 and scale 0.
    Column numeric(SQL_BIT, SQL_C_NUMERIC, 19);
    numeric.TargetMetadata().SetPrecision(10);
    numeric.TargetMetadata().SetScale(4);
    EXPECT_EQ("", Outcome(numeric.Convert<std::uint8_t>(1).Get()));
    const SQL_NUMERIC_STRUCT value = numeric.Value<SQL_NUMERIC_STRUCT>();
    EXPECT_EQ(1, value.precision);
    EXPECT_EQ(0, value.scale);
    EXPECT_EQ(1, value.sign);
    EXPECT_EQ(1, value.val[0]);
    EXPECT_EQ(0, value.val[1]);

    Column bigint(SQL_BIT, SQL_C_SBIGINT, 0);
    EXPECT_EQ("", Outcome(bigint.Convert<std::uint8_t>(1).Get()));
    EXPECT_EQ(1, bigint.Value<std::int64_t>());
    EXPECT_EQ(8, bigint.Length());
    Column real(SQL_BIT, SQL_C_DOUBLE, 0);
    EXPECT_EQ("", Outcome(real.Convert<std::uint8_t>(1).Get()));
    EXPECT_EQ(1.0, real.Value<double>());
    Column binary(SQL_BIT, SQL_C_BINARY, 4);
    EXPECT_EQ("", Outcome(binary.Convert<std::uint8_t>(1).Get()));
    EXPECT_EQ(1, binary.Length());
    // One byte is copied, with no terminator and no filling of the other three.
    EXPECT_TRUE(binary.IsUntouchedFrom(1));
}

TEST(BitBinaryGuidSourcesTest, BitToIntervalsChecksTheLeadingPrecision)
{
    Column day(SQL_BIT, SQL_C_INTERVAL_DAY, 0);
    EXPECT_EQ("", Outcome(day.Convert<std::uint8_t>(1).Get()));
    SQL_INTERVAL_STRUCT value = day.Value<SQL_INTERVAL_STRUCT>();
    EXPECT_EQ(SQL_IS_DAY, value.interval_type);
    EXPECT_EQ(0, value.interval_sign);
    EXPECT_EQ(1u, value.intval.day_second.day);

    // With a leading precision of 0 even the single digit 1 is too long. The type is still written
    // and the day left at 0, so the structure is not untouched as it is for the multi-field
    // interval below.
    Column none(SQL_BIT, SQL_C_INTERVAL_DAY, 0);
    none.TargetMetadata().SetLengthOrIntervalPrecision(0);
    EXPECT_EQ("22015 large", Outcome(none.Convert<std::uint8_t>(1).Get()));
    value = none.Value<SQL_INTERVAL_STRUCT>();
    EXPECT_EQ(SQL_IS_DAY, value.interval_type);
    EXPECT_EQ(0u, value.intval.day_second.day);

    Column multi(SQL_BIT, SQL_C_INTERVAL_DAY_TO_SECOND, 0);
    EXPECT_EQ("22015 invalid", Outcome(multi.Convert<std::uint8_t>(1).Get()));
    EXPECT_TRUE(multi.IsUntouchedFrom(0));
    EXPECT_EQ(28, multi.Length());
}

// A byte is two hex digits, and half a byte is never shown. Where an odd number of characters
// fits, the last place stays unused.
TEST(BitBinaryGuidSourcesTest, BinaryTextIsCutToWholeBytes)
{
    // Capacity 6 leaves five characters, of which "01AB" uses four. Capacity 2 leaves one, too few
    // for a byte, so just the terminator is written.
    const TextCase narrow[] = {
        {7, "01ABFF", ""}, {6, "01AB", "01004"}, {5, "01AB", "01004"}, {2, "", "01004"}, {1, "", "01004"},
    };
    for (const TextCase& c : narrow)
    {
        SCOPED_TRACE(c.capacity);
        Column column(SQL_VARBINARY, SQL_C_CHAR, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertText(BYTES).Get()));
        // Whatever the cut, the length is that of the full text: three bytes, six digits.
        EXPECT_EQ(6, column.Length());
        EXPECT_EQ(c.text, column.CText());
        // Writing stops right after the terminator, even when the cut leaves a spare byte.
        EXPECT_TRUE(column.IsUntouchedFrom(std::string(c.text).size() + 1));
        EXPECT_TRUE(column.GuardsIntact());
    }
    // Each unit takes two bytes, and an odd last byte is of no use. Capacity 13 holds six units:
    // five less the terminator, cut to four digits. Capacity 8 holds four units and so gives one
    // source byte.
    const TextCase wide[] = {
        {14, "01ABFF", ""},    {13, "01AB", "01004"}, {12, "01AB", "01004"},
        {10, "01AB", "01004"}, {8, "01", "01004"},
    };
    for (const TextCase& c : wide)
    {
        SCOPED_TRACE(c.capacity);
        Column column(SQL_BINARY, SQL_C_WCHAR, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertText(BYTES).Get()));
        const std::string expected = Encode(c.text, ENC_UTF16_LE) + std::string(2, '\0');
        EXPECT_EQ(expected, column.BufferBytes(expected.size()));
        EXPECT_EQ(12, column.Length());
        EXPECT_TRUE(column.GuardsIntact());
    }
    // An empty value is a success with length 0, and the terminator is still written.
    Column empty(SQL_LONGVARBINARY, SQL_C_CHAR, 4);
    EXPECT_EQ("", Outcome(empty.ConvertText("").Get()));
    EXPECT_EQ("", empty.CText());
    EXPECT_EQ(0, empty.Length());
}

// Six digits of four bytes make 24, and the terminator brings the need to 28, exactly the capacity
// given.
TEST(BitBinaryGuidSourcesTest, WideBinaryTextUsesTheDriverManagersEncoding)
{
    Column column(SQL_VARBINARY, SQL_C_WCHAR, 28, WideAs(ENC_UTF32_LE));
    EXPECT_EQ("", Outcome(column.ConvertText(BYTES).Get()));
    EXPECT_EQ(24, column.Length());
    EXPECT_EQ(Encode("01ABFF", ENC_UTF32_LE) + std::string(4, '\0'), column.BufferBytes(28));
}

// Binary has no terminator, so three bytes fit a buffer of three without a warning. A capacity of
// 0 copies nothing but still reports length 3 with 01004.
TEST(BitBinaryGuidSourcesTest, BinaryCopiesWhatFitsAndReportsTheWhole)
{
    struct Case
    {
        std::int64_t capacity;
        std::size_t copied;
        const char* outcome;
    };
    const Case cases[] = {{4, 3, ""}, {3, 3, ""}, {2, 2, "01004"}, {0, 0, "01004"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capacity);
        Column column(SQL_VARBINARY, SQL_C_BINARY, c.capacity);
        EXPECT_EQ(c.outcome, Outcome(column.ConvertText(BYTES).Get()));
        EXPECT_EQ(3, column.Length());
        EXPECT_EQ(BYTES.substr(0, c.copied), column.BufferBytes(c.copied));
        EXPECT_TRUE(column.IsUntouchedFrom(c.copied));
        EXPECT_TRUE(column.GuardsIntact());
    }
}

// SQLGetData in parts: each call points the target further into the buffer
// and hands the rest of the value.
TEST(BitBinaryGuidSourcesTest, BinaryReadInPartsWithOffsets)
{
    // Five bytes through a two-byte buffer take three calls, with lengths 5, 3 and 1. Length
    // counts what was left before the call, so the source advances by the two bytes placed and not
    // by the length.
    const std::string value("\x10\x20\x30\x40\x50", 5);
    Column column(SQL_LONGVARBINARY, SQL_C_BINARY, 2);
    EXPECT_EQ("01004", Outcome(column.ConvertText(value).Get()));
    EXPECT_EQ(5, column.Length());
    EXPECT_EQ(value.substr(0, 2), column.BufferBytes(2));
    EXPECT_EQ("01004", Outcome(column.ConvertText(value.substr(2)).Get()));
    EXPECT_EQ(3, column.Length());
    EXPECT_EQ(value.substr(2, 2), column.BufferBytes(2));
    EXPECT_EQ("", Outcome(column.ConvertText(value.substr(4)).Get()));
    EXPECT_EQ(1, column.Length());
    // One byte is compared because the value ends there; the second place of the buffer is not
    // part of this result.
    EXPECT_EQ(value.substr(4, 1), column.BufferBytes(1));
    EXPECT_TRUE(column.GuardsIntact());
}

TEST(BitBinaryGuidSourcesTest, GuidGoesWholeOrNotAtAll)
{
    const TDWGuid guid = SampleGuid();
    const std::string text = "12345678-9ABC-DEF0-0123-456789ABCDEF";
    // The text has 36 characters, so 37 bytes are the least that works. A shorter GUID text would
    // name another value, hence 22003 and an untouched buffer.
    Column narrow(SQL_GUID, SQL_C_CHAR, 37);
    EXPECT_EQ("", Outcome(narrow.Convert(guid).Get()));
    EXPECT_EQ(text, narrow.CText());
    EXPECT_EQ(36, narrow.Length());
    Column shortNarrow(SQL_GUID, SQL_C_CHAR, 36);
    EXPECT_EQ("22003 invalid", Outcome(shortNarrow.Convert(guid).Get()));
    EXPECT_EQ(36, shortNarrow.Length());
    EXPECT_TRUE(shortNarrow.IsUntouchedFrom(0));

    Column wide(SQL_GUID, SQL_C_WCHAR, 74);
    EXPECT_EQ("", Outcome(wide.Convert(guid).Get()));
    EXPECT_EQ(72, wide.Length());
    EXPECT_EQ(Encode(text, ENC_UTF16_LE) + std::string(2, '\0'), wide.BufferBytes(74));
    Column shortWide(SQL_GUID, SQL_C_WCHAR, 73);
    EXPECT_EQ("22003 invalid", Outcome(shortWide.Convert(guid).Get()));
    // After a failure the length is the capacity, 73, and not the 72 bytes of the text. In the
    // narrow case above both happen to be 36.
    EXPECT_EQ(73, shortWide.Length());
    EXPECT_TRUE(shortWide.IsUntouchedFrom(0));

    // The source object takes 20 bytes: sixteen for the GUID, one for the validity flag and three
    // of padding, which are expected as zeros.
    Column binary(SQL_GUID, SQL_C_BINARY, 20);
    EXPECT_EQ("", Outcome(binary.Convert(guid).Get()));
    EXPECT_EQ(20, binary.Length());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&guid), 17) + std::string(3, '\0'), binary.BufferBytes(20));
    // The padding after the validity flag never reaches the application.
    std::string padded(reinterpret_cast<const char*>(&guid), 17);
    padded += std::string(3, '\xAB');
    Column paddedBinary(SQL_GUID, SQL_C_BINARY, 20);
    // Raw bytes are passed in place of a TDWGuid so that the padding is known to be 0xAB and its
    // replacement by zeros can be seen.
    EXPECT_EQ("", Outcome(paddedBinary.ConvertText(padded).Get()));
    EXPECT_EQ(padded.substr(0, 17) + std::string(3, '\0'), paddedBinary.BufferBytes(20));
    Column shortBinary(SQL_GUID, SQL_C_BINARY, 19);
    EXPECT_EQ("22003 invalid", Outcome(shortBinary.Convert(guid).Get()));
    EXPECT_EQ(19, shortBinary.Length());

    // SQLGUID has no place for the validity flag, so exactly 16 bytes are written.
    Column structure(SQL_GUID, SQL_C_GUID, 16);
    EXPECT_EQ("", Outcome(structure.Convert(guid).Get()));
    EXPECT_EQ(16, structure.Length());
    const SQLGUID value = structure.Value<SQLGUID>();
    EXPECT_EQ(0x12345678u, value.Data1);
    EXPECT_EQ(0x9ABC, value.Data2);
    EXPECT_EQ(0xDEF0, value.Data3);
    EXPECT_EQ(0xEF, value.Data4[7]);
    EXPECT_TRUE(structure.IsUntouchedFrom(16));

    // A default-constructed GUID converts to zeros without any diagnostic.
    Column zero(SQL_GUID, SQL_C_CHAR, 40);
    EXPECT_EQ("", Outcome(zero.Convert(TDWGuid()).Get()));
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", zero.CText());
}

// A length query writes nothing; a GUID checks and posts as a conversion
// would, while the text of a BIT or of bytes only gives its whole length.
TEST(BitBinaryGuidSourcesTest, LengthQueriesWriteNothing)
{
    const TDWGuid guid = SampleGuid();
    Column shortGuid(SQL_GUID, SQL_C_CHAR, 36);
    EXPECT_EQ("22003 invalid", Outcome(shortGuid.QueryLength(&guid, sizeof(guid)).Get()));
    EXPECT_EQ(36, shortGuid.Length());
    Column guidText(SQL_GUID, SQL_C_CHAR, 37);
    EXPECT_EQ("", Outcome(guidText.QueryLength(&guid, sizeof(guid)).Get()));
    EXPECT_EQ(36, guidText.Length());
    EXPECT_TRUE(guidText.IsUntouchedFrom(0));

    // A conversion into 4 bytes would be cut with 01004; the query gives the six digits of the
    // whole text and posts nothing.
    Column hex(SQL_VARBINARY, SQL_C_CHAR, 4);
    EXPECT_EQ("", Outcome(hex.QueryLength(BYTES.data(), BYTES.size()).Get()));
    EXPECT_EQ(6, hex.Length());
    EXPECT_TRUE(hex.IsUntouchedFrom(0));
    Column copy(SQL_VARBINARY, SQL_C_BINARY, 2);
    EXPECT_EQ("", Outcome(copy.QueryLength(BYTES.data(), BYTES.size()).Get()));
    EXPECT_EQ(3, copy.Length());
    EXPECT_TRUE(copy.IsUntouchedFrom(0));
    // With one byte of room, converting a BIT fails with 22003, but its query succeeds and gives
    // 1.
    const std::uint8_t two = 2;
    Column bitText(SQL_BIT, SQL_C_CHAR, 1);
    EXPECT_EQ("", Outcome(bitText.QueryLength(&two, 1).Get()));
    EXPECT_EQ(1, bitText.Length());
}
