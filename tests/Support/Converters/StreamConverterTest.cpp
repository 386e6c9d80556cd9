/*
 * Checks converters that take a value in chunks and hand it out in parts of limited size. The
 * caller sets a source and a target and calls Convert, which returns the bytes written, or -1 when
 * the source ran out while the target still had room. Retrieve plays the caller's side of this
 * loop for most tests that need several parts. Several tests run with siconv switched on and off,
 * because both ways must yield the same bytes.
 */
#include "Support/ErrorException.h"
#include "Support/IWStreamConverter.h"
#include "Support/SiconvStreamConverter.h"
#include "Support/WideStreamBlitter.h"
#include "Support/WideStreamConverter.h"
#include "Support/WideStreamConverterFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Cast from its number. The tests expect 0xB1 for U+0105 in this encoding.
const EncodingType ENC_ISO_8859_2 = static_cast<EncodingType>(8);

typedef std::vector<unsigned char> Bytes;

// Takes ownership of the converter the factory returns. The last argument asks for a terminator
// after each part.
std::unique_ptr<IWStreamConverter> Make(WideStreamConverterFactory& in_factory, EncodingType in_source,
                                        EncodingType in_target, bool in_nul)
{
    return std::unique_ptr<IWStreamConverter>(
        in_factory.MakeNewWStreamConverter(in_source, in_target, in_nul));
}

// Runs the data-retrieval protocol: the value arrives in the given chunks
// and leaves in parts of in_partSize bytes; returns each part's bytes.
std::vector<Bytes> Retrieve(IWStreamConverter& io_converter, const std::vector<std::string>& in_chunks,
                            std::int64_t in_partSize)
{
    std::vector<Bytes> parts;
    std::size_t next = 0;
    // Bounds the number of parts, so a converter that never reports its end gives a wrong result
    // instead of an endless loop of parts.
    for (int guard = 0; guard < 100000; ++guard)
    {
        Bytes part(static_cast<std::size_t>(in_partSize), 0xEE);
        io_converter.SetTarget(part.data(), in_partSize);
        std::int64_t written = -1;
        for (;;)
        {
            // Nothing is pending, so the next chunk is supplied before Convert is called again.
            // The converter gets a pointer into the chunk, which stays alive for the whole call.
            if (!io_converter.HasTargetDataLeft())
            {
                if (next < in_chunks.size())
                {
                    io_converter.SetSource(in_chunks[next].data(),
                                           static_cast<std::int64_t>(in_chunks[next].size()));
                    ++next;
                    continue;
                }
                // True says that no more source will come, so the converter must finish the part
                // and return its size instead of asking for more with -1.
                written = io_converter.Convert(true);
                break;
            }
            // On -1 the target stays in place and the loop goes on to the next chunk. The size
            // returned later also covers bytes written before the -1.
            written = io_converter.Convert(false);
            if (-1 != written)
            {
                break;
            }
        }
        // Cut to the returned count, which leaves out any terminator, so joining the parts gives
        // the plain text.
        part.resize(static_cast<std::size_t>(written));
        parts.push_back(part);
        if (!io_converter.HasTargetDataLeft() && next >= in_chunks.size())
        {
            break;
        }
    }
    return parts;
}

