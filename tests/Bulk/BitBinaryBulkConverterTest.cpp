// Bulk conversion from BIT and binary sources: text in the captured room, the driver manager's wide encoding,
// partly present values and rooms beyond 32 bits.
#include "NumberBulkTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace BulkTest;
using Orlek::Support::Fake::Encode;

namespace
{

// Checks how BIT and byte-string sources convert in bulk, mostly to text. Bindings fix the C type
// and octet length, converters are built from them, and RunOne or Run feeds in records and returns
// posts, length slots and element bytes. Two lengths matter throughout: the one captured when a
// converter is built and the one passed with a call. Several tests make them, or the encodings in
// force at those two moments, differ to show which one counts.
class BitBinaryBulkConverterTest : public NumberBulkTest
{
};

// Two is neither of the usual BIT values, so it tells a target that reduces the value to 0 or 1
// from one that copies the byte.
const std::string BIT_TWO(1, '\x02');
const std::string TWO_BYTES = Bytes({0x01, 0xAB});
// Elements start out filled with this byte; finding it after a conversion shows that the converter
// did not write there.
const char FILL = static_cast<char>(TargetArray::FILL);

}  // namespace

TEST_F(BitBinaryBulkConverterTest, BitTwoIsOneAsTextAndTwoAsANumber)
{
    Binding text(SQL_BIT, SQL_C_CHAR, 2);
    const RowOutcome textRow = RunOne(*Converter(text), BIT_TWO, 2, 2);
    // The explicit length keeps the NUL in the expected string, so the terminator is compared too.
    EXPECT_EQ(std::string("1\0", 2), textRow.bytes);
    EXPECT_EQ(1, textRow.slot);

    Binding bit(SQL_BIT, SQL_C_BIT, 0);
    EXPECT_EQ(BIT_TWO, RunOne(*Converter(bit), BIT_TWO, 1, 1).bytes);

    Binding numeric(SQL_BIT, SQL_C_NUMERIC, 0);
    // 19 is the size of SQL_NUMERIC_STRUCT: precision, scale and sign take a byte each and the
    // value 16.
    const RowOutcome numericRow = RunOne(*Converter(numeric), BIT_TWO, 19, 19);
    SQL_NUMERIC_STRUCT value;
    std::memcpy(&value, numericRow.bytes.data(), sizeof(value));
    EXPECT_EQ(1, value.precision);
    EXPECT_EQ(0, value.scale);
    // The value array is little-endian, so a small number sits wholly in its first byte.
    EXPECT_EQ(2, value.val[0]);
    EXPECT_EQ("", numericRow.posts);
}

// The room of a BIT's text is the octet length it was built with: one byte
// leaves none for the terminator on any row, whatever a call gives.
TEST_F(BitBinaryBulkConverterTest, BitTextTakesTheCapturedRoom)
{
    Binding binding(SQL_BIT, SQL_C_CHAR, 1);
    AutoPtr<ISqlToCBulkConverter> converter = Converter(binding);
    FakeBulkColumn column;
    // The rows hold 2, 0 and 1. Each would give one digit and needs two bytes with the terminator,
    // so the captured room of 1 refuses them although the call offers 8.
    column.AddBytes("\x02", 1, 1).AddBytes("\x00", 1, 1).AddBytes("\x01", 1, 1);
    for (const RowOutcome& row : Run(*converter, column, 8, 8))
    {
        EXPECT_EQ("22003", row.posts);
        EXPECT_EQ(1, row.slot);
        EXPECT_EQ(Untouched(8), row.bytes);
    }
}

