/*
 * Checks the text transcoders, the decimal parser atod and the error-name lookup against exact
 * bytes, values and counts. Transcode finds a function by its pair of encoding numbers, runs it
 * over borrowed buffers and returns the result code, the bytes consumed and the bytes written. The
 * codes are 0 for success, -1 for invalid input, -2 for input that ends inside a character and -3
 * for a full target. On a failure the source position stays before the character that could not be
 * converted, so a caller can tell how much was done. The atod tests compare reading with a length
 * against reading up to the NUL.
 */
#include "Support/Transcoders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// m_consumed counts source bytes, and m_output holds just the bytes written, not the whole target.
struct Outcome
{
    std::int32_t m_result;
    size_t m_consumed;
    Bytes m_output;
};

// Runs one transcoder call over in_source into a target of in_room bytes.
Outcome Transcode(std::uint32_t in_from, std::uint32_t in_to, const Bytes& in_source, size_t in_room = 256)
{
    siconv_proc_t proc = siconv_proc(in_from, in_to);
    EXPECT_NE(nullptr, proc);
    Bytes source(in_source);
    Bytes target(in_room);
    BUF src;
    buf_init_borrowed(&src, source.data(), source.size());
    // The source is already full, so its end is set by hand. The target's end is left alone,
    // because the transcoder advances it as it writes.
    src.end = source.size();
    BUF dst;
    buf_init_borrowed(&dst, target.data(), target.size());
    Outcome outcome;
    outcome.m_result = proc(&src, &dst);
    outcome.m_consumed = src.start;
    outcome.m_output.assign(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(dst.end));
    return outcome;
}

// These are the numbers siconv_proc and siconv_size take. UTF16 and UTF32 without a suffix are
// little-endian.
const std::uint32_t UTF8 = 0, UTF16 = 1, UTF16BE = 2, UTF32 = 3, UTF32BE = 4, LATIN1 = 5, CP1252 = 6;
}  // namespace

