/*
 * Checks conversion between orlek_wstring and the driver manager's SQLWCHAR text in both
 * directions, down to exact bytes, returned counts and truncation flags. The encoding is a static
 * shared by the whole process, so the fixture sets it before it builds the converter under test. A
 * bool argument tells whether lengths are bytes or code units. When writing, the given length
 * includes room for the terminator, while the returned count leaves it out.
 */
#include "PlatformScope.h"

#include "Support/ErrorException.h"
#include "Support/ODBCStringConverter.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Orlek::Support;

namespace
{
// An ODBC string converter for a driver manager with the given SQLWCHAR encoding.
class ODBCStringConverterTest : public ::testing::Test
{
protected:
    // The static changes before the converter is constructed, so the new converter sees the wanted
    // encoding whether it reads it in its constructor or at each call.
    void UseEncoding(EncodingType in_encoding)
    {
        m_saved = orlek_wstring::s_driverManagerEncoding;
        orlek_wstring::s_driverManagerEncoding = in_encoding;
        m_converter.reset(new ODBCStringConverter());
    }

    void SetUp() override { UseEncoding(ENC_UTF16_LE); }

    void TearDown() override { orlek_wstring::s_driverManagerEncoding = m_saved; }

    static orlek_wstring Utf8(const char* in_text) { return orlek_wstring(in_text, ORLEK_NTS, ENC_UTF8); }

    // Declared before the converter, so the platform is up first and goes down after the converter
    // is destroyed.
    PlatformScope m_platform;
    EncodingType m_saved = ENC_UTF8;
    std::unique_ptr<ODBCStringConverter> m_converter;
};

// Tests compare the message key, which does not change with the wording of the message.
std::string MessageKey(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
}
}  // namespace

TEST_F(ODBCStringConverterTest, WritesWithinTheGivenBytesAndReportsTruncation)
{
    struct Case
    {
        std::int64_t length;
        std::int64_t result;
        bool truncated;
        std::vector<unsigned char> expected;
    };
    // With 8 bytes, "abc" takes 6 and the terminator 2. With 6 bytes, 4 remain for text, so "ab"
    // is written and truncation reported. A length of 1 or 0 cannot hold even the two-byte
    // terminator, so nothing is written at all.
    const Case cases[] = {
        {8, 6, false, {'a', 0, 'b', 0, 'c', 0, 0, 0}},
        {6, 4, true, {'a', 0, 'b', 0, 0, 0}},
        {1, 0, true, {}},
        {0, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        unsigned char buffer[16];
        std::memset(buffer, 0xEE, sizeof(buffer));
        // Starts as the opposite of the expected value, so a call that leaves the flag alone fails
        // the check.
        bool truncated = !c.truncated;
        const std::int64_t result =
            m_converter->ConvertWStringToSQLWCHARString(Utf8("abc"), buffer, c.length, true, truncated);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.truncated, truncated);
        EXPECT_TRUE(c.expected.empty() || 0 == std::memcmp(buffer, c.expected.data(), c.expected.size()));
        // Nothing is written beyond the given length.
        EXPECT_EQ(0xEE, buffer[c.expected.size()]);
    }
}

