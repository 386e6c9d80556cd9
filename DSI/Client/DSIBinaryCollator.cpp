/*
 * Orders two texts by trimming both and comparing the bytes that remain, with the length deciding
 * only when one is a prefix of the other. The order is that of unsigned bytes, not of characters:
 * in little-endian UTF-16, U+0100 (00 01) sorts before U+0041 (41 00).
 */
#include "DSI/Client/DSIBinaryCollator.h"

#include "Support/OrlekAbort.h"

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace DSI
{

DSIBinaryCollator::DSIBinaryCollator(Support::EncodingType in_encoding)
    : m_encoding(in_encoding),
      m_trimmer1(Support::RightTrimmer::CreateRightTrimmer(in_encoding)),
      m_trimmer2(Support::RightTrimmer::CreateRightTrimmer(in_encoding))
{
}

int DSIBinaryCollator::Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                               std::uint32_t in_length2) const
{
    // Null is not accepted even with a length of 0, so callers have to handle null values first.
    ORLEK_ASSERT(in_string1);
    ORLEK_ASSERT(in_string2);

    Support::RightTrimmer::TrimmedView first =
        m_trimmer1->RightTrim(static_cast<const std::uint8_t*>(in_string1), in_length1);
    Support::RightTrimmer::TrimmedView second =
        m_trimmer2->RightTrim(static_cast<const std::uint8_t*>(in_string2), in_length2);

    if (first.m_length == second.m_length)
    {
        // Two texts that trim to nothing are equal, and memcmp isn't called for them.
        return (0 == first.m_length) ? 0 : std::memcmp(first.m_data, second.m_data, first.m_length);
    }

    std::uint32_t common = std::min(first.m_length, second.m_length);
    if (0 < common)
    {
        int result = std::memcmp(first.m_data, second.m_data, common);
        if (0 != result)
        {
            return result;
        }
    }
    // The common bytes are equal here, so "ab" against "abc " gives lengths 2 and 3 and the result
    // -1.
    return (first.m_length > second.m_length) ? 1 : -1;
}

}  // namespace DSI
}  // namespace Orlek
