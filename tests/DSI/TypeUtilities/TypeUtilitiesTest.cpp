/*
 * Turns hex text into bytes and copies binary or text values, whole or in chunks, into SQL data
 * cells, checking what DSITypeUtilities returns, writes and throws. The output tests build a fresh
 * cell per case, pass a byte offset and a maximum size, then compare the more-data flag and the
 * bytes left in the cell. A global environment starts the platform and the type utilities
 * singleton before the tests run and stops them afterwards. The database encodings are static
 * state of orlek_wstring shared by the tests, so they have to be set before a cell's metadata is
 * made and put back by a test that changes them.
 */
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/DSITypes.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orlek::DSI;
using Orlek::Support::orlek_wstring;

namespace
{

const std::int16_t SQL_VARCHAR_CODE = 12;
const std::int16_t SQL_WVARCHAR_CODE = -9;
const std::int16_t SQL_VARBINARY_CODE = -3;

// A value cell of an SQL type with an owned buffer; character cells use UTF-8
// (narrow) and UTF-16 (wide).
class Cell
{
public:
    // The encodings come before the metadata because a wide type's metadata takes its encoding
    // from that static setting, as the four-byte-unit test below asserts. Setting them here also
    // makes a cell independent of what ran earlier.
    explicit Cell(std::int16_t in_sqlType)
    {
        Orlek::Support::orlek_wstring::SetDatabaseCharEncoding(Orlek::Support::ENC_UTF8);
        Orlek::Support::orlek_wstring::SetDatabaseWCharEncoding(Orlek::Support::ENC_UTF16_LE);
        Orlek::Support::SqlTypeMetadataFactory metadataFactory;
        m_metadata.reset(
            metadataFactory.CreateNewSqlTypeMetadata(in_sqlType, false, Orlek::Support::TDW_BUFFER_OWNED));
        Orlek::Support::SqlDataFactory dataFactory;
        m_data.reset(dataFactory.CreateNewSqlData(m_metadata.get()));
    }

    Orlek::Support::SqlData* Get() { return m_data.get(); }

    // Uses the buffer's length instead of a terminator, so the zero bytes of UTF-16 text and
    // binary values stay in the result.
    std::string Bytes() const
    {
        return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
    }

private:
    // Declared ahead of m_data, which is created from a raw pointer to it; members are destroyed
    // in reverse order, so the metadata outlives the data.
    std::unique_ptr<Orlek::Support::SqlTypeMetadata> m_metadata;
    std::unique_ptr<Orlek::Support::SqlData> m_data;
};

class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The platform comes up before the singleton is installed, and TearDown undoes the two
        // steps in reverse order.
        Orlek::Support::Platform::InitializePlatform(false);
        Orlek::Support::SingletonWrapperT<Orlek::Support::SqlDataTypeUtilities>::SetInstance(
            new Orlek::Support::SqlDataTypeUtilities());
    }
    void TearDown() override
    {
        Orlek::Support::SingletonWrapperT<Orlek::Support::SqlDataTypeUtilities>::Destroy();
        Orlek::Support::Platform::UninitializePlatform();
    }
};

// Registered during static initialization, before the tests run. The test framework takes
// ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const s_platform =
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment());

std::u16string Utf16(const char16_t* in_text)
{
    return std::u16string(in_text);
}

}  // namespace

TEST(HexStringToBinaryTest, DecodesPairsHighNibbleFirst)
{
    // The pairs mix digits with both letter cases: "0a" gives 0x0A and "Ff" gives 0xFF. The length
    // counts hex characters, so 4 characters fill 2 bytes.
    unsigned char bytes[2] = {0, 0};
    DSITypeUtilities::HexStringToBinary("0aFf", 4, bytes);
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);

    // With a length of zero nothing may be written, which the preset value 0x5A would reveal.
    unsigned char untouched = 0x5A;
    DSITypeUtilities::HexStringToBinary("", 0, &untouched);
    EXPECT_EQ(0x5A, untouched);
}

