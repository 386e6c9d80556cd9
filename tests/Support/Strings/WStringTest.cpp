#include "Support/ErrorException.h"
#include "Support/NonFiniteValueStrings.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <map>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
orlek_wstring U8(const char* in_text)
{
    return orlek_wstring(in_text, ORLEK_NTS, ENC_UTF8);
}

std::string ToUtf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}
}  // namespace

TEST(WStringTest, NullAndEmptyAreDistinct)
{
    const char* nullText = nullptr;
    const wchar_t* nullWide = nullptr;
    EXPECT_TRUE(orlek_wstring().IsNull());
    EXPECT_TRUE(orlek_wstring(nullText).IsNull());
    EXPECT_TRUE(orlek_wstring(nullWide).IsNull());
    EXPECT_TRUE(orlek_wstring(static_cast<const void*>(nullptr), 4, ENC_UTF16_LE).IsNull());

    const orlek_wstring empty("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(0, empty.GetLength());
    EXPECT_FALSE(orlek_wstring("abc", 0, ENC_UTF8).IsNull());
    EXPECT_FALSE(orlek_wstring(static_cast<const void*>("abc"), 0, ENC_UTF16_LE).IsNull());

    const orlek_wstring null;
    EXPECT_FALSE(null == empty);
    EXPECT_FALSE(null.IsEqual(empty, false));
    EXPECT_TRUE(null.IsEqual(orlek_wstring(), false));
    EXPECT_EQ(-1, null.Compare(empty, true));
    EXPECT_EQ(1, empty.Compare(null, true));
    EXPECT_EQ(0, null.Compare(orlek_wstring(), true));
    EXPECT_TRUE(null < empty);
    EXPECT_FALSE(empty < null);
    EXPECT_EQ(nullptr, null.GetConstBuffer());
    EXPECT_TRUE(orlek_wstring(null).IsNull());
}

TEST(WStringTest, ConvertsFromAndToEncodings)
{
    // "aé€😀" in every form the string takes in.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const orlek_wstring fromUtf8(utf8);
    EXPECT_EQ(5, fromUtf8.GetLength());
    EXPECT_EQ(10, fromUtf8.GetLengthInBytes());

    const std::wstring wide = L"a\u00E9\u20AC\U0001F600";
    EXPECT_TRUE(orlek_wstring(wide) == fromUtf8);
    EXPECT_TRUE(orlek_wstring(wide.c_str()) == fromUtf8);
    EXPECT_EQ(wide, fromUtf8.GetAsPlatformWString());
    EXPECT_EQ(utf8, ToUtf8(fromUtf8));

    const unsigned char utf16be[] = {0x00, 0x61, 0x00, 0xE9, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00};
    EXPECT_TRUE(orlek_wstring(utf16be, sizeof(utf16be), ENC_UTF16_BE) == fromUtf8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(utf16be), sizeof(utf16be)),
              fromUtf8.GetAsEncodedBytes(ENC_UTF16_BE));

    const orlek_wstring latin(U8("a\xC3\xA9"));
    EXPECT_EQ("a\xE9", latin.GetAsAnsiString(ENC_LATIN1));
    EXPECT_TRUE(orlek_wstring("a\xE9\x80", 3, ENC_CP1252) == U8("a\xC3\xA9\xE2\x82\xAC"));

    // Unmappable characters are substituted, not reported.
    EXPECT_EQ(3u, fromUtf8.Substr(0, 3).GetAsAnsiString(ENC_LATIN1).size());
    // Malformed input is substituted too.
    EXPECT_EQ(2, orlek_wstring("a\xFF", 2, ENC_UTF8).GetLength());

    // NUL-terminated forms.
    const char16_t units[] = {u'x', u'y', 0};
    EXPECT_TRUE(orlek_wstring(units, ORLEK_NTS, ENC_UTF16_LE) == U8("xy"));
    const unsigned char utf32be[] = {0, 0, 0, 0x78, 0, 0, 0, 0};
    EXPECT_TRUE(orlek_wstring(utf32be, ORLEK_NTS, ENC_UTF32_BE) == U8("x"));
}

TEST(WStringTest, ConcatenationTreatsNullAsEmpty)
{
    const orlek_wstring null;
    EXPECT_TRUE((null + null).IsNull());
    EXPECT_EQ("ab", ToUtf8(U8("a") + U8("b")));
    EXPECT_EQ("a", ToUtf8(U8("a") + null));
    EXPECT_EQ("b", ToUtf8(null + U8("b")));
    EXPECT_EQ("xb", ToUtf8("x" + U8("b")));
    EXPECT_EQ("yb", ToUtf8(L"y" + U8("b")));

    orlek_wstring text;
    text += null;
    EXPECT_TRUE(text.IsNull());
    text += U8("c");
    text += U8("d");
    EXPECT_EQ("cd", ToUtf8(text));
}