TEST(TranscodersTest, Utf8ToUtf16)
{
    // The last four bytes are U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits 0x3D give
    // D83D and lower ten bits 0x200 give DE00. The source lengths 1 + 2 + 4 make the 7 bytes
    // consumed.
    const Outcome o = Transcode(UTF8, UTF16, {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
    EXPECT_EQ(0, o.m_result);
    EXPECT_EQ(7u, o.m_consumed);
    EXPECT_EQ(Bytes({0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), o.m_output);

    const Outcome be = Transcode(UTF8, UTF16BE, {0x41, 0xF0, 0x9F, 0x98, 0x80});
    EXPECT_EQ(Bytes({0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}), be.m_output);
}

TEST(TranscodersTest, MalformedUtf8)
{
    struct Case
    {
        Bytes m_source;
        std::uint32_t m_target;
        std::int32_t m_result;
        size_t m_consumed;
    };
    // The last number counts the good bytes before the bad sequence: 1 where a valid 0x41 comes
    // first, otherwise 0. UTF8 + 5 is 5, the number of LATIN1.
    const std::vector<Case> cases = {
        {{0x41, 0xC0, 0x80}, UTF16, -1, 1},        // overlong two-byte form
        {{0xE0, 0x80, 0x80}, UTF16, -1, 0},        // overlong three-byte form
        {{0xED, 0xA0, 0x80}, UTF16, -1, 0},        // encoded surrogate
        {{0xF0, 0x80, 0x80, 0x80}, UTF16, -1, 0},  // overlong four-byte form
        {{0xFF}, UTF32, -1, 0},
        {{0x41, 0xE2, 0x82}, UTF16, -2, 1},        // ends inside a sequence
        {{0xF4, 0x90, 0x80, 0x80}, UTF16, -1, 0},  // beyond U+10FFFF has no UTF-16 form
        {{0xC3, 0x41}, UTF8 + 5, -1, 0},           // bad continuation byte
    };
    for (const Case& c : cases)
    {
        const Outcome o = Transcode(UTF8, c.m_target, c.m_source);
        EXPECT_EQ(c.m_result, o.m_result) << c.m_source.size();
        EXPECT_EQ(c.m_consumed, o.m_consumed) << c.m_source.size();
    }
    // The same bytes decode to 0x110000, which UTF-32 can hold, so here the call succeeds.
    const Outcome wide = Transcode(UTF8, UTF32, {0xF4, 0x90, 0x80, 0x80});
    EXPECT_EQ(0, wide.m_result);
    EXPECT_EQ(Bytes({0x00, 0x00, 0x11, 0x00}), wide.m_output);
}

TEST(TranscodersTest, Utf16AndUtf32Sources)
{
    // A low surrogate with no high one before it is invalid at once.
    EXPECT_EQ(-1, Transcode(UTF16, UTF8, {0x00, 0xDC}).m_result);
    // A high surrogate at the very end is only incomplete, since its partner could still follow.
    EXPECT_EQ(-2, Transcode(UTF16, UTF8, {0x41, 0x00, 0x00, 0xD8}).m_result);
    const Outcome lone = Transcode(UTF16, UTF8, {0x41, 0x00, 0x42});
    EXPECT_EQ(-2, lone.m_result);
    EXPECT_EQ(2u, lone.m_consumed);
    // Here the unit after the high surrogate is an ordinary letter, so more input could not mend
    // it.
    EXPECT_EQ(-1, Transcode(UTF16, UTF8, {0x00, 0xD8, 0x41, 0x00}).m_result);

    // The whole unit is converted and written; the odd byte stays unread for the caller.
    const Outcome odd = Transcode(UTF16BE, UTF8, {0x00, 0x41, 0x00});
    EXPECT_EQ(-2, odd.m_result);
    EXPECT_EQ(2u, odd.m_consumed);
    EXPECT_EQ(Bytes({0x41}), odd.m_output);

    EXPECT_EQ(Bytes({0xF4, 0x90, 0x80, 0x80}), Transcode(UTF32, UTF8, {0x00, 0x00, 0x11, 0x00}).m_output);
    // 0x200000 needs 22 bits, one more than a four-byte UTF-8 sequence carries, while 0x110000
    // above still fits.
    EXPECT_EQ(-1, Transcode(UTF32, UTF8, {0x00, 0x00, 0x20, 0x00}).m_result);
    // A surrogate value in UTF-32 is replaced by U+FFFD, unlike a lone surrogate in UTF-16, which
    // is an error.
    EXPECT_EQ(Bytes({0xEF, 0xBF, 0xBD}), Transcode(UTF32, UTF8, {0x00, 0xD8, 0x00, 0x00}).m_output);
    EXPECT_EQ(Bytes({0xE2, 0x82, 0xAC}), Transcode(UTF32BE, UTF8, {0x00, 0x00, 0x20, 0xAC}).m_output);
    EXPECT_EQ(-2, Transcode(UTF32, UTF8, {0x41, 0x00}).m_result);
}

TEST(TranscodersTest, SingleByteSets)
{
    EXPECT_EQ(Bytes({0x80}), Transcode(UTF8, CP1252, {0xE2, 0x82, 0xAC}).m_output);
    // Latin-1 has no euro sign, so the substitute 0x1A is written and the call goes on.
    EXPECT_EQ(Bytes({0x1A}), Transcode(UTF8, LATIN1, {0xE2, 0x82, 0xAC}).m_output);
    // Latin-1 0x80 is a control character without a place in Windows-1252, where 0x80 is the euro
    // sign. 0x81 is unassigned there and passes through unchanged.
    EXPECT_EQ(Bytes({0x1A, 0x81, 0xE9}), Transcode(LATIN1, CP1252, {0x80, 0x81, 0xE9}).m_output);
    EXPECT_EQ(Bytes({0xE2, 0x82, 0xAC}), Transcode(CP1252, UTF8, {0x80}).m_output);
    EXPECT_EQ(Bytes({0x1A, 0x81}), Transcode(CP1252, LATIN1, {0x80, 0x81}).m_output);
    EXPECT_EQ(Bytes({0x99, 0x83, 0x1A}),
              Transcode(UTF16, CP1252, {0x22, 0x21, 0x92, 0x01, 0x00, 0x01}).m_output);
    EXPECT_EQ(Bytes({0x00, 0x00, 0x00, 0xE9}), Transcode(LATIN1, UTF32BE, {0xE9}).m_output);
    // Every Windows-1252 byte survives a round trip through UTF-8.
    for (int byte = 0; byte < 256; ++byte)
    {
        const Outcome there = Transcode(CP1252, UTF8, {static_cast<unsigned char>(byte)});
        const Outcome back = Transcode(UTF8, CP1252, there.m_output);
        ASSERT_EQ(Bytes({static_cast<unsigned char>(byte)}), back.m_output) << byte;
    }
}

TEST(TranscodersTest, TargetWithoutRoom)
{
    // U+00E9 needs a two-byte unit, so with one byte of room nothing is read or written.
    const Outcome full = Transcode(UTF8, UTF16, {0xC3, 0xA9}, 1);
    EXPECT_EQ(-3, full.m_result);
    EXPECT_EQ(0u, full.m_consumed);
    EXPECT_TRUE(full.m_output.empty());

    // After the letter two bytes are free, but the surrogate pair needs four. Half a pair is not
    // written, so the source stops after byte 1.
    const Outcome partial = Transcode(UTF8, UTF16, {0x41, 0xF0, 0x9F, 0x98, 0x80}, 4);
    EXPECT_EQ(-3, partial.m_result);
    EXPECT_EQ(1u, partial.m_consumed);
    EXPECT_EQ(Bytes({0x41, 0x00}), partial.m_output);
}

TEST(TranscodersTest, LongBigEndianSource)
{
    // Longer than the scratch area: the swap goes through a heap block.
    Bytes source;
    for (int i = 0; i < 70000; ++i)
    {
        source.push_back(0x00);
        source.push_back(0x61);
    }
    // The room is exactly one byte for each of the 70000 letters; filling the target to its last
    // byte still counts as success.
    const Outcome o = Transcode(UTF16BE, UTF8, source, 70000);
    EXPECT_EQ(0, o.m_result);
    EXPECT_EQ(source.size(), o.m_consumed);
    EXPECT_EQ(Bytes(70000, 0x61), o.m_output);
}

TEST(TranscodersTest, Tables)
{
    // The size is an upper bound in bytes: ten ASCII bytes become 20 in UTF-16.
    EXPECT_EQ(20, siconv_size(0, 1, 10));
    // Ten bytes are five units of at most three UTF-8 bytes each, so 15.
    EXPECT_EQ(15, siconv_size(1, 0, 10));
    // Three bytes hold only one whole unit, hence one Latin-1 byte.
    EXPECT_EQ(1, siconv_size(1, 5, 3));
    EXPECT_EQ(-1, siconv_size(7, 0, 1));
    // No function exists for a change of byte order alone, for an encoding to itself or for a
    // number out of range.
    EXPECT_EQ(nullptr, siconv_proc(1, 2));
    EXPECT_EQ(nullptr, siconv_proc(0, 0));
    EXPECT_EQ(nullptr, siconv_proc(0, 7));
    EXPECT_EQ(&utf8_utf16, siconv_proc(0, 1));
    EXPECT_EQ(&cp1252_latin1, siconv_proc(6, 5));
    // The size bound holds for the worst Windows-1252 byte.
    EXPECT_LE(3, siconv_size(6, 0, 1));
}

TEST(TranscodersTest, ByteSwapCopies)
{
    // Five bytes hold two whole units, and the fifth byte is left out. The swap copies without
    // consuming, so src.start stays 0 while dst.end moves to 4.
    Bytes source = {0x01, 0x02, 0x03, 0x04, 0x05};
    Bytes target(4);
    BUF src;
    buf_init_borrowed(&src, source.data(), source.size());
    src.end = source.size();
    BUF dst;
    buf_init_borrowed(&dst, target.data(), target.size());
    EXPECT_EQ(0, utf16_bswapto(&src, &dst));
    EXPECT_EQ(0u, src.start);
    EXPECT_EQ(4u, dst.end);
    EXPECT_EQ(Bytes({0x02, 0x01, 0x04, 0x03}), target);
}

TEST(AtodTest, ParsesLikeTheFastPath)
{
    struct Case
    {
        const char* m_text;
        double m_value;
        std::int32_t m_count;
    };
    // The count covers leading blanks, sign and exponent: two blanks and seven characters make 9.
    // It is -1 when no complete number was read, even if the digits before a broken exponent still
    // give a value, as with "1e".
    const std::vector<Case> cases = {
        {"  -12.5e1", -125.0, 9},  {"1e", 1.0, -1},
        {"0x10", 0.0, 1},          {"+7.", 7.0, 3},
        {"1e-400", 0.0, 6},        {"abc", 0.0, -1},
        {"0.000125", 0.000125, 8}, {"12345678901234567890123", 1.2345678901234568e22, 23},
    };
    for (const Case& c : cases)
    {
        // Goes in as the length of the text and comes back as the count, so it must be set again
        // before each call.
        std::int32_t length = static_cast<std::int32_t>(std::string(c.m_text).size());
        EXPECT_DOUBLE_EQ(c.m_value, atod(c.m_text, &length)) << c.m_text;
        EXPECT_EQ(c.m_count, length) << c.m_text;
    }
    std::int32_t length = 5;
    EXPECT_EQ(std::numeric_limits<double>::infinity(), atod("1e400", &length));
    EXPECT_EQ(std::numeric_limits<double>::max(), atod("1.7976931348623157e308", nullptr));
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(atod("-0", nullptr)));
    // A length of 0 reads nothing and reports 0, not the -1 of text that is no number.
    length = 0;
    EXPECT_EQ(0.0, atod("5", &length));
    EXPECT_EQ(0, length);
    length = 2;
    EXPECT_EQ(12.0, atod("123", &length));
    EXPECT_EQ(2, length);
}

TEST(TranscodersTest, AtodWithALengthReadsWhatACopyOfThatLengthHolds)
{
    struct Case
    {
        std::string m_text;
        std::int32_t m_length;
        std::int32_t m_count;
    };
    const std::string digits(1500, '7');
    // The literals are split after \0 because "\05" would be a single octal escape. An embedded
    // NUL ends the number, and at most 1279 characters are read, so in the last case the fraction
    // and exponent are never reached.
    const std::vector<Case> cases = {
        {"12.5xyz", 7, 4},
        {"12.5", 3, 3},
        {std::string("1\0" "5", 3), 3, 1},
        {std::string("2.\0" "5", 4), 4, 2},
        {"  -3e2", 6, 6},
        {"4e+", 3, -1},
        {digits, 1500, 1279},
        {"0." + digits, 1500, 1279},
        {digits + ".5e-3", 1505, 1279},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_text.substr(0, 20));
        // The reference is the text cut to the given length or to 1279 characters, whichever is
        // less, then read up to its NUL.
        const std::string copy = c.m_text.substr(0, std::min<std::size_t>(c.m_length, 1279));
        std::int32_t length = c.m_length;
        const double value = atod(c.m_text.data(), &length);
        EXPECT_EQ(atod(copy.c_str(), nullptr), value);
        EXPECT_EQ(c.m_count, length);
    }
}

TEST(TranscodersTest, AtodReadsAPlainDecimalToTheBitsOfItsGeneralReading)
{
    // Without a length atod always takes its general reading, which multiplies the digits by the
    // nearest double to the power of ten (so "0.3" is 3 * 0.1, not the double nearest to 0.3); a
    // text read with its length, plain or not, gives the same bits and the same count.
    const std::vector<std::string> texts = {
        "0.3", "-0.0", "0", "-0", "12.25", "4999.75", "-3750.75", "0.1", "1.005", "00012.50",
        "123456789012345678", "999999999999999999", "12345678.9012345678", "9007199254740993",
        "1234567890123456789", "0.000000000000000001", "0.0000000000000000001", "123456.7890123456",
        "12.", ".5", "-.5", "-", "1.2.3", "+1.5", " 1.5", "1.5 ", "1e5", "-12345678901234567.5"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        const std::string copy = text;
        const double expected = atod(copy.c_str(), nullptr);
        std::int32_t length = static_cast<std::int32_t>(text.size());
        const double value = atod(text.data(), &length);
        // Comparing bytes also tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(0, std::memcmp(&expected, &value, sizeof value));
        // The count of the general reading, through a length longer than the text's NUL-ended copy.
        std::int32_t general = static_cast<std::int32_t>(copy.size()) + 1;
        atod(copy.c_str(), &general);
        EXPECT_EQ(general, length);
    }
    // The product is 0.30000000000000004, so a reading rounded to the double nearest 0.3 would
    // fail here.
    EXPECT_EQ(3 * 0.1, atod("0.3", nullptr));
}

TEST(ErrNameTest, Names)
{
    // 2, -2 and 10002 all name the same error, while 0 gives an empty string and a number without
    // a name gives "Eunknown".
    EXPECT_STREQ("ENOENT", errname(2));
    EXPECT_STREQ("ENOENT", errname(-2));
    EXPECT_STREQ("ENOENT", errname(10002));
    EXPECT_STREQ("", errname(0));
    EXPECT_STREQ("EPERM", errname(1));
    // The macro is used because this error's number differs between platforms.
    EXPECT_STREQ("ECONNREFUSED", errname(ECONNREFUSED));
    EXPECT_STREQ("Eunknown", errname(134));
    EXPECT_STREQ("Eunknown", errname(5000));
}