TEST(HexStringToBinaryTest, BadInputThrows)
{
    // Filled with a marker so that a write made before the exception shows up.
    unsigned char bytes[4] = {0x11, 0x11, 0x11, 0x11};
    try
    {
        DSITypeUtilities::HexStringToBinary("abc", 3, bytes);
        FAIL() << "no exception";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("DSIHexToBinaryConversionOddLengthError",
                  e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
        EXPECT_TRUE(e.GetMessageParams().empty());
    }
    // The leading pair "ab" would decode to 0xAB, so an unchanged 0x11 shows that the odd length
    // is refused before the first pair is converted.
    EXPECT_EQ(0x11, bytes[0]);

    const struct
    {
        std::string m_text;
        std::string m_parameter;
        // Bytes decoded before the bad character is met. In "41 2" the pair "41" is stored as
        // 0x41, then the space stops the conversion; in "0g" the first pair already fails, so
        // out[0] stays 0.
        int m_written;
    } cases[] = {{"0g", "g", 0}, {"41 2", " ", 1}, {"41\xC3\xA9", "\xC3", 1}};
    for (const auto& entry : cases)
    {
        unsigned char out[4] = {0, 0, 0, 0};
        try
        {
            DSITypeUtilities::HexStringToBinary(entry.m_text.data(), entry.m_text.size(), out);
            ADD_FAILURE() << "no exception for " << entry.m_text;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ("DSIHexToBinaryConversionInvalidCharacterError",
                      e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
            ASSERT_EQ(1u, e.GetMessageParams().size());
            // The reported character is one unit long even for 0xC3, the first byte of a two-byte
            // UTF-8 character.
            EXPECT_EQ(1, e.GetMessageParams()[0].GetLength());
        }
        EXPECT_EQ((1 == entry.m_written) ? 0x41 : 0, out[0]) << entry.m_text;
    }
}

TEST(OutputVarBinaryDataTest, Chunks)
{
    const unsigned char value[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The flag tells whether bytes remain after the chunk. Offset 8 with room for 4 yields the
    // last 2 of 10 bytes and false; offset 4 with room for 6 ends exactly at the end, which is
    // false as well.
    const struct
    {
        std::int64_t m_offset;
        std::int64_t m_maxSize;
        std::uint32_t m_length;
        bool m_more;
    } cases[] = {{0, 4, 4, true}, {8, 4, 2, false}, {4, 6, 6, false}, {3, RETRIEVE_ALL_DATA, 7, false}};
    for (const auto& entry : cases)
    {
        Cell cell(SQL_VARBINARY_CODE);
        EXPECT_EQ(entry.m_more, DSITypeUtilities::OutputVarBinaryData(value, 10, cell.Get(), entry.m_offset,
                                                                      entry.m_maxSize));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(value) + entry.m_offset, entry.m_length),
                  cell.Bytes());
        EXPECT_FALSE(cell.Get()->IsNull());
    }
    Cell cell(SQL_VARBINARY_CODE);
    // A null value pointer makes the cell null whatever length is passed, and reports no more
    // data.
    EXPECT_FALSE(DSITypeUtilities::OutputVarBinaryData(nullptr, 10, cell.Get(), 0, 4));
    EXPECT_TRUE(cell.Get()->IsNull());
}

TEST(OutputConvertedStringDataTest, SameEncodingCutsOnCodeUnits)
{
    const std::u16string text = Utf16(u"xyz");
    // Sizes are in bytes but cuts fall on two-byte units: room for 5 bytes takes 4 of the 6 and
    // leaves more. Room for 0 copies nothing and still reports more, while offset 4 leaves just 2
    // bytes to copy.
    const struct
    {
        std::int64_t m_offset;
        std::int64_t m_maxSize;
        std::uint32_t m_length;
        bool m_more;
    } cases[] = {{0, 5, 4, true}, {4, 5, 2, false}, {0, 0, 0, true}, {2, RETRIEVE_ALL_DATA, 4, false}};
    for (const auto& entry : cases)
    {
        Cell cell(SQL_WVARCHAR_CODE);
        EXPECT_EQ(entry.m_more,
                  DSITypeUtilities::OutputConvertedStringData(text.data(), 6, Orlek::Support::ENC_UTF16_LE,
                                                              cell.Get(), entry.m_offset, entry.m_maxSize));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()) + entry.m_offset, entry.m_length),
                  cell.Bytes());
    }
}

