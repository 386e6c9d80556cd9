/*
 * Checks that trailing blanks and tabs are cut from encoded bytes, with lengths given in bytes.
 * For some encodings the returned view points into the caller's own text. For others the factory
 * gives a CopyingRightTrimmer, whose view lies in different memory. Either way the source bytes
 * are only read.
 */
#include "PlatformScope.h"

#include "Support/RightTrimmer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Orlek::Support;

namespace
{
struct TrimCase
{
    EncodingType encoding;
    std::vector<std::uint8_t> text;
    std::uint32_t expected;
};
}  // namespace

TEST(RightTrimmerTest, TrimsWholeUnitsInPlace)
{
    // A line feed and a no-break space (0xA0) are not trimmed. An incomplete last unit is dropped
    // before trimming: the five UTF-16 bytes 61 00 20 00 41 become four, then the blank goes and 2
    // remain. A single byte of UTF-16 leaves 0.
    const TrimCase cases[] = {
        {ENC_UTF8, {0x61, 0x20, 0x09, 0x20}, 1},
        {ENC_UTF8, {0x20, 0x09}, 0},
        {ENC_LATIN1, {0x61, 0xA0}, 2},
        {ENC_UTF8, {0x61, 0x0A}, 2},
        {ENC_UTF16_LE, {0x61, 0x00, 0x20, 0x00}, 2},
        {ENC_UTF16_BE, {0x00, 0x61, 0x00, 0x20}, 2},
        {ENC_UTF16_LE, {0x61, 0x00, 0x20, 0x00, 0x41}, 2},
        {ENC_UTF16_LE, {0x61}, 0},
        {ENC_UTF16_LE, {0x61, 0x00, 0xA0, 0x00}, 4},
        {ENC_UTF32_BE, {0, 0, 0, 0x61, 0, 0, 0, 0x09}, 4},
        {ENC_UTF32_LE, {0x61, 0, 0, 0, 0x20, 0, 0, 0}, 4},
        {static_cast<EncodingType>(34), {0x61, 0x20}, 1},
    };
    for (const TrimCase& c : cases)
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(c.encoding);
        const RightTrimmer::TrimmedView view =
            trimmer->RightTrim(c.text.data(), static_cast<std::uint32_t>(c.text.size()));
        // The view must start at the caller's pointer, which shows that nothing was copied.
        EXPECT_EQ(c.text.data(), view.m_data);
        EXPECT_EQ(c.expected, view.m_length) << c.encoding << " " << c.text.size();
    }
    AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(ENC_UTF8);
    // A null pointer gives a null, empty view even though the length says 4.
    EXPECT_EQ(nullptr, trimmer->RightTrim(nullptr, 4).m_data);
    EXPECT_EQ(0u, trimmer->RightTrim(nullptr, 4).m_length);
}

TEST(RightTrimmerTest, OtherEncodingsTrimThroughACopy)
{
    // Declared first, so the platform outlives the trimmers below.
    PlatformScope platform;
    for (EncodingType encoding : {static_cast<EncodingType>(95), ENC_CESU8, static_cast<EncodingType>(41)})
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(encoding);
        EXPECT_NE(nullptr, dynamic_cast<CopyingRightTrimmer*>(trimmer.Get())) << encoding;
    }
    AutoPtr<RightTrimmer> trimmer = RightTrimmer::CreateRightTrimmer(static_cast<EncodingType>(95));
    // The byte 0xE9 is text in this encoding and stops the trimming, so 2 of the 5 bytes remain.
    const std::uint8_t text[] = {'a', 0xE9, ' ', '\t', ' '};
    const RightTrimmer::TrimmedView view = trimmer->RightTrim(text, sizeof(text));
    ASSERT_EQ(2u, view.m_length);
    EXPECT_NE(text, view.m_data);
    EXPECT_EQ(0, std::memcmp(text, view.m_data, 2));
    // Seven bytes after five through the same trimmer: room made for the first text must not limit
    // the second.
    const std::uint8_t longer[] = {'l', 'o', 'n', 'g', 'e', 'r', ' '};
    EXPECT_EQ(6u, trimmer->RightTrim(longer, sizeof(longer)).m_length);

    // EBCDIC: the blank is 0x40, and a trailing no-break space (0x41) stays.
    AutoPtr<RightTrimmer> ebcdic = RightTrimmer::CreateRightTrimmer(static_cast<EncodingType>(41));
    const std::uint8_t ebcdicText[] = {0xC1, 0x40, 0x40};
    EXPECT_EQ(1u, ebcdic->RightTrim(ebcdicText, sizeof(ebcdicText)).m_length);
    const std::uint8_t noBreak[] = {0xC1, 0x41};
    EXPECT_EQ(2u, ebcdic->RightTrim(noBreak, sizeof(noBreak)).m_length);
    EXPECT_EQ(0u, ebcdic->RightTrim(noBreak, 0).m_length);
}