Bytes Join(const std::vector<Bytes>& in_parts)
{
    Bytes all;
    for (const Bytes& part : in_parts)
    {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::string KeyOf(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
}
}  // namespace

TEST(StreamConverterTest, FactoryChoosesTheConverterKind)
{
    WideStreamConverterFactory factory(true);
    // Equal encodings need no conversion, and US-ASCII bytes mean the same in CP1252, so both
    // pairs are simply copied.
    EXPECT_NE(nullptr, dynamic_cast<WideStreamBlitter*>(Make(factory, ENC_UTF8, ENC_UTF8, false).get()));
    EXPECT_NE(nullptr,
              dynamic_cast<WideStreamBlitter*>(Make(factory, ENC_US_ASCII, ENC_CP1252, false).get()));
    EXPECT_NE(nullptr,
              dynamic_cast<SiconvStreamConverter*>(Make(factory, ENC_UTF8, ENC_UTF16_LE, false).get()));
    // This pair goes to WideStreamConverter even with siconv enabled, so the switch permits siconv
    // without forcing it.
    EXPECT_NE(nullptr,
              dynamic_cast<WideStreamConverter*>(Make(factory, ENC_UTF8, ENC_ISO_8859_2, false).get()));
    factory.SetUseSiconv(false);
    EXPECT_NE(nullptr,
              dynamic_cast<WideStreamConverter*>(Make(factory, ENC_UTF8, ENC_UTF16_LE, false).get()));
    // A converter answers for its own pair of encodings; the other byte order of the same target
    // is refused.
    EXPECT_TRUE(Make(factory, ENC_UTF8, ENC_UTF16_LE, false)->CanConvert(ENC_UTF8, ENC_UTF16_LE));
    EXPECT_FALSE(Make(factory, ENC_UTF8, ENC_UTF16_LE, false)->CanConvert(ENC_UTF8, ENC_UTF16_BE));
}

TEST(StreamConverterTest, EuroSplitAcrossChunksArrivesOnce)
{
    // The euro sign is E2 82 AC in UTF-8. It is cut after two bytes and then after every byte, so
    // the converter has to carry one or two bytes over from chunk to chunk.
    const std::vector<std::vector<std::string>> chunkings = {{"\xE2\x82", "\xAC"}, {"\xE2", "\x82", "\xAC"}};
    for (bool siconv : {true, false})
    {
        WideStreamConverterFactory factory(siconv);
        for (const auto& chunks : chunkings)
        {
            auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
            EXPECT_EQ((Bytes{0xAC, 0x20}), Join(Retrieve(*converter, chunks, 16))) << siconv;
        }
    }
}

TEST(StreamConverterTest, SplitsACharacterBetweenTargetsWithoutTerminator)
{
    for (bool siconv : {true, false})
    {
        WideStreamConverterFactory factory(siconv);
        auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
        // Three bytes hold "a" (61 00) and the first byte of U+20AC (AC 20). Without a terminator
        // even a single unit may be cut, and its other byte opens the next part.
        const std::vector<Bytes> parts = Retrieve(*converter, {"a\xE2\x82\xAC"}, 3);
        ASSERT_EQ(2u, parts.size()) << siconv;
        EXPECT_EQ((Bytes{0x61, 0x00, 0xAC}), parts[0]);
        EXPECT_EQ((Bytes{0x20}), parts[1]);
    }
}

TEST(StreamConverterTest, KeepsWholeCharactersBeforeATerminator)
{
    for (bool siconv : {true, false})
    {
        WideStreamConverterFactory factory(siconv);
        auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, true);
        // The terminator takes 2 of the 4 bytes, so each part carries one whole UTF-16 unit.
        const std::vector<Bytes> parts = Retrieve(*converter, {"a\xE2\x82\xAC"}, 4);
        ASSERT_EQ(2u, parts.size()) << siconv;
        EXPECT_EQ((Bytes{0x61, 0x00}), parts[0]);
        EXPECT_EQ((Bytes{0xAC, 0x20}), parts[1]);
    }
}

