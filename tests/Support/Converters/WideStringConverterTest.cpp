/*
 * Checks one-call conversions between bytes and orlek_wstring, the length bounds used to size
 * buffers, the widening and narrowing of ASCII, and one converter shared by many threads. The
 * cases include null, empty, incomplete and malformed input, and buffers that are too small. What
 * the returned number means on truncation depends on the path taken, and the tests pin down both
 * outcomes.
 */
#include "PlatformScope.h"

#include "Support/ErrorException.h"
#include "Support/IWStringConverter.h"
#include "Support/WideStringConverter.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace Orlek::Support;

namespace
{
orlek_wstring Utf8(const char* in_text)
{
    return orlek_wstring(in_text, ORLEK_NTS, ENC_UTF8);
}
}  // namespace

TEST(WideStringConverterTest, ConvertsBytesIntoStrings)
{
    WideStringConverter converter;
    // Starts with text, so the null result below must come from the call.
    orlek_wstring out("x");
    converter.ConvertToWString(nullptr, 4, ENC_UTF8, out);
    EXPECT_TRUE(out.IsNull());
    converter.ConvertToWString("abc", 0, ENC_UTF8, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
    // The third byte is half a UTF-16 unit and is dropped without an error.
    const unsigned char utf16[] = {'a', 0, 'b'};
    converter.ConvertToWString(utf16, 3, ENC_UTF16_LE, out);
    EXPECT_EQ(Utf8("a"), out);

    struct Case
    {
        const char* bytes;
        EncodingType encoding;
        const char* utf8;
    };
    // Byte 0x80 is the euro sign in both CP1252 and ENC_IBM_5348. The lone C0 becomes U+FFFD and
    // the "z" after it survives, whereas the stream converters raise an error for such input.
    const Case cases[] = {
        {"caf\xC3\xA9", ENC_UTF8, "caf\xC3\xA9"},
        {"caf\xE9", ENC_LATIN1, "caf\xC3\xA9"},
        {"\x80", ENC_CP1252, "\xE2\x82\xAC"},
        {"\x80", ENC_IBM_5348, "\xE2\x82\xAC"},
        {"\xB1", static_cast<EncodingType>(8), "\xC4\x85"},  // ISO-8859-2 through ICU
        {"a\xC0z", ENC_UTF8,
         "a\xEF\xBF\xBD"
         "z"},  // malformed input is substituted
    };
    for (const Case& c : cases)
    {
        converter.ConvertToWString(c.bytes, ORLEK_NTS, c.encoding, out);
        EXPECT_EQ(Utf8(c.utf8), out) << c.utf8;
    }
}

TEST(WideStringConverterTest, ConvertsStringsIntoBytes)
{
    WideStringConverter converter;
    bool truncated = false;
    char buffer[32];
    // "abc" needs 6 bytes, and 5 hold two whole units, so 4 are written. No room is kept for a
    // terminator.
    EXPECT_EQ(4, converter.ConvertFromWString(Utf8("abc"), buffer, 5, ENC_UTF16_LE, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(5, converter.ConvertFromWString(Utf8("caf\xC3\xA9"), buffer, 32, ENC_UTF8, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0, std::memcmp(buffer, "caf\xC3\xA9", 5));
    EXPECT_EQ(1, converter.ConvertFromWString(Utf8("\xE2\x82\xAC"), buffer, 32, ENC_CP1252, truncated));
    EXPECT_EQ('\x80', buffer[0]);
    EXPECT_EQ(1, converter.ConvertFromWString(Utf8("\xC4\x85"), buffer, 32, static_cast<EncodingType>(8),
                                              truncated));
    EXPECT_EQ('\xB1', buffer[0]);
    EXPECT_EQ(0, converter.ConvertFromWString(orlek_wstring(), buffer, 32, ENC_UTF8, truncated));
    // Too small for the transcoder's bound: ICU fills what fits and reports the whole length.
    EXPECT_EQ(6, converter.ConvertFromWString(Utf8("abcdef"), buffer, 4, ENC_UTF8, truncated));
    EXPECT_TRUE(truncated);
}

TEST(WideStringConverterTest, GivesBoundsAndExactLengths)
{
    WideStringConverter converter;
    const orlek_wstring ten = Utf8("0123456789");
    // A bound comes from the worst case for each character: 3 bytes in UTF-8 and 4 in UTF-32. The
    // ten digits really need 10 bytes in UTF-8.
    EXPECT_EQ(30, converter.GetUpperBoundLengthAsEncoding(ten, ENC_UTF8));
    EXPECT_EQ(10, converter.GetUpperBoundLengthAsEncoding(ten, ENC_LATIN1));
    EXPECT_EQ(40, converter.GetUpperBoundLengthAsEncoding(ten, ENC_UTF32_LE));
    EXPECT_EQ(10, converter.GetUpperBoundLengthAsEncoding(ten, ENC_US_ASCII));
    EXPECT_EQ(0, converter.GetUpperBoundLengthAsEncoding(orlek_wstring(), ENC_UTF8));
    // The exact length looks at the text: the accented letter takes two bytes in UTF-8 and one in
    // Latin-1.
    EXPECT_EQ(5, converter.GetLengthAsEncoding(Utf8("caf\xC3\xA9"), ENC_UTF8));
    EXPECT_EQ(4, converter.GetLengthAsEncoding(Utf8("caf\xC3\xA9"), ENC_LATIN1));
}

TEST(WideStringConverterTest, WidensAndNarrowsAscii)
{
    WideStringConverter converter;
    unsigned char wide[12];
    // Two letters and the terminator at four bytes each need exactly 12.
    ASSERT_TRUE(converter.ConvertFromASCIIString("AB", 2, wide, 12, ENC_UTF32_BE, true));
    const unsigned char expected[] = {0, 0, 0, 0x41, 0, 0, 0, 0x42, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(wide, expected, 12));
    std::memset(wide, 0xEE, sizeof(wide));
    // One byte short: the call fails and leaves zeros in the 11 bytes it was given, with no
    // partial text.
    EXPECT_FALSE(converter.ConvertFromASCIIString("AB", 2, wide, 11, ENC_UTF32_BE, true));
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(0, wide[i]);
    }

    // The units are 0041 and 0142; the second lies outside ASCII.
    const unsigned char utf16be[] = {0x00, 0x41, 0x01, 0x42};
    char narrow[4] = {'x', 'x', 'x', 'x'};
    // The text is still written, with 0142 cut to its low byte 42, "B", and false reports the
    // loss.
    EXPECT_FALSE(converter.ConvertToASCIIString(utf16be, 4, ENC_UTF16_BE, narrow, 3));
    EXPECT_EQ(0, std::memcmp(narrow, "AB\0", 3));
    char untouched[2] = {'x', 'x'};
    // Two letters and the terminator need 3 bytes. False here means that nothing was written, so
    // the return value alone does not separate this from the case above.
    EXPECT_FALSE(converter.ConvertToASCIIString(utf16be, 4, ENC_UTF16_BE, untouched, 2));
    EXPECT_EQ('x', untouched[0]);
    const unsigned char pure[] = {0x00, 0x41};
    EXPECT_TRUE(converter.ConvertToASCIIString(pure, 2, ENC_UTF16_BE, narrow, 4));
}

TEST(WideStringConverterTest, PooledConvertersServeManyThreads)
{
    WideStringConverter converter;
    std::vector<std::thread> threads;
    // One slot for each thread, read after the joins, so plain ints are enough.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&converter, &failures, t]()
            {
                for (int i = 0; i < 200; ++i)
                {
                    orlek_wstring out;
                    // This encoding is converted through ICU, and 8 threads make 1600 such calls
                    // on the one converter. State shared between calls would show up as wrong
                    // text.
                    converter.ConvertToWString("\xB1\xB1", 2, static_cast<EncodingType>(8), out);
                    if (Utf8("\xC4\x85\xC4\x85") != out)
                    {
                        ++failures[t];
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int failure : failures)
    {
        EXPECT_EQ(0, failure);
    }
}