TEST_F(BitBinaryBulkConverterTest, BitWideTextIsWholeOrZeroed)
{
    struct Case
    {
        std::int64_t room;
        const char* posts;
        std::string bytes;
    };
    // One UTF-16 digit and its terminator take 4 bytes. With 3 the text is refused and the room is
    // zeroed, whereas refused narrow text leaves the element untouched; the slot says 2 either
    // way.
    const Case cases[] = {
        {4, "", Bytes({0x31, 0x00, 0x00, 0x00})},
        {3, "22003", Bytes({0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.room);
        Binding binding(SQL_BIT, SQL_C_WCHAR, c.room);
        const RowOutcome row = RunOne(*Converter(binding), BIT_TWO, c.room, c.room);
        EXPECT_EQ(c.posts, row.posts);
        EXPECT_EQ(2, row.slot);
        EXPECT_EQ(c.bytes, row.bytes);
    }
}

// BIT and bytes write wide text in the driver manager's encoding as it was
// when the converter was built; the other sources in the binding's.
TEST_F(BitBinaryBulkConverterTest, BitAndBytesTakeTheDriverManagersWideEncoding)
{
    ProcessEncodings utf32;
    utf32.driverManager = ENC_UTF32_LE;
    Binding bit(SQL_BIT, SQL_C_WCHAR, 16, utf32);
    // The target's own encoding is set apart from the driver manager's, so the width of the
    // written units shows which of the two a converter used.
    bit.Target().SetEncoding(ENC_UTF16_LE);
    AutoPtr<ISqlToCBulkConverter> bitConverter = bit.CreateBulk(Factory());
    Binding bytes(SQL_BINARY, SQL_C_WCHAR, 32, utf32);
    bytes.Target().SetEncoding(ENC_UTF16_LE);
    AutoPtr<ISqlToCBulkConverter> bytesConverter = bytes.CreateBulk(Factory());
    Binding integer(SQL_TINYINT, SQL_C_WCHAR, 16, utf32);
    integer.Target().SetEncoding(ENC_UTF16_LE);
    AutoPtr<ISqlToCBulkConverter> integerConverter = integer.CreateBulk(Factory());

    // Converted under the default encodings: what counts is the build's.
    const RowOutcome bitRow = RunOne(*bitConverter, BIT_TWO, 16, 16);
    EXPECT_EQ(4, bitRow.slot);
    EXPECT_EQ(Encode("1", ENC_UTF32_LE) + std::string(4, '\0'), bitRow.bytes.substr(0, 8));
    const RowOutcome bytesRow = RunOne(*bytesConverter, TWO_BYTES, 32, 32);
    // Two bytes make four hex digits, and four UTF-32 units take 16 bytes; the terminator is not
    // counted.
    EXPECT_EQ(16, bytesRow.slot);
    EXPECT_EQ(Encode("01AB", ENC_UTF32_LE) + std::string(4, '\0'), bytesRow.bytes.substr(0, 20));
    const RowOutcome integerRow = RunOne(*integerConverter, RecordBytes(std::int8_t(7)), 16, 16);
    EXPECT_EQ(2, integerRow.slot);
    EXPECT_EQ(Encode("7", ENC_UTF16_LE) + std::string(2, '\0'), integerRow.bytes.substr(0, 4));
}

TEST_F(BitBinaryBulkConverterTest, BytesAsTextAreCutToWholeBytes)
{
    struct Case
    {
        std::int16_t cType;
        std::int64_t room;
        const char* posts;
        std::int64_t slot;
        std::string bytes;
    };
    // A source byte becomes two digits that are kept or dropped together. Room 4 has space for
    // three digits and a NUL, but half a byte is not written: "01" and its NUL go in and the last
    // byte keeps the fill. Room 9 holds four whole UTF-16 units, so again "01" and a terminator
    // take 6 bytes and 3 stay filled. The slot gives the uncut length in both cases.
    const Case cases[] = {
        {SQL_C_CHAR, 5, "", 4, std::string("01AB\0", 5)},
        {SQL_C_CHAR, 4, "01004", 4, std::string("01\0", 3) + FILL},
        {SQL_C_CHAR, 0, "01004", 4, ""},
        {SQL_C_WCHAR, 10, "", 8, Encode("01AB", ENC_UTF16_LE) + std::string(2, '\0')},
        {SQL_C_WCHAR, 9, "01004", 8,
         Encode("01", ENC_UTF16_LE) + std::string(2, '\0') + std::string(3, FILL)},
        {SQL_C_WCHAR, 0, "01004", 8, ""},
        {SQL_C_BINARY, 1, "01004", 2, Bytes({0x01})},
    };
    for (std::int16_t sqlType : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(sqlType) + " to " + std::to_string(c.cType) + " in " +
                         std::to_string(c.room));
            Binding binding(sqlType, c.cType, c.room);
            const RowOutcome row = RunOne(*Converter(binding), TWO_BYTES, c.room, c.room);
            EXPECT_EQ(c.posts, row.posts);
            EXPECT_EQ(c.slot, row.slot);
            EXPECT_EQ(c.bytes, row.bytes);
        }
    }
}