TEST(WStringTest, ComparesWithAndWithoutCase)
{
    EXPECT_TRUE(U8("abc").StartsWith(U8("")));
    EXPECT_TRUE(U8("abc").StartsWith(U8("ab")));
    EXPECT_FALSE(U8("abc").StartsWith(orlek_wstring()));
    EXPECT_EQ(-1, U8("abc").Compare(U8("abd")));
    EXPECT_EQ(1, U8("b").Compare(U8("abc")));
    EXPECT_EQ(0, U8("ABC").Compare(U8("abc"), false));
    EXPECT_TRUE(U8("Driver").IsEqual(U8("DRIVER"), false));
    EXPECT_FALSE(U8("Driver").IsEqual(U8("DRIVER"), true));

    EXPECT_EQ(0, U8("abcdef").Compare(U8("abc"), 3, true));
    EXPECT_EQ(-1, U8("abcdef").Compare(U8("abcd"), 3, true));
    EXPECT_EQ(0, U8("ABCdef").Compare(U8("abcd"), 3, false));

    std::map<orlek_wstring, int, orlek_wstring::CaseInsensitiveComparator> map;
    map[U8("Key")] = 1;
    map[U8("KEY")] = 2;
    EXPECT_EQ(1u, map.size());
    EXPECT_EQ(2, map[U8("key")]);
}

TEST(WStringTest, TurkishAndDefaultCaseFolding)
{
    const orlek_wstring dottedCapital = U8("\xC4\xB0");  // U+0130
    const orlek_wstring capital = U8("I");
    const orlek_wstring small = U8("i");
    const orlek_wstring dotless = U8("\xC4\xB1");  // U+0131
    const auto turkish = orlek_wstring::CASE_INSENSITIVE_TURKISH;

    EXPECT_TRUE(dottedCapital.IsEqual(capital, turkish));
    EXPECT_TRUE(dottedCapital.IsEqual(small, turkish));
    EXPECT_TRUE(capital.IsEqual(small, turkish));
    for (const orlek_wstring* other : {&dottedCapital, &capital, &small})
    {
        EXPECT_FALSE(dotless.IsEqual(*other, turkish));
        EXPECT_NE(0, dotless.Compare(*other, turkish));
    }

    ASSERT_STRNE("tr", icu::Locale::getDefault().getLanguage());
    EXPECT_TRUE(capital.IsEqual(small, false));
    EXPECT_FALSE(dottedCapital.IsEqual(small, false));
}

TEST(WStringTest, FindAndReplace)
{
    const orlek_wstring text = U8("abcabc");
    EXPECT_EQ(1, text.Find(U8("bc")));
    EXPECT_EQ(4, text.Find(U8("bc"), 2));
    EXPECT_EQ(1, text.Find(U8("bc"), -5));
    EXPECT_EQ(-1, text.Find(U8("bc"), 100));
    EXPECT_EQ(-1, text.Find(U8("")));
    EXPECT_EQ(-1, text.Find(orlek_wstring()));
    EXPECT_EQ(-1, orlek_wstring().Find(U8("a")));
    EXPECT_EQ(4, text.FindLast(U8("bc")));
    EXPECT_EQ(-1, text.FindLast(U8("")));
    EXPECT_EQ(3, text.FindLast(U8("ab"), 1));
    EXPECT_EQ(-1, text.FindLast(U8("ab"), 4));

    orlek_wstring replaced = U8("aXbXc");
    replaced.Replace(U8("X"), U8("XX"));
    EXPECT_EQ("aXXbXXc", ToUtf8(replaced));
    replaced.Replace(U8(""), U8("z"));
    EXPECT_EQ("aXXbXXc", ToUtf8(replaced));

    orlek_wstring regex = U8("a1b22c");
    regex.RegexReplace(U8("([0-9]+)"), U8("<$1>"));
    EXPECT_EQ("a<1>b<22>c", ToUtf8(regex));
    orlek_wstring first = U8("a1b2");
    first.RegexReplace(U8("[0-9]"), U8("#"), ORLEK_REGEX_REPLACE_FIRST);
    EXPECT_EQ("a#b2", ToUtf8(first));
    orlek_wstring caseless = U8("ABC");
    caseless.RegexReplace(U8("b"), U8("-"), ORLEK_REGEX_CASE_INSENSITIVE);
    EXPECT_EQ("A-C", ToUtf8(caseless));

    std::int32_t start = 0;
    std::int32_t length = -7;
    EXPECT_TRUE(U8("xx123yy").RegexMatch(U8("[0-9]+"), start, length));
    EXPECT_EQ(2, start);
    EXPECT_EQ(3, length);
    start = 5;
    EXPECT_FALSE(U8("xx123yy").RegexMatch(U8("[0-9]+"), start, length));
    EXPECT_EQ(5, start);
    EXPECT_EQ(3, length);
}