TEST_F(ODBCStringConverterTest, LengthInCodeUnitsCountsUnits)
{
    unsigned char buffer[16];
    bool truncated = true;
    // With the flag false, both the length and the result count units: 4 units hold three letters
    // and the terminator, 3 units hold two letters.
    EXPECT_EQ(3, m_converter->ConvertWStringToSQLWCHARString(Utf8("abc"), buffer, 4, false, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(2, m_converter->ConvertWStringToSQLWCHARString(Utf8("abc"), buffer, 3, false, truncated));
    EXPECT_TRUE(truncated);
}

TEST_F(ODBCStringConverterTest, SplitsASurrogatePairToFillTheBuffer)
{
    // "a" and U+1F600: the pair needs four bytes, but only two remain before
    // the terminator. A truncated text fills the buffer less its terminator,
    // as an application that reads it in pieces counts it, so the pair's
    // first unit stays.
    const orlek_wstring text = Utf8("a\xF0\x9F\x98\x80");
    // The odd byte of a 7-byte buffer cannot hold half a unit, so both lengths give 4 bytes of
    // text and 2 of terminator.
    for (std::int64_t length : {6, 7})
    {
        unsigned char buffer[16];
        std::memset(buffer, 0xEE, sizeof(buffer));
        bool truncated = false;
        EXPECT_EQ(4, m_converter->ConvertWStringToSQLWCHARString(text, buffer, length, true, truncated));
        EXPECT_TRUE(truncated);
        // U+1F600 is the pair D83D DE00. In little-endian order its first unit is 3D D8, and the
        // terminator follows directly.
        const unsigned char expected[] = {'a', 0, 0x3D, 0xD8, 0, 0};
        EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof(expected)));
    }
    unsigned char buffer[16];
    bool truncated = true;
    // Eight bytes are exactly enough: 2 for "a", 4 for the pair and 2 for the terminator.
    EXPECT_EQ(6, m_converter->ConvertWStringToSQLWCHARString(text, buffer, 8, true, truncated));
    EXPECT_FALSE(truncated);
    const unsigned char expected[] = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof(expected)));
}

TEST_F(ODBCStringConverterTest, StartsCleanAfterATruncation)
{
    unsigned char buffer[64];
    bool truncated = false;
    // This call stops in the middle of the pair, with its second unit and "xyz" still unwritten.
    // None of that may appear in the next conversion by the same converter.
    m_converter->ConvertWStringToSQLWCHARString(Utf8("a\xF0\x9F\x98\x80xyz"), buffer, 6, true, truncated);
    ASSERT_TRUE(truncated);
    EXPECT_EQ(4, m_converter->ConvertWStringToSQLWCHARString(Utf8("de"), buffer, 64, true, truncated));
    EXPECT_FALSE(truncated);
    const unsigned char expected[] = {'d', 0, 'e', 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof(expected)));
}