// A part of UTF-16 text fills its target less the terminator, the first unit
// of a surrogate pair in one part and the second in the next, so that the
// parts assemble exactly as an application counts them.
TEST(StreamConverterTest, SplitsASurrogatePairBeforeATerminatorInUtf16)
{
    const std::string pair = "\xF0\x9F\x98\x80";
    const Bytes pairUnits = {0x3D, 0xD8, 0x00, 0xDE};
    for (bool siconv : {true, false})
    {
        WideStreamConverterFactory factory(siconv);
        // Zero to three letters in front shift the pairs, so that the cuts fall both between pairs
        // and inside them.
        for (int lead = 0; lead < 4; ++lead)
        {
            const std::string value = std::string(static_cast<std::size_t>(lead), 'a') + pair + pair + "b" + pair;
            Bytes expected;
            for (int i = 0; i < lead; ++i)
            {
                expected.insert(expected.end(), {'a', 0});
            }
            expected.insert(expected.end(), pairUnits.begin(), pairUnits.end());
            expected.insert(expected.end(), pairUnits.begin(), pairUnits.end());
            expected.insert(expected.end(), {'b', 0});
            expected.insert(expected.end(), pairUnits.begin(), pairUnits.end());
            // From 4 bytes, one unit and the terminator, up to 16 bytes, seven units and the
            // terminator. With no letter in front and size 4, the first part is 3D D8 and the
            // second 00 DE.
            for (std::int64_t size = 4; size <= 16; size += 2)
            {
                SCOPED_TRACE("siconv " + std::to_string(siconv) + ", " + std::to_string(lead) + " before, parts of " +
                             std::to_string(size));
                auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, true);
                const std::vector<Bytes> parts = Retrieve(*converter, {value}, size);
                std::size_t shortParts = 0;
                // The last part may be short and is left out. Writing i + 1 on the left avoids
                // wrapping below zero if there were no parts.
                for (std::size_t i = 0; i + 1 < parts.size(); ++i)
                {
                    shortParts += (static_cast<std::size_t>(size - 2) == parts[i].size()) ? 0 : 1;
                }
                EXPECT_EQ(0u, shortParts) << "parts that do not fill their target, of " << parts.size();
                EXPECT_EQ(expected, Join(parts));
            }
        }
    }
}

TEST(StreamConverterTest, TerminatorIsWrittenAfterEachPart)
{
    WideStreamConverterFactory factory(false);
    auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, true);
    converter->SetSource("abc", 3);
    unsigned char target[6];
    std::memset(target, 0xEE, sizeof(target));
    converter->SetTarget(target, 6);
    // Four bytes of text and a two-byte terminator fill the target. The result leaves out the
    // terminator, and "c" stays pending.
    EXPECT_EQ(4, converter->Convert(false));
    const unsigned char expected[] = {'a', 0, 'b', 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(target, expected, sizeof(expected)));
}

TEST(StreamConverterTest, TargetOfOneByteTakesNothingWithTerminator)
{
    for (bool siconv : {true, false})
    {
        // Covers a source in the target's own encoding as well as a real conversion.
        for (EncodingType source : {ENC_UTF16_LE, ENC_UTF8})
        {
            WideStreamConverterFactory factory(siconv);
            auto converter = Make(factory, source, ENC_UTF16_LE, true);
            converter->SetSource("ab", 2);
            unsigned char target[1] = {0xEE};
            converter->SetTarget(target, 1);
            // One byte cannot hold the two-byte terminator. The result is 0 rather than -1,
            // because the target is what is lacking and not the source; the pending data stays and
            // the byte is untouched.
            EXPECT_EQ(0, converter->Convert(false));
            EXPECT_TRUE(converter->HasTargetDataLeft());
            EXPECT_EQ(0xEE, target[0]);
        }
    }
}

TEST(StreamConverterTest, BlitterCopiesBytesInParts)
{
    WideStreamConverterFactory factory(true);
    auto converter = Make(factory, ENC_UTF8, ENC_UTF8, false);
    const std::vector<Bytes> parts = Retrieve(*converter, {"hello ", "world"}, 4);
    std::string all;
    for (const Bytes& part : parts)
    {
        // Just the upper limit is checked, since a part may also be shorter where a chunk ends.
        EXPECT_LE(part.size(), 4u);
        all.append(part.begin(), part.end());
    }
    EXPECT_EQ("hello world", all);

    auto withNul = Make(factory, ENC_UTF8, ENC_UTF8, true);
    withNul->SetSource("abc", 3);
    char target[3];
    withNul->SetTarget(target, 3);
    // The terminator is one byte here, leaving two for text. Comparing 3 bytes includes the
    // literal's closing zero.
    EXPECT_EQ(2, withNul->Convert(false));
    EXPECT_EQ(0, std::memcmp(target, "ab", 3));
}

