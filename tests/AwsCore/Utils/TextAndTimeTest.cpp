/*
 * Pins the text, hashing, UUID, time and environment helpers to exact results for fixed inputs,
 * including well-known digest and encoding vectors. Bad input is expected to come back as a value
 * rather than an exception: unchanged text, false, an empty buffer or an unsuccessful DateTime.
 * The tests do not depend on one another. Those that touch process-wide state, the numeric locale
 * and an environment variable, put it back or remove it before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <regex>
#include <set>
#include <string>

#include "AwsCore/Utils/DateTime.h"
#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/StringUtils.h"
#include "AwsCore/Utils/UUID.h"

using namespace Aws::Utils;

TEST(StringUtils, UrlEncodingKeepsUnreservedCharactersOnly)
{
    EXPECT_EQ("AZaz09-_.~", StringUtils::URLEncode("AZaz09-_.~"));
    // Encoding works byte by byte, so the two UTF-8 bytes C3 A9 become two escapes, and a space
    // becomes %20 rather than a plus sign.
    EXPECT_EQ("a%20b%2Bc%2F%3D%26%25%C3%A9", StringUtils::URLEncode("a b+c/=&%\xC3\xA9"));
    // Decoding also accepts lower-case digits, as in %2f.
    EXPECT_EQ("a b+c/=&%\xC3\xA9", StringUtils::URLDecode("a%20b%2Bc%2f%3D%26%25%C3%A9"));
    // Broken escapes stay as they are: zz is not hexadecimal, and %4 lacks its second digit.
    EXPECT_EQ("%zz%4", StringUtils::URLDecode("%zz%4"));
    // The cast selects the pointer overload, where null counts as empty text.
    EXPECT_EQ("", StringUtils::URLEncode(static_cast<const char*>(nullptr)));
}

TEST(StringUtils, UrlEncodingReadsTheWholeStringNulBytesIncluded)
{
    // The explicit length matters: built from the bare literal, the string would end at its first
    // NUL.
    EXPECT_EQ("a%00b%00", StringUtils::URLEncode(std::string("a\0b\0", 4)));
    EXPECT_EQ(std::string("a\0b", 3), StringUtils::URLDecode(std::string("a%00b")));
    // Only one byte follows the percent sign, too few for an escape, so both bytes are kept.
    EXPECT_EQ(std::string("%\0", 2), StringUtils::URLDecode(std::string("%\0", 2)));
}

TEST(StringUtils, SplitTrimCaseAndNumbers)
{
    // Empty pieces are dropped: the text splits into six, of which the first, third and last are
    // empty.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), StringUtils::Split(",a,,b,c,", ','));
    EXPECT_EQ("x y", StringUtils::Trim(" \t x y \r\n"));
    EXPECT_EQ("x  ", StringUtils::LTrim("  x  "));
    EXPECT_EQ("  x", StringUtils::RTrim("  x  "));
    // Only ASCII letters change case; the bytes of the accented capital stay untouched.
    EXPECT_EQ("abc-\xC3\x89", StringUtils::ToLower("AbC-\xC3\x89"));
    EXPECT_EQ(std::string("a\0b", 3), StringUtils::ToLower(std::string("A\0B", 3)));
    EXPECT_EQ("ABC", StringUtils::ToUpper("abc"));
    EXPECT_TRUE(StringUtils::CaselessCompare("AwsDataCatalog", "awsdatacatalog"));
    std::string text = "a.b.c";
    StringUtils::Replace(text, ".", "::");
    EXPECT_EQ("a::b::c", text);

    // Numbers do not follow the process locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(1.5, StringUtils::ConvertToDouble("1.5"));
    if (previous)
    {
        // Puts the numeric locale back to "C" so that later tests do not inherit the German one.
        std::setlocale(LC_NUMERIC, "C");
    }
    int64_t value = 0;
    // The smallest value has no positive counterpart in 64 bits, so parsing the digits first and
    // negating afterwards would overflow.
    EXPECT_TRUE(StringUtils::TryParseInt64("-9223372036854775808", value));
    EXPECT_EQ(INT64_MIN, value);
    // The whole text must be a number; leading digits alone do not count.
    EXPECT_FALSE(StringUtils::TryParseInt64("12x", value));
    // Twenty digits exceed the 64-bit range, which is a failure and not a clamped value.
    EXPECT_FALSE(StringUtils::TryParseInt64("99999999999999999999", value));
    EXPECT_EQ(0, StringUtils::ConvertToInt32("4294967296"));
    EXPECT_EQ(444, StringUtils::ConvertToInt32(" 444 "));
}

TEST(HashingUtils, DigestsAndEncodings)
{
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
              HashingUtils::HexEncode(HashingUtils::CalculateSHA256(std::string())));
    const std::string key = "key";
    const std::string data = "The quick brown fox jumps over the lazy dog";
    // The text comes first and the key second. Both are ByteBuffers, so swapping them would
    // compile and merely give another digest.
    EXPECT_EQ("f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8",
              HashingUtils::HexEncode(HashingUtils::CalculateSHA256HMAC(
                  ByteBuffer(reinterpret_cast<const unsigned char*>(data.data()), data.size()),
                  ByteBuffer(reinterpret_cast<const unsigned char*>(key.data()), key.size()))));

    // RFC 4231 cases 1, 2 and 6 (a key longer than a block is hashed first), and empty key and text.
    const struct
    {
        std::string key;
        std::string text;
        const char* mac;
    } hmacs[] = {{std::string(20, '\x0b'), "Hi There",
                  "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
                 {"Jefe", "what do ya want for nothing?",
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
                 {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
                  "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
                 {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"}};
    for (const auto& row : hmacs)
    {
        EXPECT_EQ(row.mac,
                  HashingUtils::HexEncode(HashingUtils::CalculateSHA256HMAC(
                      ByteBuffer(reinterpret_cast<const unsigned char*>(row.text.data()), row.text.size()),
                      ByteBuffer(reinterpret_cast<const unsigned char*>(row.key.data()), row.key.size()))));
    }

    // Covers each padding case: one leftover byte gives two equals signs, two give one, and a
    // multiple of three gives none.
    const struct
    {
        const char* plain;
        const char* encoded;
    } base64[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& row : base64)
    {
        const std::string plain = row.plain;
        const ByteBuffer bytes(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
        EXPECT_EQ(row.encoded, HashingUtils::Base64Encode(bytes));
        EXPECT_EQ(bytes, HashingUtils::Base64Decode(row.encoded));
    }
    // The line break is skipped, leaving eight characters that decode to six bytes.
    EXPECT_EQ(6u, HashingUtils::Base64Decode("Zm9v\nYmFy").GetLength());
    // One invalid character voids the whole result; the three good bytes before it are not
    // returned.
    EXPECT_EQ(0u, HashingUtils::Base64Decode("Zm9v!").GetLength());
    // A single character carries only six bits, less than one byte.
    EXPECT_EQ(0u, HashingUtils::Base64Decode("Z").GetLength());
    EXPECT_EQ(ByteBuffer(std::vector<unsigned char>{0x0a, 0xff}), HashingUtils::HexDecode("0aFF"));
    EXPECT_EQ(0u, HashingUtils::HexDecode("0g").GetLength());

    EXPECT_EQ(0, HashingUtils::HashString(""));
    // Equal text at different addresses must hash alike, so the content is hashed and not the
    // pointer.
    EXPECT_EQ(HashingUtils::HashString("CANCELED"),
              HashingUtils::HashString(std::string("CANCELED").c_str()));
    EXPECT_NE(HashingUtils::HashString("cn-north-1"), HashingUtils::HashString("CN-NORTH-1"));
    // Each step multiplies the hash by 31 and adds the next character: 97 * 31 + 98 = 3105.
    EXPECT_EQ(97 * 31 + 98, HashingUtils::HashString("ab"));
}

TEST(UUID, RandomUuidsAreUpperCaseVersionFourAndDistinct)
{
    // The third group starts with the version digit 4; the fourth starts with 8, 9, A or B, which
    // carries the variant bits.
    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        const std::string text = UUID::RandomUUID();
        EXPECT_EQ(36u, text.size());
        EXPECT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so 100 entries mean that no UUID came up twice.
    EXPECT_EQ(100u, seen.size());
}

TEST(DateTime, ReadsAndWritesTheAwsFormats)
{
    const DateTime iso("2026-03-04T05:06:07Z", DateFormat::ISO_8601);
    ASSERT_TRUE(iso.WasParseSuccessful());
    EXPECT_EQ(1772600767000LL, iso.Millis());
    EXPECT_EQ("2026-03-04T05:06:07Z", iso.ToGmtString(DateFormat::ISO_8601));
    EXPECT_EQ("Wed, 04 Mar 2026 05:06:07 GMT", iso.ToGmtString(DateFormat::RFC822));
    EXPECT_EQ("20260304T050607Z", iso.ToGmtString("%Y%m%dT%H%M%SZ"));

    // Digits beyond the milliseconds are cut off: .123456 counts as 123.
    EXPECT_EQ(iso.Millis() + 123, DateTime("2026-03-04T05:06:07.123456Z", DateFormat::ISO_8601).Millis());
    // The offset is subtracted: 07:06:07 at +02:00 is 05:06:07 GMT.
    EXPECT_EQ(iso.Millis(), DateTime("2026-03-04T07:06:07+02:00", DateFormat::ISO_8601).Millis());
    EXPECT_EQ(iso.Millis(), DateTime("Wed, 04 Mar 2026 05:06:07 GMT", DateFormat::RFC822).Millis());
    EXPECT_EQ(iso.Millis(), DateTime("Wed, 04 Mar 2026 05:06:07 GMT", DateFormat::AutoDetect).Millis());
    // A double is read as seconds, whereas an int64_t is read as milliseconds, so the argument's
    // type decides the unit.
    EXPECT_EQ(iso.Millis(), DateTime(1772600767.0).Millis());
    // Truncated, not rounded: .1239 gives 123 and not 124.
    EXPECT_EQ(1772600767123LL, DateTime(1772600767.1239).Millis());
    EXPECT_DOUBLE_EQ(1772600767.123, DateTime(int64_t(1772600767123LL)).SecondsWithMSPrecision());
    // One millisecond before the epoch belongs to the previous second; rounding towards zero would
    // print 1970-01-01T00:00:00Z.
    EXPECT_EQ("1969-12-31T23:59:59Z", DateTime(int64_t(-1)).ToGmtString(DateFormat::ISO_8601));

    // In order: empty text, month 13, a day February lacks, no date at all, missing seconds, and
    // trailing text.
    for (const char* bad : {"", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z", "yesterday",
                            "2026-03-04T05:06", "2026-03-04T05:06:07Zjunk"})
    {
        const DateTime parsed(bad, DateFormat::ISO_8601);
        EXPECT_FALSE(parsed.WasParseSuccessful()) << bad;
        // Zero is also the epoch's own value, so only WasParseSuccessful tells a failure from that
        // moment.
        EXPECT_EQ(0, parsed.Millis());
    }
    // Holds only on a machine whose clock is past the moment parsed above.
    EXPECT_LT(iso, DateTime::Now());
}

TEST(Environment, GetEnv)
{
    // The last argument lets the call overwrite a value that is already set.
    setenv("AWSCORE_TEST_VARIABLE", "value", 1);
    EXPECT_EQ("value", Aws::Environment::GetEnv("AWSCORE_TEST_VARIABLE"));
    unsetenv("AWSCORE_TEST_VARIABLE");
    // An unset variable reads as the empty string.
    EXPECT_EQ("", Aws::Environment::GetEnv("AWSCORE_TEST_VARIABLE"));
}