TEST(WStringTest, BadRegularExpressionThrows)
{
    orlek_wstring text = U8("abc");
    try
    {
        text.RegexReplace(U8("(unclosed"), U8("x"));
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("ICURegexError", ToUtf8(e.GetMessageKeyOrText()));
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("(unclosed", ToUtf8(e.GetMessageParams()[0]));
    }
    EXPECT_EQ("abc", ToUtf8(text));
    std::int32_t start = 0;
    std::int32_t length = 0;
    EXPECT_THROW(text.RegexMatch(U8("[a"), start, length), ErrorException);
}

TEST(WStringTest, SubstringsTrimsAndCase)
{
    const orlek_wstring text = U8("hello");
    EXPECT_EQ("ell", ToUtf8(text.Substr(1, 3)));
    EXPECT_EQ("llo", ToUtf8(text.Substr(2)));
    EXPECT_EQ("lo", ToUtf8(text.Substr(3, 100)));
    EXPECT_EQ("", ToUtf8(text.Substr(1, -2)));
    EXPECT_FALSE(text.Substr(9).IsNull());
    EXPECT_TRUE(orlek_wstring().Substr(0, 1).IsNull());

    orlek_wstring withNul = orlek_wstring(u"ab\0cd", 10, ENC_UTF16_LE);
    EXPECT_EQ(5, withNul.GetLength());
    withNul.ShrinkToNullChar();
    EXPECT_EQ("ab", ToUtf8(withNul));

    orlek_wstring ideographic = U8("\xE3\x80\x80 \tx\r\n");
    orlek_wstring ltrimmed = ideographic;
    ltrimmed.LTrim();
    EXPECT_EQ(ideographic, ltrimmed);
    ideographic.Trim();
    EXPECT_EQ("x", ToUtf8(ideographic));
    orlek_wstring blanks = U8(" \t x \t");
    blanks.RTrim();
    EXPECT_EQ(" \t x", ToUtf8(blanks));
    blanks.LTrim();
    EXPECT_EQ("x", ToUtf8(blanks));
    orlek_wstring null;
    EXPECT_TRUE(null.Trim().IsNull());

    orlek_wstring upper =
        U8("stra\xC3\x9F"
           "e");
    upper.ToUpper(orlek_wstring::LOCALE_US);
    EXPECT_EQ("STRASSE", ToUtf8(upper));
    upper.ToLower();
    EXPECT_EQ("strasse", ToUtf8(upper));
}

TEST(WStringTest, CharacterAccess)
{
    const orlek_wstring text = U8("a\xF0\x9F\x98\x80 1");
    EXPECT_EQ(5, text.GetLength());
    EXPECT_EQ(0x1F600, text.CharAt(1));
    EXPECT_EQ(0x1F600, text.Char32At(2));
    EXPECT_TRUE(text.IsAlpha(0));
    EXPECT_FALSE(text.IsAlpha(4));
    EXPECT_TRUE(text.IsAlphaNumeric(4));
    EXPECT_TRUE(text.IsWhitespace(3));
    EXPECT_FALSE(orlek_wstring().IsAlpha(0));
}

TEST(WStringTest, WritableBuffer)
{
    orlek_wstring text;
    char16_t* buffer = text.GetWritableBuffer(10);
    buffer[0] = u'a';
    buffer[1] = u'b';
    buffer[2] = 0;
    text.ReleaseWritableBuffer(ORLEK_NTS);
    EXPECT_EQ("ab", ToUtf8(text));

    buffer = text.GetWritableBuffer(6);
    buffer[0] = u'x';
    buffer[1] = u'y';
    buffer[2] = u'z';
    text.ReleaseWritableBuffer(4);
    EXPECT_EQ("xy", ToUtf8(text));
}