TEST_F(ODBCStringConverterTest, NullStringWritesATerminator)
{
    // Filled with ones, so the zeros checked below must come from the call. A null string counts
    // as empty text that fits, not as truncation.
    unsigned char buffer[4] = {1, 1, 1, 1};
    bool truncated = true;
    EXPECT_EQ(0, m_converter->ConvertWStringToSQLWCHARString(orlek_wstring(), buffer, 4, true, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(0, buffer[1]);
}

TEST_F(ODBCStringConverterTest, NegativeLengthIsRejected)
{
    unsigned char buffer[4];
    bool truncated = false;
    try
    {
        // On the writing side a negative length raises an error. ConvertSQLCHARCharsToWString
        // instead takes -5 as empty text.
        m_converter->ConvertWStringToSQLWCHARString(Utf8("a"), buffer, -7, true, truncated);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICUConvErrNotRecog", MessageKey(e));
    }
}

TEST_F(ODBCStringConverterTest, ReadsSQLWCHARUpToTheFirstZeroUnit)
{
    // The zero in the middle ends the text although the length says 3, so the "b" behind it is
    // never read.
    const char16_t units[] = {u'a', 0, u'b'};
    orlek_wstring out;
    m_converter->ConvertSQLWCHARCharsToWString(units, 3, false, out);
    EXPECT_EQ(Utf8("a"), out);
    // Length 0 with a valid pointer gives an empty string, while a null pointer gives a null
    // string even with length 3. Callers can tell the two apart.
    m_converter->ConvertSQLWCHARCharsToWString(units, 0, false, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
    m_converter->ConvertSQLWCHARCharsToWString(nullptr, 3, false, out);
    EXPECT_TRUE(out.IsNull());
    const char16_t terminated[] = {u'x', u'y', 0};
    m_converter->ConvertSQLWCHARCharsToWString(terminated, ORLEK_NTS, false, out);
    EXPECT_EQ(Utf8("xy"), out);
}

TEST_F(ODBCStringConverterTest, OddByteLengthRaisesAlignmentError)
{
    const char16_t units[] = {u'a', u'b', u'c'};
    orlek_wstring out;
    try
    {
        // Five bytes are two and a half UTF-16 units. The converter raises an error instead of
        // rounding down.
        m_converter->ConvertSQLWCHARCharsToWString(units, 5, true, out);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("StrByteAlignErr", MessageKey(e));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    }
}

TEST_F(ODBCStringConverterTest, MeasuresLengthsAndBounds)
{
    EXPECT_EQ(6, m_converter->GetLengthAsSQLWCHARString(Utf8("abc"), true));
    EXPECT_EQ(3, m_converter->GetLengthAsSQLWCHARString(Utf8("abc"), false));
    // One character, but a surrogate pair in UTF-16, hence 4 bytes.
    EXPECT_EQ(4, m_converter->GetLengthAsSQLWCHARString(Utf8("\xF0\x9F\x98\x80"), true));
    EXPECT_EQ(0, m_converter->GetLengthAsSQLWCHARString(orlek_wstring(), true));
    // The bound allows two units for each input byte, so five bytes give 10 units. With both flags
    // set it is 24 bytes, which is six times four. ORLEK_NTS must lead to the same figure by
    // measuring the text.
    EXPECT_EQ(24, m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abcde", 5, true, true));
    EXPECT_EQ(10, m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abcde", 5, false, false));
    EXPECT_EQ(24, m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abcde", ORLEK_NTS, true, true));
    try
    {
        m_converter->GetSQLCHARToSQLWCHARMaxBufferLength(nullptr, 5, true, true);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidNullParam", MessageKey(e));
    }
}

TEST_F(ODBCStringConverterTest, ReadsSQLCHARInTheGivenEncoding)
{
    orlek_wstring out;
    const char latin1[] = {'c', 'a', 'f', '\xE9', '\0', 'x'};
    // Here an explicit length is taken literally: the embedded zero and the "x" behind it are
    // kept, giving 6 characters. With ORLEK_NTS the text ends at the zero.
    m_converter->ConvertSQLCHARCharsToWString(latin1, ENC_LATIN1, 6, false, out);
    EXPECT_EQ(6, out.GetLength());
    m_converter->ConvertSQLCHARCharsToWString(latin1, ENC_LATIN1, ORLEK_NTS, false, out);
    EXPECT_EQ(Utf8("caf\xC3\xA9"), out);
    m_converter->ConvertSQLCHARCharsToWString(latin1, ENC_LATIN1, -5, false, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(ODBCStringConverterTest, Utf32DriverManagerUsesFourByteUnits)
{
    // Replaces the UTF-16 converter that SetUp made.
    UseEncoding(ENC_UTF32_LE);
    unsigned char buffer[32];
    bool truncated = true;
    // U+1F600 is a single unit in UTF-32, so three units hold both characters and the terminator
    // without truncation.
    EXPECT_EQ(2, m_converter->ConvertWStringToSQLWCHARString(Utf8("a\xF0\x9F\x98\x80"), buffer, 3, false,
                                                             truncated));
    EXPECT_FALSE(truncated);
    const unsigned char expected[] = {'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof(expected)));

    const char32_t units[] = {U'x', 0x1F600, 0};
    orlek_wstring out;
    m_converter->ConvertSQLWCHARCharsToWString(units, ORLEK_NTS, false, out);
    EXPECT_EQ(Utf8("x\xF0\x9F\x98\x80"), out);
    // Four bytes give (4 + 1) * 4 = 20, since no character needs more than one UTF-32 unit.
    EXPECT_EQ(20, m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("abcd", 4, true, true));
}