TEST(OutputConvertedStringDataTest, ConvertsAndChunksOnCodePoints)
{
    const std::u16string text = Utf16(u"a\u00F1b");  // 4 bytes in UTF-8
    // Offsets count bytes of the converted text: "a" at 0, the two-byte character at 1 and 2, "b"
    // at 3. Room for 2 from offset 0 returns just "a", because the next character would be split.
    // Offset 2 lies inside that character, so its last byte comes first, followed by "b".
    const struct
    {
        std::int64_t m_offset;
        std::int64_t m_maxSize;
        // The literals below are split before "b" because it is a hex digit and would otherwise be
        // read as part of the \xB1 escape.
        std::string m_bytes;
        bool m_more;
    } cases[] = {{0, RETRIEVE_ALL_DATA,
                  "a\xC3\xB1"
                  "b",
                  false},
                 {0, 100,
                  "a\xC3\xB1"
                  "b",
                  false},
                 {0, 2, "a", true},
                 {1, 2, "\xC3\xB1", true},
                 {2, 10,
                  "\xB1"
                  "b",
                  false},
                 {3, RETRIEVE_ALL_DATA, "b", false}};
    for (const auto& entry : cases)
    {
        Cell cell(SQL_VARCHAR_CODE);
        // The cell starts out null, so the check at the end proves that writing a value clears the
        // null flag.
        cell.Get()->SetNull(true);
        EXPECT_EQ(entry.m_more, DSITypeUtilities::OutputConvertedStringData(
                                    text.data(), text.size() * 2, Orlek::Support::ENC_UTF16_LE, cell.Get(),
                                    entry.m_offset, entry.m_maxSize))
            << entry.m_offset << "/" << entry.m_maxSize;
        EXPECT_EQ(entry.m_bytes, cell.Bytes()) << entry.m_offset << "/" << entry.m_maxSize;
        EXPECT_FALSE(cell.Get()->IsNull());
    }
}

TEST(OutputConvertedStringDataTest, CarriedPrefixLongerThanTheChunkIsCut)
{
    // U+1F600 takes the UTF-8 bytes F0 9F 98 80 at offsets 1 to 4.
    const std::u16string text = Utf16(u"a\U0001F600b");
    // A chunk that starts inside a character first delivers that character's leftover bytes, and
    // these may be cut anywhere: offset 2 with room for 1 gives just 9F. A character that starts
    // within the chunk is taken whole or left out, so offset 1 with room for 3 gives nothing but
    // still reports more, while room for 4 gives all four bytes.
    const struct
    {
        std::int64_t m_offset;
        std::int64_t m_maxSize;
        std::string m_bytes;
        bool m_more;
    } cases[] = {{2, 1, "\x9F", true},
                 {2, 0, "", true},
                 {2, 2, "\x9F\x98", true},
                 {2, 3, "\x9F\x98\x80", true},
                 {2, 4,
                  "\x9F\x98\x80"
                  "b",
                  false},
                 {4, 1, "\x80", true},
                 {1, 3, "", true},
                 {1, 4, "\xF0\x9F\x98\x80", true}};
    for (const auto& entry : cases)
    {
        Cell cell(SQL_VARCHAR_CODE);
        EXPECT_EQ(entry.m_more, DSITypeUtilities::OutputConvertedStringData(
                                    text.data(), text.size() * 2, Orlek::Support::ENC_UTF16_LE, cell.Get(),
                                    entry.m_offset, entry.m_maxSize))
            << entry.m_offset << "/" << entry.m_maxSize;
        EXPECT_EQ(entry.m_bytes, cell.Bytes()) << entry.m_offset << "/" << entry.m_maxSize;
        // The maximum sizes in this table are plain byte counts, without RETRIEVE_ALL_DATA, so the
        // length can be compared with them directly.
        EXPECT_LE(static_cast<std::int64_t>(cell.Get()->GetLength()), entry.m_maxSize);
    }
}

