// Narrow and wide text into the SQL character types: copied within one encoding, re-encoded across two.
#include "CToSqlTestSupport.h"

#include "Conversion/CToSql/CToSqlTextCopyRules.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Support/ICUUtils.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>

using namespace CToSqlTest;

namespace
{

// Checks how text parameters reach SQL character columns, first through a Binding that builds the
// converter for a type pair, then through the StringTypesConversion helpers directly. When both
// sides share an encoding, the bytes are copied in units of 1, 2 or 4 with room kept for a
// terminator; otherwise a stream converter re-encodes them and may fill the whole capacity. Either
// way a cut falls between code points and posts 01004. A Binding keeps its converter and target
// between calls, so tests that convert twice also see what the first value left behind.
Encodings WithApplication(EncodingType in_application, EncodingType in_databaseChar)
{
    // Fields not set here keep the defaults of Encodings, so only the narrow side differs from the
    // other tests.
    Encodings encodings;
    encodings.application = in_application;
    encodings.databaseChar = in_databaseChar;
    return encodings;
}

// One byte per character makes capacities equal to the column length, and a non-ASCII letter
// changes size on the way to UTF-8: E9 becomes C3 A9.
const EncodingType LATIN1 = ENC_LATIN1;

// The functor type tells which path was chosen: the unit size for a plain copy, or the re-encoding
// functor when the two encodings differ. Each pointer is asserted before use, because a converter
// of another type must end the test rather than be dereferenced.
TEST(CharacterPassThroughTest, BuilderChoosesCopyOrReEncodingWithTheColumnCapacity)
{
    Binding narrow(SQL_C_CHAR, SQL_VARCHAR, Shape(10));
    auto* copy1 = narrow.ConverterAs<CToSqlConverter<CToSqlIdentEncodingFunctor<1>>>();
    ASSERT_NE(nullptr, copy1);
    // Ten characters at up to four UTF-8 bytes each give 40.
    EXPECT_EQ(40u, copy1->GetFunctor().GetByteCapacity());

    Binding wide(SQL_C_WCHAR, SQL_WVARCHAR, Shape(10));
    auto* copy2 = wide.ConverterAs<CToSqlConverter<CToSqlIdentEncodingFunctor<2>>>();
    ASSERT_NE(nullptr, copy2);
    // A UTF-16 character may be a surrogate pair, so ten characters again need 10 * 4 bytes
    // although the unit is two bytes.
    EXPECT_EQ(40u, copy2->GetFunctor().GetByteCapacity());

    Encodings utf32;
    // Both ends must be UTF-32 here; changing only one would make the encodings differ and select
    // re-encoding instead of the four-byte copy.
    utf32.driverManager = ENC_UTF32_LE;
    utf32.databaseWChar = ENC_UTF32_LE;
    Binding wide4(SQL_C_WCHAR, SQL_WCHAR, Shape(10), utf32);
    auto* copy4 = wide4.ConverterAs<CToSqlConverter<CToSqlIdentEncodingFunctor<4>>>();
    ASSERT_NE(nullptr, copy4);
    EXPECT_EQ(40u, copy4->GetFunctor().GetByteCapacity());

    Binding reEncoded(SQL_C_WCHAR, SQL_VARCHAR, Shape(10));
    auto* diff = reEncoded.ConverterAs<CToSqlConverter<CToSqlDiffEncodingFunctor>>();
    ASSERT_NE(nullptr, diff);
    // The capacity follows the column's encoding, UTF-8, and not the UTF-16 source.
    EXPECT_EQ(40u, diff->GetFunctor().GetByteCapacity());

    Binding singleByte(SQL_C_CHAR, SQL_CHAR, Shape(10), WithApplication(LATIN1, LATIN1));
    auto* latin = singleByte.ConverterAs<CToSqlConverter<CToSqlIdentEncodingFunctor<1>>>();
    ASSERT_NE(nullptr, latin);
    EXPECT_EQ(10u, latin->GetFunctor().GetByteCapacity());
}

struct TextCase
{
    const char* name;
    std::int16_t cType;
    std::int16_t sqlType;
    // Declared column size in characters; 0 means no limit, so the value is taken whole.
    std::uint64_t length;
    const char* utf8;       // the application's text, before encoding
    const char* expected;   // the SQL value's text, before encoding
    // Empty when the conversion is expected to return no result.
    const char* state;
};

// The capacity is four bytes per declared character, and a copy gives up one unit of it to the
// terminator. "a" plus a euro is 4 bytes, so in a column of 1 a copy has room for 3, which would
// split the euro, and keeps only "a". Re-encoding reserves nothing: "a", euro, "b" is 5 bytes, and
// the first 4 are kept.
TEST(CharacterPassThroughTest, TextArrivesWholeOrCutAtAWholeCodePoint)
{
    // The literal before "b" is closed and reopened because a hex escape takes in each hex digit
    // that follows, and "b" is one.
    const TextCase cases[] = {
        {"utf8 copy", SQL_C_CHAR, SQL_VARCHAR, 10, "h\xC3\xA9llo", "h\xC3\xA9llo", ""},
        {"39 bytes fit 40", SQL_C_CHAR, SQL_VARCHAR, 10, "123456789012345678901234567890123456789",
         "123456789012345678901234567890123456789", ""},
        {"terminator needs the 40th", SQL_C_CHAR, SQL_VARCHAR, 10, "1234567890123456789012345678901234567890",
         "123456789012345678901234567890123456789", "01004"},
        {"no split of a euro", SQL_C_CHAR, SQL_VARCHAR, 1, "a\xE2\x82\xAC", "a", "01004"},
        {"utf16 copy", SQL_C_WCHAR, SQL_WVARCHAR, 10, "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F", ""},
        {"no split of a surrogate pair", SQL_C_WCHAR, SQL_WVARCHAR, 1, "\xF0\x9F\x98\x80", "", "01004"},
        {"re-encoded", SQL_C_WCHAR, SQL_VARCHAR, 10, "\xE2\x82\xAC 5", "\xE2\x82\xAC 5", ""},
        {"re-encoded to the full capacity", SQL_C_WCHAR, SQL_VARCHAR, 1, "a\xE2\x82\xAC" "b", "a\xE2\x82\xAC",
         "01004"},
        {"re-encoded cut before an emoji", SQL_C_WCHAR, SQL_VARCHAR, 1, "a\xF0\x9F\x98\x80", "a", "01004"},
        {"narrow to wide", SQL_C_CHAR, SQL_WVARCHAR, 3, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", ""},
        {"declared size 0 takes the value whole", SQL_C_CHAR, SQL_VARCHAR, 0, "a longer text", "a longer text", ""},
        {"declared size 0 re-encoded whole", SQL_C_WCHAR, SQL_LONGVARCHAR, 0, "a longer text", "a longer text", ""},
        {"empty", SQL_C_CHAR, SQL_CHAR, 5, "", "", ""},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Binding binding(c.cType, c.sqlType, Shape(c.length));
        // The source must be encoded as the default Encodings of the Binding expect it: UTF-8 for
        // narrow text, UTF-16 for wide.
        const EncodingType source = SQL_C_CHAR == c.cType ? ENC_UTF8 : ENC_UTF16_LE;
        // Only these two SQL types are taken as wide; a row with another wide type would be
        // compared as UTF-8 until it is added here.
        const bool isWideColumn = SQL_WVARCHAR == c.sqlType || SQL_WCHAR == c.sqlType;
        const EncodingType target = isWideColumn ? ENC_UTF16_LE : ENC_UTF8;
        AutoPtr<ConversionResult> result = binding.Convert(Encode(c.utf8, source));
        EXPECT_EQ(c.state, StateOf(result.Get()));
        const std::string expected = Encode(c.expected, target);
        // Hex keeps the zero bytes of UTF-16 visible in a failure message.
        EXPECT_EQ(Hex(expected), Hex(binding.Bytes()));
        // The converted length counts the bytes kept in the column, so a cut value reports its cut
        // size and not that of the source.
        EXPECT_EQ(static_cast<std::int64_t>(expected.size()), binding.Target().GetConvertedLength());
        EXPECT_FALSE(binding.Target().IsNull());
    }
}

// With a capacity of 4, three bytes are text and the fourth is the terminator, so "abcdef" becomes
// "abc". Six characters need a column of 7 to arrive without a warning.
TEST(CharacterPassThroughTest, SingleByteCopyKeepsOneByteForTheTerminator)
{
    Binding binding(SQL_C_CHAR, SQL_VARCHAR, Shape(4), WithApplication(LATIN1, LATIN1));
    AutoPtr<ConversionResult> result = binding.Convert(std::string("abcdef"));
    EXPECT_EQ("01004", StateOf(result.Get()));
    EXPECT_EQ("abc", binding.Bytes());
    EXPECT_EQ(3u, binding.Target().GetLength());
    // The copy helper itself reports the uncut length, here 6; the column value must still end up
    // with the 3 bytes it holds.
    EXPECT_EQ(3, binding.Target().GetConvertedLength());

    Binding roomy(SQL_C_CHAR, SQL_VARCHAR, Shape(7), WithApplication(LATIN1, LATIN1));
    EXPECT_TRUE(roomy.Convert(std::string("abcdef")).IsNull());
    EXPECT_EQ("abcdef", roomy.Bytes());
}

// Narrow C text is not assumed to match a narrow column: when the application uses Latin-1 and the
// database UTF-8, four source bytes become five.
TEST(CharacterPassThroughTest, ApplicationEncodingIsReEncodedForTheColumn)
{
    Binding binding(SQL_C_CHAR, SQL_VARCHAR, Shape(5), WithApplication(LATIN1, ENC_UTF8));
    EXPECT_NE(nullptr, binding.ConverterAs<CToSqlConverter<CToSqlDiffEncodingFunctor>>());
    EXPECT_TRUE(binding.Convert(std::string("caf\xE9")).IsNull());
    EXPECT_EQ("caf\xC3\xA9", binding.Bytes());

    // SQL_C_DEFAULT to a narrow column is application text too.
    Binding byDefault(SQL_C_DEFAULT, SQL_VARCHAR, Shape(5), WithApplication(LATIN1, ENC_UTF8));
    EXPECT_TRUE(byDefault.Convert(std::string("caf\xE9")).IsNull());
    EXPECT_EQ("caf\xC3\xA9", byDefault.Bytes());
}

// The stream converter is created by the first conversion and kept by the functor, so later rows
// do not pay for a new one. The pointer is compared across two values to prove it.
TEST(CharacterPassThroughTest, ReEncodingReusesOneStreamConverter)
{
    Binding binding(SQL_C_WCHAR, SQL_VARCHAR, Shape(10));
    auto* converter = binding.ConverterAs<CToSqlConverter<CToSqlDiffEncodingFunctor>>();
    ASSERT_NE(nullptr, converter);
    // Building the converter alone must not create the stream converter.
    EXPECT_EQ(nullptr, converter->GetFunctor().GetStreamConverter());
    EXPECT_TRUE(binding.Convert(Encode("first", ENC_UTF16_LE)).IsNull());
    const IWStreamConverter* first = converter->GetFunctor().GetStreamConverter();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(binding.Convert(Encode("second", ENC_UTF16_LE)).IsNull());
    EXPECT_EQ(first, converter->GetFunctor().GetStreamConverter());
    // Reuse must carry no state over: the second value stands alone, with nothing left of "first".
    EXPECT_EQ("second", binding.Bytes());
}

TEST(CharacterPassThroughTest, NullValueMakesANullColumnValue)
{
    Binding binding(SQL_C_CHAR, SQL_VARCHAR, Shape(10));
    EXPECT_TRUE(binding.Convert(std::string("x")).IsNull());
    EXPECT_TRUE(binding.ConvertNull().IsNull());
    EXPECT_TRUE(binding.Target().IsNull());
    // Still the length of "x" from the first call. A null value sets only the null flag, so
    // readers must check IsNull before they trust the length.
    EXPECT_EQ(1, binding.Target().GetConvertedLength());
}

TEST(CharacterPassThroughTest, LongColumnsSizeTheValueByItsText)
{
    // A 2-billion-character column must not make every value gigabytes large.
    Binding binding(SQL_C_CHAR, SQL_LONGVARCHAR, Shape(2147483647));
    // Four bytes for each of 2147483647 characters would be 8589934588, more than a 32-bit length
    // can hold.
    EXPECT_TRUE(binding.Convert(std::string("short")).IsNull());
    EXPECT_EQ("short", binding.Bytes());
    // The wide source takes the re-encoding path, which needs the same limit as the copy.
    Binding wide(SQL_C_WCHAR, SQL_LONGVARCHAR, Shape(2147483647));
    EXPECT_TRUE(wide.Convert(Encode("short", ENC_UTF16_LE)).IsNull());
    EXPECT_EQ("short", wide.Bytes());
}

struct HelperCase
{
    const char* name;
    int unit;
    // A std::string with an explicit size, because two-byte units contain zero bytes that would
    // end a C string.
    std::string text;
    // In bytes, terminator included.
    std::int64_t capacity;
    std::int64_t stored;
    const char* state;
};

// The helper stores at most the capacity less one unit, yet reports the full source length. Ten
// bytes in two-byte units with capacity 8 leave 8 - 2 = 6 for text. A capacity of 1 cannot hold
// even a two-byte terminator, so nothing is written at all.
TEST(CharacterCopyHelperTest, CopiesWithATerminatorAndReportsTheWholeLength)
{
    const HelperCase cases[] = {
        {"fits", 1, "abcdef", 7, 6, ""},
        {"cut", 1, "abcdef", 4, 3, "01004"},
        {"two-byte units", 2, std::string("a\0b\0c\0d\0e\0", 10), 8, 6, "01004"},
        {"no room at all", 2, std::string("a\0", 2), 1, 0, "01004"},
        {"empty", 4, "", 4, 0, ""},
    };
    for (const HelperCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fake::RecordingConversionListener listener;
        char target[16];
        // The fill makes both a missing terminator and a write past the capacity visible.
        std::memset(target, 'x', sizeof(target));
        std::int64_t length = -1;
        // Latin-1 has no multi-byte characters, so these rows test only unit size and terminator
        // room, not cuts moved back to a whole character.
        const std::int64_t stored = StringTypesConversion::CopyIdenticalText(
            c.text.data(), static_cast<std::int64_t>(c.text.size()), target, length, c.capacity,
            static_cast<std::uint8_t>(c.unit), ENC_LATIN1, listener);
        EXPECT_EQ(c.stored, stored);
        EXPECT_EQ(static_cast<std::int64_t>(c.text.size()), length);
        EXPECT_EQ(c.state, listener.LastState());
        EXPECT_EQ(c.text.substr(0, static_cast<std::size_t>(stored)), std::string(target, stored));
        // Holds for each row except the one with no room at all, where 1 - 0 is less than the unit
        // of 2 and the target must stay untouched.
        if (c.capacity - stored >= c.unit)
        {
            EXPECT_EQ(std::string(c.unit, '\0'), std::string(target + stored, c.unit));
        }
        else
        {
            EXPECT_EQ('x', target[stored]) << "nothing written past the capacity";
        }
    }

    Fake::RecordingConversionListener listener;
    std::int64_t length = 0;
    // A null target turns the call into a length query: nothing is stored, the full length of 10
    // comes back, and the capacity of 2 posts no truncation.
    EXPECT_EQ(0, StringTypesConversion::CharIdenticalHelper<1>("0123456789", 10, nullptr, length, 2, ENC_UTF8,
                                                                 listener));
    EXPECT_EQ(10, length);
    EXPECT_TRUE(listener.m_posted.empty());
}

// CodePointCut takes the bytes available for text and returns the largest cut that splits no
// character. "a" and an emoji are 2 + 4 bytes in UTF-16; room for 4 would keep half a surrogate
// pair, so the cut moves back to 2. No terminator is counted here; the caller has to subtract it
// first.
TEST(CharacterCopyHelperTest, CutsKeepWholeCharactersInEveryEncoding)
{
    struct CutCase
    {
        const char* name;
        EncodingType encoding;
        std::string utf8;
        std::int64_t room;
        std::int64_t cut;
    };
    // Shift-JIS trail bytes can have the same values as lead bytes, so the last byte alone does
    // not show where a character begins.
    const EncodingType shiftJis = ICUUtils::GetEncodingEnum("Shift_JIS");
    const CutCase cases[] = {
        {"utf-8 lead byte kept back", ENC_UTF8, "a\xE2\x82\xAC", 2, 1},
        {"utf-8 on a boundary", ENC_UTF8, "a\xE2\x82\xAC" "b", 4, 4},
        {"utf-16 high surrogate kept back", ENC_UTF16_LE, "a\xF0\x9F\x98\x80", 4, 2},
        {"utf-16be high surrogate kept back", ENC_UTF16_BE, "a\xF0\x9F\x98\x80", 4, 2},
        {"utf-32 units are characters", ENC_UTF32_LE, "ab", 4, 4},
        {"shift-jis double byte kept back", shiftJis, "a\xE6\x97\xA5\xE6\x9C\xAC", 4, 3},
        {"shift-jis on a boundary", shiftJis, "a\xE6\x97\xA5\xE6\x9C\xAC", 3, 3},
        {"single byte", ENC_LATIN1, "abc", 2, 2},
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = Encode(c.utf8, c.encoding);
        EXPECT_EQ(c.cut, StringTypesConversion::CodePointCut(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             static_cast<std::int64_t>(text.size()), c.room,
                                                             c.encoding));
    }
}

// The text keeps being counted after the target is full: 3000 letters plus a three-byte euro are
// 3003 UTF-8 bytes, although only 7 of them and a terminator fit into 8.
TEST(CharacterCopyHelperTest, TranscodingCountsTheWholeTextWhenCut)
{
    Fake::RecordingConversionListener listener;
    AutoPtr<IWStreamConverter> converter;
    const std::string source = Encode(std::string(3000, 'y') + "\xE2\x82\xAC", ENC_UTF16_LE);
    char target[8];
    std::int64_t written = 0;
    std::int64_t total = 0;
    StringTypesConversion::ConvertCharHelper(source.data(), static_cast<std::int64_t>(source.size()), ENC_UTF16_LE,
                                             target, sizeof(target), ENC_UTF8, &written, &total, true, converter,
                                             listener);
    EXPECT_EQ(7, written);
    EXPECT_EQ('\0', target[7]);
    EXPECT_EQ(3003, total);
    EXPECT_EQ("01004", listener.LastState());
}

}  // namespace