// A negative length that is no sentinel: only that many bytes are present,
// and the value goes on beyond them.
TEST_F(BitBinaryBulkConverterTest, PartlyPresentBytesGiveWhatIsThere)
{
    struct Case
    {
        std::int16_t cType;
        std::int64_t slot;
        std::string bytes;
    };
    // The room of 16 holds the text of the three present bytes, so 01004 comes from the missing
    // remainder, not from a cut. The slot counts only what is there: 3 bytes, 6 digits, or 6 * 2 =
    // 12 bytes of wide text.
    const Case cases[] = {
        {SQL_C_BINARY, 3, Bytes({0x01, 0xAB, 0x7F}) + std::string(13, FILL)},
        {SQL_C_CHAR, 6, std::string("01AB7F\0", 7) + std::string(9, FILL)},
        {SQL_C_WCHAR, 12, Encode("01AB7F", ENC_UTF16_LE) + std::string(2, '\0') + std::string(2, FILL)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cType);
        Binding binding(SQL_VARBINARY, c.cType, 16);
        FakeBulkColumn column;
        // The length of -3 marks three bytes as present; the size argument before it gives the
        // same three.
        column.AddBytes("\x01\xab\x7f", 3, -3);
        const RowOutcome row = Run(*Converter(binding), column, 16, 16).front();
        EXPECT_EQ("01004", row.posts);
        EXPECT_EQ(c.slot, row.slot);
        EXPECT_EQ(c.bytes, row.bytes);
    }
}

// Length queries of text post nothing: they only ask for the length.
TEST_F(BitBinaryBulkConverterTest, TextLengthQueriesPostNothing)
{
    // With a buffer, this room of 1 would post 22003, as the captured-room test shows.
    Binding bitText(SQL_BIT, SQL_C_CHAR, 1);
    const RowOutcome bitRow = RunOne(*Converter(bitText), BIT_TWO, 1, 1, false);
    EXPECT_EQ("", bitRow.posts);
    EXPECT_EQ(1, bitRow.slot);
    for (std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR})
    {
        Binding bytesText(SQL_BINARY, cType, 0);
        const RowOutcome row = RunOne(*Converter(bytesText), TWO_BYTES, 0, 0, false);
        EXPECT_EQ("", row.posts);
        EXPECT_EQ(SQL_C_CHAR == cType ? 4 : 8, row.slot);
    }
}

// A room of 2^31 bytes or more reaches the transcoder whole: it writes the text.
TEST_F(BitBinaryBulkConverterTest, WideRoomsBeyondThirtyTwoBitsWriteTheText)
{
    // As a signed 32-bit number, 2^31 + 8 would turn negative, so a narrowed room could not pass
    // for a large one.
    const std::int64_t huge = (std::int64_t(1) << 31) + 8;
    Binding bit(SQL_BIT, SQL_C_WCHAR, huge);
    // The call names the huge length but spaces its elements only 8 bytes apart, so the test needs
    // no buffer of that size; the text and its terminator take 4.
    const RowOutcome bitRow = RunOne(*Converter(bit), BIT_TWO, huge, 8);
    EXPECT_EQ("", bitRow.posts);
    EXPECT_EQ(Encode("1", ENC_UTF16_LE) + std::string(2, '\0'), bitRow.bytes.substr(0, 4));
    Binding bytes(SQL_BINARY, SQL_C_WCHAR, huge);
    const RowOutcome bytesRow = RunOne(*Converter(bytes), TWO_BYTES, huge, 16);
    EXPECT_EQ("", bytesRow.posts);
    EXPECT_EQ(8, bytesRow.slot);
    EXPECT_EQ(Encode("01AB", ENC_UTF16_LE) + std::string(2, '\0'), bytesRow.bytes.substr(0, 10));
}