TEST(OutputConvertedStringDataTest, WideTargetOfFourByteUnits)
{
    const std::u16string text = Utf16(u"a\U0001F600b");
    // Set before the metadata is created so that the metadata picks it up. The Cell class can't
    // serve here, as its constructor switches the wide encoding back to UTF-16.
    Orlek::Support::orlek_wstring::SetDatabaseWCharEncoding(Orlek::Support::ENC_UTF32_LE);
    Orlek::Support::SqlTypeMetadataFactory metadataFactory;
    std::unique_ptr<Orlek::Support::SqlTypeMetadata> metadata(
        metadataFactory.CreateNewSqlTypeMetadata(SQL_WVARCHAR_CODE, false, Orlek::Support::TDW_BUFFER_OWNED));
    // The expected bytes below hold only for four-byte units, so the cases don't run with another
    // encoding.
    ASSERT_EQ(Orlek::Support::ENC_UTF32_LE, metadata->GetEncoding());
    // The explicit length of 12 keeps the embedded zeros. The middle unit is 0x0001F600 in
    // little-endian order: 00 F6 01 00.
    const std::string whole("a\0\0\0\x00\xF6\x01\0b\0\0\0", 12);
    // Offset 2 lies inside the first unit. Room for 4 delivers its last 2 bytes and stops, since
    // the 2 bytes of room left can't hold the next unit; room for 6 delivers those 2 and the whole
    // second unit. At offset 6 even a single leftover byte may be delivered.
    const struct
    {
        std::int64_t m_offset;
        std::int64_t m_maxSize;
        std::string m_bytes;
        bool m_more;
    } cases[] = {{0, RETRIEVE_ALL_DATA, whole, false}, {0, 5, whole.substr(0, 4), true},
                 {2, 4, whole.substr(2, 2), true},     {2, 6, whole.substr(2, 6), true},
                 {6, 1, whole.substr(6, 1), true},     {6, 100, whole.substr(6), false}};
    for (const auto& entry : cases)
    {
        Orlek::Support::SqlDataFactory dataFactory;
        std::unique_ptr<Orlek::Support::SqlData> data(dataFactory.CreateNewSqlData(metadata.get()));
        EXPECT_EQ(entry.m_more, DSITypeUtilities::OutputConvertedStringData(
                                    text.data(), text.size() * 2, Orlek::Support::ENC_UTF16_LE, data.get(),
                                    entry.m_offset, entry.m_maxSize))
            << entry.m_offset << "/" << entry.m_maxSize;
        EXPECT_EQ(entry.m_bytes, std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()))
            << entry.m_offset << "/" << entry.m_maxSize;
    }
    // Static state shared with later tests, so it goes back to the encoding that Cell uses.
    Orlek::Support::orlek_wstring::SetDatabaseWCharEncoding(Orlek::Support::ENC_UTF16_LE);
}

TEST(OutputWVarCharStringDataTest, NullEmptyAndText)
{
    // A default-constructed string counts as null, unlike the empty string further down, which
    // yields a cell of length 0 that is not null.
    Cell nullCell(SQL_WVARCHAR_CODE);
    EXPECT_FALSE(
        DSITypeUtilities::OutputWVarCharStringData(orlek_wstring(), nullCell.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(nullCell.Get()->IsNull());

    Cell pointerCell(SQL_WVARCHAR_CODE);
    EXPECT_FALSE(
        DSITypeUtilities::OutputWVarCharStringData(nullptr, pointerCell.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(pointerCell.Get()->IsNull());

    Cell emptyCell(SQL_WVARCHAR_CODE);
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(orlek_wstring(L""), emptyCell.Get(), 0,
                                                            RETRIEVE_ALL_DATA));
    EXPECT_FALSE(emptyCell.Get()->IsNull());
    EXPECT_EQ(0u, emptyCell.Get()->GetLength());

    Cell narrowCell(SQL_VARCHAR_CODE);
    // The target may be narrow too: 3 bytes from offset 1 of "hello" are "ell", and the remaining
    // "o" makes the result true.
    EXPECT_TRUE(DSITypeUtilities::OutputWVarCharStringData(orlek_wstring(L"hello"), narrowCell.Get(), 1, 3));
    EXPECT_EQ("ell", narrowCell.Bytes());
}
