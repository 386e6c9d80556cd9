/*
 * Checks the binary collation's LIKE matcher against a short recursive reference on random input.
 * Each pattern is compiled twice, as UTF-8 and as UTF-16LE; the UTF-8 result is held against the
 * reference and the UTF-16 result against the UTF-8 one. The generator has a fixed seed, so a
 * failing round comes back on the next run with the same standard library.
 */
#include "DSI/Client/DSIBinaryCollation.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Orlek;
using namespace Orlek::DSI;

namespace
{

// Plain LIKE over texts without blanks or tabs, where trimming has nothing to do.
bool ReferenceLike(const std::string& in_pattern, std::size_t in_p, const std::string& in_text,
                   std::size_t in_t)
{
    // With the pattern used up, the text must be used up too; an empty pattern fits just the empty
    // text.
    if (in_p == in_pattern.size())
    {
        return in_t == in_text.size();
    }
    const char unit = in_pattern[in_p];
    if ('%' == unit)
    {
        // The loop includes size() itself, so that the wildcard can take the whole rest. For "%"
        // and "ab" the starts 0 and 1 fail and start 2 succeeds.
        for (std::size_t start = in_t; start <= in_text.size(); ++start)
        {
            if (ReferenceLike(in_pattern, in_p + 1, in_text, start))
            {
                return true;
            }
        }
        return false;
    }
    // Must stay behind the wildcard branch, or "a%" would fail on "a". It also guards the index in
    // the return below.
    if (in_t == in_text.size())
    {
        return false;
    }
    return ('_' == unit || unit == in_text[in_t]) && ReferenceLike(in_pattern, in_p + 1, in_text, in_t + 1);
}

// Lengths run from 0 to in_maxLength inclusive, so empty strings occur. The alphabet must not be
// empty, because alphabetSize - 1 would wrap around.
std::string RandomText(std::mt19937& io_random, const char* in_alphabet, std::size_t in_maxLength)
{
    const std::size_t alphabetSize = std::char_traits<char>::length(in_alphabet);
    std::uniform_int_distribution<std::size_t> length(0, in_maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabetSize - 1);
    std::string text(length(io_random), ' ');
    for (char& unit : text)
    {
        unit = in_alphabet[pick(io_random)];
    }
    return text;
}

TEST(BinaryLikeReference, AgreesWithPlainLikeOnRandomPatterns)
{
    Support::SharedPtr<ICollation> collation(new DSIBinaryCollation());
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round)
    {
        // The short limits of 7 and 9 keep the reference affordable, since each wildcard
        // multiplies its work.
        const std::string pattern = RandomText(random, "abc%_", 7);
        Support::AutoPtr<ILikeMatcher> matcher(collation->CreateLikeMatcher(
            pattern.data(), static_cast<std::uint32_t>(pattern.size()), nullptr, 0, Support::ENC_UTF8));
        const std::string widePattern =
            Support::orlek_wstring(pattern).GetAsEncodedBytes(Support::ENC_UTF16_LE);
        Support::AutoPtr<ILikeMatcher> wideMatcher(
            collation->CreateLikeMatcher(widePattern.data(), static_cast<std::uint32_t>(widePattern.size()),
                                         nullptr, 0, Support::ENC_UTF16_LE));
        for (int text = 0; text < 8; ++text)
        {
            const std::string value = RandomText(random, "abc", 9);
            ASSERT_EQ(ReferenceLike(pattern, 0, value, 0),
                      matcher->Match(value.data(), static_cast<std::uint32_t>(value.size())))
                << "pattern [" << pattern << "] text [" << value << "]";
            const std::string wideValue =
                Support::orlek_wstring(value).GetAsEncodedBytes(Support::ENC_UTF16_LE);
            ASSERT_EQ(matcher->Match(value.data(), static_cast<std::uint32_t>(value.size())),
                      wideMatcher->Match(wideValue.data(), static_cast<std::uint32_t>(wideValue.size())))
                << "UTF-16 pattern [" << pattern << "] text [" << value << "]";
        }
    }
}

}  // namespace