TEST(WStringTest, Tokenize)
{
    struct Case
    {
        const char* m_text;
        std::vector<const char*> m_tokens;  // nullptr stands for the null string
    };
    const std::vector<Case> cases = {
        {"a,b", {"a", "b"}},       {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b", nullptr}},
        {"a\\,b,c", {"a,b", "c"}}, {"", {nullptr}},          {"a\\,b\\,c,d", {"a,b,c", "d"}},
        {"a\\,", {"a,"}},
    };
    for (const Case& c : cases)
    {
        const orlek_wstring text = U8(c.m_text);
        std::int32_t position = 0;
        std::vector<orlek_wstring> tokens;
        int guard = 0;
        do
        {
            tokens.push_back(text.Tokenize(position, U8(",")));
        } while (-1 != position && ++guard < 10);
        ASSERT_EQ(c.m_tokens.size(), tokens.size()) << c.m_text;
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            if (nullptr == c.m_tokens[i])
            {
                EXPECT_TRUE(tokens[i].IsNull()) << c.m_text << " token " << i;
            }
            else
            {
                EXPECT_EQ(c.m_tokens[i], ToUtf8(tokens[i])) << c.m_text << " token " << i;
                EXPECT_FALSE(tokens[i].IsNull());
            }
        }
    }
    std::int32_t position = 0;
    EXPECT_TRUE(orlek_wstring().Tokenize(position, U8(",")).IsNull());
    EXPECT_EQ(-1, position);

    // Many escaped delimiters make one token, without exhausting the stack.
    std::string escaped;
    for (int i = 0; i < 200000; ++i)
    {
        escaped += "x\\,";
    }
    const orlek_wstring longText = U8((escaped + "y,z").c_str());
    position = 0;
    const orlek_wstring joined = longText.Tokenize(position, U8(","));
    EXPECT_EQ(400001, joined.GetLength());
    EXPECT_EQ(static_cast<std::int32_t>(escaped.size() + 2), position);
    EXPECT_EQ("z", ToUtf8(longText.Tokenize(position, U8(","))));
    EXPECT_EQ(-1, position);
}

TEST(WStringTest, Join)
{
    const std::vector<orlek_wstring> none;
    EXPECT_TRUE(orlek_wstring::Join(none.begin(), none.end(), U8(",")).IsNull());

    const std::vector<orlek_wstring> oneNull(1);
    const orlek_wstring joinedNull = orlek_wstring::Join(oneNull.begin(), oneNull.end(), U8(","));
    EXPECT_FALSE(joinedNull.IsNull());
    EXPECT_EQ(0, joinedNull.GetLength());

    const std::vector<orlek_wstring> parts = {U8("a"), orlek_wstring(), U8("bc")};
    EXPECT_EQ("a, , bc", ToUtf8(orlek_wstring::Join(parts.begin(), parts.end(), U8(", "))));
    EXPECT_EQ("abc", ToUtf8(orlek_wstring::Join(parts.begin(), parts.end(), orlek_wstring())));
}

TEST(WStringTest, AnsiConversionOfNullAndWideUnitAborts)
{
    EXPECT_EQ("", orlek_wstring().GetAsAnsiString(ENC_UTF8));
    EXPECT_EQ(L"", orlek_wstring().GetAsPlatformWString());
    EXPECT_DEATH(U8("x").GetAsAnsiString(ENC_UTF16_LE), "Assertion Failed");
    EXPECT_DEATH(U8("x").Char32At(1), "Assertion Failed");
}

TEST(WStringTest, SpecialValueTexts)
{
    EXPECT_EQ("INFINITY", ToUtf8(POS_INF_WSTR));
    EXPECT_EQ("-INFINITY", ToUtf8(NEG_INF_WSTR));
    EXPECT_EQ("NaN", ToUtf8(NAN_WSTR));
    EXPECT_FALSE(EMPTY_WSTR.IsNull());
    EXPECT_EQ(0, EMPTY_WSTR.GetLength());
    EXPECT_STREQ("INFINITY", POS_INF_STR);
}

TEST(WStringTest, ProcessEncodings)
{
    EXPECT_EQ("UTF-16LE", orlek_wstring::GetEncodingName(ENC_UTF16_LE));
    EXPECT_EQ("CESU-8", orlek_wstring::GetEncodingName(ENC_MAX));
    EXPECT_DEATH(orlek_wstring::GetEncodingName(static_cast<EncodingType>(141)), "ENC_MAX >= in_encType");

    const EncodingType saved = orlek_wstring::s_appCharEncoding;
    orlek_wstring::s_appCharEncoding = ENC_LATIN1;
    EXPECT_EQ("\xC3\xA9", ToUtf8(orlek_wstring("\xE9")));
    orlek_wstring::s_appCharEncoding = saved;
    orlek_wstring::InitializeAppCharEncoding();
    EXPECT_EQ(ENC_UTF8, orlek_wstring::s_appCharEncoding);
}