TEST(StreamConverterTest, ChunkThatFitsAsksForTheNext)
{
    WideStreamConverterFactory factory(true);
    auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
    converter->SetSource("ab", 2);
    unsigned char target[16];
    converter->SetTarget(target, 16);
    // The four bytes fit in 16 with room to spare, so the converter asks for more source.
    // Convert(true) then reports those 4 bytes without any new source.
    EXPECT_EQ(-1, converter->Convert(false));
    EXPECT_EQ(4, converter->Convert(true));
}

TEST(StreamConverterTest, InvalidInputNamesEncodingAndBytes)
{
    WideStreamConverterFactory factory(true);
    auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
    // C0 cannot begin a valid UTF-8 character. The error must name the encoding and the offending
    // bytes C0 80 in hex, without the good letters around them.
    converter->SetSource("a\xC0\x80z", 4);
    unsigned char target[16];
    converter->SetTarget(target, 16);
    try
    {
        converter->Convert(false);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICUBadInputErr", KeyOf(e));
        // Asserted, because the lines below index both parameters.
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("UTF-8", e.GetMessageParams()[0].GetAsAnsiString(ENC_UTF8));
        EXPECT_EQ("C080", e.GetMessageParams()[1].GetAsAnsiString(ENC_UTF8));
    }

    auto lastByte = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
    // FF can never start a character, so it must raise an error at once although it ends the
    // chunk, and not be held back like an unfinished character.
    lastByte->SetSource("a\xFF", 2);
    lastByte->SetTarget(target, 16);
    try
    {
        lastByte->Convert(false);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("FF", e.GetMessageParams()[1].GetAsAnsiString(ENC_UTF8));
    }
}

TEST(StreamConverterTest, IncompleteCharacterAtTheEndIsDropped)
{
    for (bool siconv : {true, false})
    {
        WideStreamConverterFactory factory(siconv);
        auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
        // E2 82 lacks its third byte. While more source may follow it is held; once the source is
        // declared finished it is dropped without an error.
        EXPECT_EQ((Bytes{'a', 0}), Join(Retrieve(*converter, {"a\xE2\x82"}, 16))) << siconv;
    }
}

TEST(StreamConverterTest, LongValueThroughIcuInSmallParts)
{
    std::string value;
    for (int i = 0; i < 20000; ++i)
    {
        // Every third character takes two bytes in UTF-8 and one in the target, so 20000
        // characters are 26667 bytes in and 20000 bytes out.
        value += (0 == i % 3) ? "\xC4\x85" : "x";
    }
    std::vector<std::string> chunks;
    // The text repeats every 4 bytes and 1001 is 4 * 250 + 1, so the first chunk ends between the
    // two bytes of a character. The same happens at every fourth cut after it.
    for (std::size_t at = 0; at < value.size(); at += 1001)
    {
        chunks.push_back(value.substr(at, 1001));
    }
    WideStreamConverterFactory factory(true);
    auto converter = Make(factory, ENC_UTF8, ENC_ISO_8859_2, true);
    const std::vector<Bytes> parts = Retrieve(*converter, chunks, 7);
    std::string all;
    for (const Bytes& part : parts)
    {
        // Parts are 7 bytes, one of them for the terminator.
        EXPECT_LE(part.size(), 6u);
        all.append(part.begin(), part.end());
    }
    ASSERT_EQ(20000u, all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        ASSERT_EQ((0 == i % 3) ? '\xB1' : 'x', all[i]) << i;
    }
}

TEST(StreamConverterTest, ReInitializeStartsTheNextValueClean)
{
    WideStreamConverterFactory factory(true);
    auto converter = Make(factory, ENC_UTF8, ENC_UTF16_LE, false);
    // The literal is in two pieces because the letters b to f would otherwise be read as further
    // hex digits of the escape.
    Retrieve(*converter,
             {"a\xE2\x82\xAC"
              "bcdef"},
             3);
    // The first value ran to its end, with its source declared finished. ReInitialize has to clear
    // that state so the same converter can take a new value.
    converter->ReInitialize();
    EXPECT_EQ((Bytes{'z', 0}), Join(Retrieve(*converter, {"z"}, 16)));
}
