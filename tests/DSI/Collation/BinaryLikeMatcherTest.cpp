/*
 * Exercises LIKE matching, escape errors and comparison of the binary collation, on UTF-8 and
 * UTF-16 bytes. Like() builds a new matcher for every call and runs one text through it, so no
 * case depends on another. Two value tables feed the parameterised suites, one for match results
 * and one for refused escapes, and the plain tests cover what a table row cannot say. UTF-16 cases
 * convert their literals with Utf16() first, while Compare() plays the part of Like() for the
 * collator.
 */
#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIBinaryCollator.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/SharedPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;

namespace
{

// A row is read with the backslash as escape and as UTF-8. Both strings turn into std::string from
// a pointer, so a row cannot contain a NUL byte.
struct LikeCase
{
    const char* m_pattern;
    const char* m_text;
    bool m_matches;
};

// GoogleTest finds this operator through the argument's namespace and prints a failing row with
// it. The brackets make trailing blanks visible.
std::ostream& operator<<(std::ostream& io_stream, const LikeCase& in_case)
{
    return io_stream << "pattern [" << in_case.m_pattern << "] text [" << in_case.m_text << "]";
}

// Pattern, text and escape are all bytes in in_encoding, so a UTF-16 caller has to convert the
// escape too. An empty escape means that the pattern has none. Exceptions pass through to the
// caller, which the error tests rely on.
bool Like(const std::string& in_pattern, const std::string& in_text, const std::string& in_escape = "\\",
          Support::EncodingType in_encoding = Support::ENC_UTF8)
{
    // Declared before the matcher and therefore destroyed after it.
    Support::SharedPtr<ICollation> collation(new DSIBinaryCollation());
    Support::AutoPtr<ILikeMatcher> matcher(collation->CreateLikeMatcher(
        in_pattern.data(), static_cast<std::uint32_t>(in_pattern.size()), in_escape.data(),
        static_cast<std::uint32_t>(in_escape.size()), in_encoding));
    // An exactly sized heap copy lets the sanitizer see any read past the text.
    std::vector<char> text(in_text.begin(), in_text.end());
    // An empty vector may return a null pointer here, so the matcher has to cope with null and
    // length 0.
    return matcher->Match(text.data(), static_cast<std::uint32_t>(text.size()));
}

class BinaryLikeTable : public ::testing::TestWithParam<LikeCase>
{
};

TEST_P(BinaryLikeTable, MatchesAsExpected)
{
    const LikeCase& c = GetParam();
    EXPECT_EQ(c.m_matches, Like(c.m_pattern, c.m_text));
}

// "_" takes one byte, not one character: C3 A9 needs "__". Trailing blanks of the text are
// forgiven ("abc" matches "abc  "), a trailing tab is not, and blanks in the pattern count, as
// "abc  " refuses "abc". The long patterns need the matcher to search on: in "abcabccbacc" the
// part "c_ac" first fits at offset 6, which leaves a lone "c" for "c_", so there is no match; in
// "abcbacxcyz" it fits at offset 2 and "cy" follows at 7.
INSTANTIATE_TEST_SUITE_P(
    Utf8, BinaryLikeTable,
    ::testing::Values(
        LikeCase{"%", "", true}, LikeCase{"%", "anything at all", true}, LikeCase{"", "", true},
        LikeCase{"", "   ", true}, LikeCase{"", "x", false}, LikeCase{"abc", "abc", true},
        LikeCase{"abc", "abc  ", true}, LikeCase{"abc", "abc\t", false}, LikeCase{"abc", "ABC", false},
        LikeCase{"abc  ", "abc", false}, LikeCase{"abc  ", "abc\t\t", true}, LikeCase{"_", "a", true},
        LikeCase{"_", "\xC3\xA9", false}, LikeCase{"__", "\xC3\xA9", true}, LikeCase{"%a_", "aab", true},
        LikeCase{"%a_", "xab", true}, LikeCase{"%a_", "ab  ", true}, LikeCase{"%a_", "abc", false},
        LikeCase{"_%_", "ab", true}, LikeCase{"_%_", "abcdef", true}, LikeCase{"_%_", "a", false},
        LikeCase{"%c_ac%c_%", "abcabccbacc", false}, LikeCase{"%c_ac%c_%", "abcbacxcyz", true},
        LikeCase{"%a%b", "ab", true}, LikeCase{"%a%b", "xaxb", true}, LikeCase{"%a%b", "ba", false},
        LikeCase{"a\\%", "a%", true}, LikeCase{"a\\%", "ab", false}, LikeCase{"a\\_b", "a_b", true},
        LikeCase{"a\\_b", "axb", false}, LikeCase{"\\\\%", "\\", true}, LikeCase{"\\\\%", "\\rest", true},
        LikeCase{"\\\\%", "rest", false}, LikeCase{"a\\\\b\\%", "a\\b%", true},
        LikeCase{"a\\\\b\\%", "a\\bxyz", false}, LikeCase{"%%%", "x", true}, LikeCase{"t%_s", "tables", true},
        LikeCase{"t%_s", "ts", false}, LikeCase{"%ab", "aab", true}, LikeCase{"%aab", "aaab", true},
        LikeCase{"a%", "b", false}));

// The pattern is now a literal "a\" followed by a wildcard, so "a\xyz" fits and "a%" fails for
// want of the backslash.
TEST(BinaryLike, WithoutEscapeTheBackslashIsOrdinary)
{
    EXPECT_TRUE(Like("a\\%", "a\\xyz", ""));
    EXPECT_FALSE(Like("a\\%", "a%", ""));
}

struct EscapeErrorCase
{
    const char* m_pattern;
    const char* m_escape;
    const char* m_sqlState;
    const char* m_key;
};

std::ostream& operator<<(std::ostream& io_stream, const EscapeErrorCase& in_case)
{
    return io_stream << "pattern [" << in_case.m_pattern << "] escape [" << in_case.m_escape << "]";
}

class BinaryLikeEscapeErrors : public ::testing::TestWithParam<EscapeErrorCase>
{
};

TEST_P(BinaryLikeEscapeErrors, RejectsThePattern)
{
    const EscapeErrorCase& c = GetParam();
    // An exception of another type is not caught here and reaches GoogleTest, which reports it as
    // a failure.
    try
    {
        Like(c.m_pattern, "abc", c.m_escape);
        FAIL() << "no exception for [" << c.m_pattern << "] escape [" << c.m_escape << "]";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::orlek_wstring(c.m_key), e.GetMessageKeyOrText());
        EXPECT_EQ(Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(std::string(c.m_sqlState), Support::SQLState::GetStateText(e.GetStateKey()));
        // A refused pattern belongs to no cell, and the exception says so with -1 for both
        // numbers.
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
}

// "abc\" ends before the escaped character comes, and "a\bc" escapes a letter that needs no
// escape. The wildcards themselves are refused as escapes, and so is a character that takes two
// bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(Utf8, BinaryLikeEscapeErrors,
                         ::testing::Values(EscapeErrorCase{"abc\\", "\\", "22025", "InvalidEscapeSequence"},
                                           EscapeErrorCase{"a\\bc", "\\", "22025", "InvalidEscapeSequence"},
                                           EscapeErrorCase{"abc", "%", "22019", "InvalidEscapeChar"},
                                           EscapeErrorCase{"abc", "_", "22019", "InvalidEscapeChar"},
                                           EscapeErrorCase{"abc", "\xC3\xA9", "22019", "InvalidEscapeChar"}));

TEST(BinaryLike, InvalidEscapeCharCarriesTheEscapeText)
{
    try
    {
        Like("abc", "%", "%");
        FAIL();
    }
    catch (const Support::ErrorException& e)
    {
        // ASSERT_EQ leaves the test on a wrong count, which keeps the index below within the list.
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(Support::orlek_wstring("%"), e.GetMessageParams()[0]);
    }
}

// The result is a byte string with NULs inside, "a" becoming 61 00, so it must travel with its
// length and never as a plain C string.
std::string Utf16(const std::string& in_utf8)
{
    return Support::orlek_wstring(in_utf8).GetAsEncodedBytes(Support::ENC_UTF16_LE);
}

TEST(BinaryLike, MatchesWholeCodeUnitsOfUtf16)
{
    const std::string escape = Utf16("\\");
    EXPECT_TRUE(Like(Utf16("%a_"), Utf16("aab"), escape, Support::ENC_UTF16_LE));
    EXPECT_TRUE(Like(Utf16("abc"), Utf16("abc  "), escape, Support::ENC_UTF16_LE));
    EXPECT_FALSE(Like(Utf16("abc"), Utf16("abc\t"), escape, Support::ENC_UTF16_LE));
    EXPECT_TRUE(Like(Utf16("a\\%"), Utf16("a%"), escape, Support::ENC_UTF16_LE));
    // "a" followed by U+6100 shares the byte 0x61 at an odd offset: no match there.
    EXPECT_FALSE(Like(Utf16("%a"), Utf16("\xE6\x84\x80"), escape, Support::ENC_UTF16_LE));
    // The escape stays the single byte 5C, half a UTF-16 unit, and the call has to end in an
    // exception.
    EXPECT_THROW(Like(Utf16("abc"), "\\", "\\", Support::ENC_UTF16_LE), Support::ErrorException);
}

// Cells hold whole code units, but a stray half unit in a pattern or a text
// must never make the matcher read past the bytes it was given.
TEST(BinaryLike, PartialCodeUnitsStayInsideTheText)
{
    const std::string escape = Utf16("\\");
    // The bytes are 25 00 61: a whole wildcard, then half a unit.
    const std::string halfUnitLiteral = Utf16("%") + "a";
    EXPECT_FALSE(Like(halfUnitLiteral, Utf16("b") + "c", escape, Support::ENC_UTF16_LE));
    // The length 3 is needed, since the constructor would otherwise stop at the NUL. The text does
    // begin with the byte 61, but as part of the unit 61 00, so the half unit must not match it.
    EXPECT_FALSE(Like(halfUnitLiteral, std::string("a\0b", 3), escape, Support::ENC_UTF16_LE));
    EXPECT_FALSE(Like(Utf16("%a%") + "b", Utf16("a") + "c", escape, Support::ENC_UTF16_LE));
    // The left-over byte 78 is no blank to be trimmed, so it spoils the match.
    EXPECT_FALSE(Like(Utf16("a"), Utf16("a") + "x", escape, Support::ENC_UTF16_LE));
}

// The result is negative, zero or positive as the first text sorts before, with or after the
// second.
int Compare(const std::string& in_first, const std::string& in_second)
{
    DSIBinaryCollator collator(Support::ENC_UTF8);
    return collator.Compare(in_first.data(), static_cast<std::uint32_t>(in_first.size()), in_second.data(),
                            static_cast<std::uint32_t>(in_second.size()));
}

TEST(BinaryCollator, ComparesTrimmedBytes)
{
    EXPECT_EQ(0, Compare("ab", "ab "));
    // The collator drops a mixed tail of blanks and tabs, whereas the LIKE table above refuses
    // "abc" for a text ending in a tab.
    EXPECT_EQ(0, Compare("ab", "ab \t"));
    EXPECT_LT(Compare("ab", "abc"), 0);
    EXPECT_GT(Compare("abc", "ab"), 0);
    // Bytes decide the order: "A" is 41 and "a" is 61.
    EXPECT_LT(Compare("AB", "ab"), 0);
    EXPECT_EQ(0, Compare("", "  "));
}

TEST(BinaryCollation, NameTypeAndEquality)
{
    Support::SharedPtr<ICollation> first(new DSIBinaryCollation());
    Support::SharedPtr<ICollation> second(new DSIBinaryCollation());
    EXPECT_EQ(Support::orlek_wstring("BINARY"), first->GetCollationName());
    EXPECT_TRUE(first->GetTypeID().IsValid());
    // Pins the type ID to a literal, so a changed ID fails here.
    EXPECT_EQ(Support::TDWGuid("2AD49772-9E07-4671-8B5E-957A00EA36C7", true), first->GetTypeID());
    // Two separate objects must count as equal; the column metadata tests depend on that as well.
    EXPECT_TRUE(first->IsEqual(*second));
    Support::AutoPtr<ICollator> collator(first->CreateCollator(Support::ENC_UTF8));
    EXPECT_EQ(0, collator->Compare("ab", 2, "ab ", 3));
}

}  // namespace
