// Character values into C CHAR and C WCHAR buffers: copies, transcodings, cuts and SQLGetData in parts.
#include "SqlToCTestSupport.h"

#include "Conversion/SqlToC/SqlToCCharCopyRules.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace SqlToCTest;

namespace
{

// Checks character values on their way into CHAR and WCHAR buffers, by plain copy when source and
// target encodings agree and by transcoding otherwise. Check runs one row: it encodes the UTF-8
// sample the way the column stores it, converts it, and compares outcome, length and bytes. Other
// tests cast the converter behind a Column to see which functor was chosen and whether a stream
// converter exists. The last test puts a long value together from many short reads. Capacities and
// lengths are in bytes, and the length is that of the whole converted text, even when it is cut.
struct CopyCase
{
    const char* name;
    std::int16_t sqlType;
    std::int16_t cType;
    EncodingType driverManager;
    std::string utf8;
    std::int64_t capacity;
    std::string expectedBytes;  // what the buffer holds, terminator included
    std::int64_t length;
    const char* outcome;
};

// The expected bytes also mark where writing must stop: whatever follows them in the buffer has to
// be untouched.
void Check(const CopyCase& c)
{
    SCOPED_TRACE(c.name);
    Encodings encodings = WideAs(c.driverManager);
    Column column(c.sqlType, c.cType, c.capacity, encodings);
    // SQL_WCHAR and SQL_WVARCHAR rows are encoded with the wide database encoding, and rows of
    // another SQL type with the narrow one.
    const EncodingType sourceEncoding = (SQL_WCHAR == c.sqlType || SQL_WVARCHAR == c.sqlType)
                                            ? encodings.databaseWChar
                                            : encodings.databaseChar;
    EXPECT_EQ(c.outcome, Outcome(column.ConvertText(Encode(c.utf8, sourceEncoding)).Get()));
    EXPECT_EQ(c.length, column.Length());
    EXPECT_EQ(c.expectedBytes, column.BufferBytes(c.expectedBytes.size()));
    EXPECT_TRUE(column.IsUntouchedFrom(c.expectedBytes.size()));
    EXPECT_TRUE(column.GuardsIntact());
}

// Valid for ASCII input alone, where a UTF-16LE unit is the character followed by a zero byte.
std::string Units16(const std::string& in_ascii)
{
    std::string bytes;
    for (char c : in_ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST(CharacterCopyTest, CopiesAndCutsLikeTheApplicationExpects)
{
    const std::string nul(1, '\0');
    // In "same wide encoding" seven bytes hold three whole units, so "ab" and a terminator are
    // written and the seventh byte stays untouched. In "UTF-16 to UTF-8 CHAR" four bytes hold the
    // two-byte accented letter, "t" and the terminator, out of a whole length of 5. With no room
    // at all, not even a terminator is expected.
    const CopyCase cases[] = {
        {"fits", SQL_VARCHAR, SQL_C_CHAR, ENC_UTF16_LE, "abc", 4, "abc" + nul, 3, ""},
        {"cut by one", SQL_VARCHAR, SQL_C_CHAR, ENC_UTF16_LE, "abc", 3, "ab" + nul, 3, "01004"},
        {"terminator only", SQL_VARCHAR, SQL_C_CHAR, ENC_UTF16_LE, "abc", 1, nul, 3, "01004"},
        {"no room", SQL_VARCHAR, SQL_C_CHAR, ENC_UTF16_LE, "abc", 0, "", 3, "01004"},
        {"empty", SQL_CHAR, SQL_C_CHAR, ENC_UTF16_LE, "", 4, nul, 0, ""},
        {"same wide encoding", SQL_WVARCHAR, SQL_C_WCHAR, ENC_UTF16_LE, "abcde", 7, Units16("ab") + nul + nul,
         10, "01004"},
        {"UTF-8 e-acute to UTF-16", SQL_VARCHAR, SQL_C_WCHAR, ENC_UTF16_LE, "\xC3\xA9", 4,
         std::string("\xE9\0\0\0", 4), 2, ""},
        {"UTF-8 e-acute to UTF-16, room for the terminator only", SQL_VARCHAR, SQL_C_WCHAR, ENC_UTF16_LE,
         "\xC3\xA9", 2, std::string("\0\0", 2), 2, "01004"},
        {"UTF-16 to UTF-32", SQL_WVARCHAR, SQL_C_WCHAR, ENC_UTF32_LE, "ab", 12,
         std::string("a\0\0\0b\0\0\0\0\0\0\0", 12), 8, ""},
        {"UTF-16 to UTF-8 CHAR", SQL_WVARCHAR, SQL_C_CHAR, ENC_UTF16_LE, "\xC3\xA9t\xC3\xA9", 4,
         "\xC3\xA9t" + nul, 5, "01004"},
        // A cut UTF-16 text fills the buffer less its terminator: the first
        // unit of U+1F600 stays, copied or transcoded.
        {"same wide encoding, a pair cut", SQL_WVARCHAR, SQL_C_WCHAR, ENC_UTF16_LE, "a\xF0\x9F\x98\x80", 6,
         std::string("a\0\x3D\xD8\0\0", 6), 6, "01004"},
        {"UTF-8 to UTF-16, a pair cut", SQL_VARCHAR, SQL_C_WCHAR, ENC_UTF16_LE, "a\xF0\x9F\x98\x80", 6,
         std::string("a\0\x3D\xD8\0\0", 6), 6, "01004"},
    };
    for (const CopyCase& c : cases)
    {
        Check(c);
    }
}

// The cast gives null if another converter was built. The template argument is the unit size in
// bytes, which sets how a copy is cut and terminated.
TEST(CharacterCopyTest, BuilderChoosesByEncodingsAlone)
{
    Column same(SQL_VARCHAR, SQL_C_CHAR, 8);
    EXPECT_NE(nullptr, dynamic_cast<SqlToCConverter<CharToCharIdentEncCvtFunctor<1>>*>(&same.Converter()));

    Column wide(SQL_WVARCHAR, SQL_C_WCHAR, 8);
    EXPECT_NE(nullptr, dynamic_cast<SqlToCConverter<CharToCharIdentEncCvtFunctor<2>>*>(&wide.Converter()));

    // A narrow column whose encoding is the wide one is copied with 4-byte units.
    Encodings utf32;
    utf32.databaseChar = ENC_UTF32_LE;
    utf32.driverManager = ENC_UTF32_LE;
    Column narrowAsWide(SQL_VARCHAR, SQL_C_WCHAR, 8, utf32);
    EXPECT_NE(nullptr,
              dynamic_cast<SqlToCConverter<CharToCharIdentEncCvtFunctor<4>>*>(&narrowAsWide.Converter()));

    // The narrow database encoding differs from the wide one here, so the text must be transcoded
    // and not copied.
    Column transcoded(SQL_VARCHAR, SQL_C_WCHAR, 8);
    EXPECT_NE(nullptr, dynamic_cast<SqlToCConverter<CharToFromWCharCvtFunctor>*>(&transcoded.Converter()));
}

// ASCII bytes are the same in UTF-8 and Latin-1, so they can be copied directly. The stream
// converter is made when a value first needs it, which is why the ASCII value must come first in
// this test.
TEST(CharacterCopyTest, AsciiBetweenAsciiCompatibleEncodingsNeedsNoStreamConverter)
{
    Encodings latin1;
    latin1.application = ENC_LATIN1;
    Column column(SQL_VARCHAR, SQL_C_CHAR, 5, latin1);
    auto* converter = dynamic_cast<SqlToCConverter<CharToFromWCharCvtFunctor>*>(&column.Converter());
    // Stops the test here, since the pointer is dereferenced below.
    ASSERT_NE(nullptr, converter);
    EXPECT_EQ("01004", Outcome(column.ConvertText("plain ascii").Get()));
    EXPECT_EQ("plai", column.CText());
    EXPECT_EQ(11, column.Length());
    EXPECT_FALSE(converter->GetFunctor().HasStreamConverter());

    // Text beyond ASCII is transcoded.
    EXPECT_EQ("", Outcome(column.ConvertText("\xC3\xA9").Get()));
    // Two UTF-8 bytes become the single Latin-1 byte E9.
    EXPECT_EQ("\xE9", column.CText());
    EXPECT_TRUE(converter->GetFunctor().HasStreamConverter());
}

TEST(CharacterCopyTest, LongValueIntoShortWideBufferReportsItsWholeLength)
{
    Column column(SQL_VARCHAR, SQL_C_WCHAR, 100);
    auto* converter = dynamic_cast<SqlToCConverter<CharToFromWCharCvtFunctor>*>(&column.Converter());
    ASSERT_NE(nullptr, converter);
    const std::string text(5000, 'x');
    EXPECT_EQ("01004", Outcome(column.ConvertText(text).Get()));
    // All 5000 characters count, at two bytes each, although the buffer takes 49 and a terminator.
    EXPECT_EQ(10000, column.Length());
    EXPECT_EQ(Units16(std::string(49, 'x')) + std::string(2, '\0'), column.BufferBytes(100));
    EXPECT_TRUE(column.GuardsIntact());

    // The stream converter made for the first value serves the next.
    ASSERT_TRUE(converter->GetFunctor().HasStreamConverter());
    // Keeping the address lets the test tell reuse from a new converter after the second value.
    const IWStreamConverter* first = converter->GetFunctor().GetStreamConverter();
    EXPECT_EQ("", Outcome(column.ConvertText("short").Get()));
    EXPECT_EQ(10, column.Length());
    EXPECT_EQ(first, converter->GetFunctor().GetStreamConverter());
}

// What SQLGetData does with a long value: each call converts what is left of
// the source into the application's buffer, and the parts put together give
// the value back.
TEST(CharacterCopyTest, ValueReadInPartsReassemblesExactly)
{
    for (EncodingType wide : {ENC_UTF16_LE, ENC_UTF32_LE})
    {
        SCOPED_TRACE(wide);
        const std::size_t unit = (ENC_UTF16_LE == wide) ? 2 : 4;
        std::string text;
        for (int i = 0; i < 5000; ++i)
        {
            // The alphabet repeats every 26 characters, and parts hold 49 or 24, so a lost or
            // repeated part shifts the letters and is noticed.
            text += static_cast<char>('a' + i % 26);
        }
        const std::string expected = Encode(text, wide);
        Column column(SQL_VARCHAR, SQL_C_WCHAR, 100, WideAs(wide));
        std::string assembled;
        std::size_t consumed = 0;
        int parts = 0;
        while (consumed < text.size())
        {
            AutoPtr<ConversionResult> result = column.ConvertText(text.substr(consumed));
            const std::int64_t whole = column.Length();
            // What was placed is the smaller of the remaining length and the buffer less one
            // terminator: 98 bytes for UTF-16, 96 for UTF-32.
            const std::size_t placed =
                static_cast<std::size_t>(std::min<std::int64_t>(whole, (100 / unit - 1) * unit));
            // The warning is due exactly while more remains than was placed, so the last part must
            // come without it.
            EXPECT_EQ(whole > static_cast<std::int64_t>(placed) ? "01004" : "", Outcome(result.Get()));
            assembled += column.BufferBytes(placed);
            consumed += placed / unit;  // ASCII: one source byte per unit
            ++parts;
        }
        EXPECT_EQ(expected, assembled);
        // Division rounded up: 5000 characters at 49 a part give 103 parts, and at 24 a part 209.
        EXPECT_EQ(static_cast<int>((5000 + (100 / unit - 2)) / (100 / unit - 1)), parts);
    }
}
