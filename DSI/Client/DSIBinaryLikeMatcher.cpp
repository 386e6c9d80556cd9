/*
 * Prepares a LIKE pattern once and then tests texts against it in code units of the encoding. The
 * constructor first resolves escapes into a plain pattern plus the positions of literal wildcards,
 * then splits that pattern into nodes whose literals point into m_pattern. The helper methods test
 * a single node at a byte offset of the text. Lengths and offsets are in bytes, while escaped
 * positions and single-wildcard counts are in code units.
 */
#include "DSI/Client/DSIBinaryLikeMatcher.h"

#include "Support/ComponentId.h"
#include "Support/EncodingInfo.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <cstring>

namespace Orlek
{
namespace DSI
{

namespace
{

// The ASCII metacharacter as exactly one code unit of the encoding.
std::string EncodeMetaCharacter(const char* in_ascii, Support::EncodingType in_encoding,
                                std::uint32_t in_unitSize)
{
    // Pads a shorter encoding with zero bytes or cuts a longer one, so that IsUnit can compare
    // m_codeUnitSize bytes without running past the string.
    std::string encoded = Support::orlek_wstring(in_ascii).GetAsEncodedBytes(in_encoding);
    encoded.resize(in_unitSize, '\0');
    return encoded;
}

}  // namespace

DSIBinaryLikeHelper::DSIBinaryLikeHelper(Support::EncodingType in_encoding)
    : DSIBinaryCollator(in_encoding),
      m_codeUnitSize(Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding))
{
    // A size of 0 has to be replaced before the metacharacters are encoded: the loops advance by
    // this size and would not end, and BuildNodes divides by it.
    if (0 == m_codeUnitSize)
    {
        m_codeUnitSize = 1;
    }
    m_multipleWildcard = EncodeMetaCharacter("%", in_encoding, m_codeUnitSize);
    m_singleWildcard = EncodeMetaCharacter("_", in_encoding, m_codeUnitSize);
    m_space = EncodeMetaCharacter(" ", in_encoding, m_codeUnitSize);
}

// Reads a full code unit, so callers first make sure that many bytes are left.
bool DSIBinaryLikeHelper::IsUnit(const std::uint8_t* in_unit, const std::string& in_metaCharacter) const
{
    return 0 == std::memcmp(in_unit, in_metaCharacter.data(), m_codeUnitSize);
}

// Removes the escape characters and records which code units of the result they protected. With
// one-byte units and escape \, the pattern a\%b% becomes a%b% with position 1 recorded, so
// BuildNodes takes the first % as text and the second as a wildcard.
void DSIBinaryLikeHelper::ParsePatternAndEscapeStrings(
    const std::uint8_t* in_pattern, std::uint32_t in_patternLength, const std::uint8_t* in_escape,
    std::uint32_t in_escapeLength, std::string& out_pattern, std::set<std::uint32_t>& out_escapedPositions)
{
    out_pattern.clear();
    out_escapedPositions.clear();

    // Without an escape the pattern is copied unchanged, and with no positions recorded each
    // wildcard in it stays active.
    if (0 == in_escapeLength)
    {
        out_pattern.assign(reinterpret_cast<const char*>(in_pattern), in_patternLength);
        return;
    }

    // The escape must be exactly one code unit and neither wildcard. The length is tested first,
    // so IsUnit reads the escape only when it is a full unit.
    if ((in_escapeLength != m_codeUnitSize) || IsUnit(in_escape, m_multipleWildcard) ||
        IsUnit(in_escape, m_singleWildcard))
    {
        ORLEK_THROW(Support::ErrorException(
            Support::DIAG_INVALID_ESC_CHAR, Support::DSI_ERROR, MSG_KEY("InvalidEscapeChar"),
            {Support::orlek_wstring(reinterpret_cast<const char*>(in_escape),
                                    static_cast<std::int32_t>(in_escapeLength))}));
    }

    out_pattern.reserve(in_patternLength);
    std::uint32_t position = 0;
    while (position < in_patternLength)
    {
        const bool wholeUnit = (in_patternLength - position) >= m_codeUnitSize;
        if (wholeUnit && (0 == std::memcmp(in_pattern + position, in_escape, m_codeUnitSize)))
        {
            const std::uint32_t next = position + m_codeUnitSize;
            // The subtraction can't wrap, because the escape itself was a whole unit and next is
            // therefore at most the pattern length.
            const bool hasNext = (in_patternLength - next) >= m_codeUnitSize && next < in_patternLength;
            // Only the escape itself, % or _ may follow an escape. Another character, a partial
            // unit or the end of the pattern is an error.
            if (!hasNext || !((0 == std::memcmp(in_pattern + next, in_escape, m_codeUnitSize)) ||
                              IsUnit(in_pattern + next, m_multipleWildcard) ||
                              IsUnit(in_pattern + next, m_singleWildcard)))
            {
                ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_ESC_SQNCE, Support::DSI_ERROR,
                                                    MSG_KEY("InvalidEscapeSequence")));
            }
            // The position counts units of the output, not of the input, and has to be taken
            // before the append, while the size still equals the start of the new unit.
            out_escapedPositions.insert(static_cast<std::uint32_t>(out_pattern.size()) / m_codeUnitSize);
            out_pattern.append(reinterpret_cast<const char*>(in_pattern + next), m_codeUnitSize);
            position = next + m_codeUnitSize;
        }
        else
        {
            // Bytes at the end that don't fill a code unit are kept as literal text.
            const std::uint32_t take = wholeUnit ? m_codeUnitSize : (in_patternLength - position);
            out_pattern.append(reinterpret_cast<const char*>(in_pattern + position), take);
            position += take;
        }
    }
}

bool DSIBinaryLikeHelper::StartsWith(const std::uint8_t* in_text, std::uint32_t in_length,
                                     std::uint32_t in_position, const LikeNode& in_node) const
{
    const std::uint32_t literalLength = static_cast<std::uint32_t>(in_node.m_literalLength);
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if ((in_position > in_length) || (in_length - in_position < literalLength))
    {
        return false;
    }
    // An empty literal has a null pointer, which Compare would reject, so it has to be answered
    // here.
    if (0 == literalLength)
    {
        return true;
    }
    return 0 == Compare(in_text + in_position, literalLength, in_node.m_literal, literalLength);
}

bool DSIBinaryLikeHelper::Search(const std::uint8_t* in_text, std::uint32_t in_length, std::uint32_t in_start,
                                 const LikeNode& in_node, std::uint32_t& out_position) const
{
    const std::uint32_t literalLength = static_cast<std::uint32_t>(in_node.m_literalLength);
    if (0 == literalLength)
    {
        // An empty literal is found at the start position only while some text is left; at the end
        // of the text the search fails.
        if (in_start >= in_length)
        {
            return false;
        }
        out_position = in_start;
        return true;
    }
    // Steps by whole code units so that a match can't begin inside one. In little-endian UTF-16
    // the bytes 00 62 00 61 contain 62 00, the letter b, at offset 1, but that offset is never
    // tried.
    for (std::uint32_t candidate = in_start; candidate <= in_length && in_length - candidate >= literalLength;
         candidate += m_codeUnitSize)
    {
        if (0 == std::memcmp(in_text + candidate, in_node.m_literal, literalLength))
        {
            out_position = candidate;
            return true;
        }
    }
    return false;
}

bool DSIBinaryLikeHelper::SkipN(std::uint32_t in_length, std::uint32_t& io_position,
                                std::int32_t in_count) const
{
    // Computed in 64 bits so that a large count can't wrap around. From offset 4, skipping 3 units
    // of 2 bytes gives 10, which succeeds for a length of 10 and fails for 9.
    const std::uint64_t target =
        static_cast<std::uint64_t>(io_position) + static_cast<std::uint64_t>(in_count) * m_codeUnitSize;
    // On failure io_position keeps its old value.
    if (target > in_length)
    {
        return false;
    }
    io_position = static_cast<std::uint32_t>(target);
    return true;
}

// Finds the last occurrence of the literal and accepts it if only spaces follow. Trying the last
// is enough: if an earlier one were followed by nothing but spaces, so would the last be. For
// "xaba  " and the literal a, the last hit is at 3 and the two spaces from 4 are accepted.
bool DSIBinaryLikeHelper::EndsWith(const std::uint8_t* in_text, std::uint32_t in_length,
                                   std::uint32_t in_position, const LikeNode& in_node) const
{
    const std::uint32_t literalLength = static_cast<std::uint32_t>(in_node.m_literalLength);
    if ((in_position > in_length) || (in_length - in_position < literalLength))
    {
        return false;
    }
    bool found = false;
    std::uint32_t last = 0;
    for (std::uint32_t candidate = in_position; in_length - candidate >= literalLength;
         candidate += m_codeUnitSize)
    {
        if (0 == std::memcmp(in_text + candidate, in_node.m_literal, literalLength))
        {
            found = true;
            last = candidate;
        }
        // Ends the loop before candidate can pass in_length, where the unsigned subtraction in the
        // loop condition would wrap.
        if (in_length - candidate < m_codeUnitSize)
        {
            break;
        }
    }
    return found && IsSpacesFrom(in_text, in_length, last + literalLength);
}

bool DSIBinaryLikeHelper::IsSpacesFrom(const std::uint8_t* in_text, std::uint32_t in_length,
                                       std::uint32_t in_position) const
{
    // A partial last code unit is never a space.
    for (std::uint32_t position = in_position; position < in_length; position += m_codeUnitSize)
    {
        if ((in_length - position < m_codeUnitSize) || !IsUnit(in_text + position, m_space))
        {
            return false;
        }
    }
    return true;
}

DSIBinaryLikeMatcher::DSIBinaryLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength,
                                           const void* in_escape, std::uint32_t in_escapeLength,
                                           Support::EncodingType in_encoding)
    : DSILikeMatcher<DSIBinaryLikeMatcher>(Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding)),
      DSIBinaryLikeHelper(in_encoding)
{
    // Both bases have a member of this name. The matcher base received the encoding's raw unit
    // size, so it takes over the helper's value, in which 0 has become 1.
    DSILikeMatcher<DSIBinaryLikeMatcher>::m_codeUnitSize = DSIBinaryLikeHelper::m_codeUnitSize;
    std::set<std::uint32_t> escapedPositions;
    // Has to run before BuildNodes, which reads m_pattern and stores pointers into it. m_pattern
    // must not change afterwards, or the nodes would point to stale bytes.
    ParsePatternAndEscapeStrings(static_cast<const std::uint8_t*>(in_pattern), in_patternLength,
                                 static_cast<const std::uint8_t*>(in_escape), in_escapeLength, m_pattern,
                                 escapedPositions);
    BuildNodes(escapedPositions);
}

DSIBinaryLikeMatcher::~DSIBinaryLikeMatcher() {}

bool DSIBinaryLikeMatcher::Match(const void* in_text, std::uint32_t in_length) const
{
    return MatchImpl(static_cast<const std::uint8_t*>(in_text), in_length);
}

// Works in two passes: the first groups code units into alternating literal and wildcard segments,
// the second turns the segments into nodes. For %a_b the nodes are a multiple wildcard carrying a,
// a run of one single wildcard, and the literal b; the last two have back index 0.
void DSIBinaryLikeMatcher::BuildNodes(const std::set<std::uint32_t>& in_escapedPositions)
{
    const std::uint32_t unitSize = DSIBinaryLikeHelper::m_codeUnitSize;
    const std::uint8_t* const pattern = reinterpret_cast<const std::uint8_t*>(m_pattern.data());
    const std::uint32_t length = static_cast<std::uint32_t>(m_pattern.size());

    // Splits the pattern into literal stretches and wildcard runs.
    struct Segment
    {
        bool m_isRun;
        std::uint32_t m_start;
        std::uint32_t m_length;
        std::int32_t m_singles;
        bool m_hasMultiple;
    };
    std::vector<Segment> segments;
    std::uint32_t position = 0;
    while (position < length)
    {
        const bool wholeUnit = (length - position) >= unitSize;
        std::int32_t wildcard = -1;
        // The escaped positions are in code units, hence the division. An escaped unit and a
        // partial last unit both stay literal.
        if (wholeUnit && (0 == in_escapedPositions.count(position / unitSize)))
        {
            if (IsUnit(pattern + position, m_multipleWildcard))
            {
                wildcard = LIKE_WILDCARD_MULTIPLE;
            }
            else if (IsUnit(pattern + position, m_singleWildcard))
            {
                wildcard = LIKE_WILDCARD_SINGLE;
            }
        }
        const std::uint32_t step = wholeUnit ? unitSize : (length - position);
        const bool isRun = (-1 != wildcard);
        // A new segment starts only when the kind changes, so two literals or two runs never stand
        // next to each other.
        if (segments.empty() || segments.back().m_isRun != isRun)
        {
            segments.push_back(Segment{isRun, position, 0, 0, false});
        }
        Segment& current = segments.back();
        current.m_length += step;
        if (LIKE_WILDCARD_MULTIPLE == wildcard)
        {
            // Repeated multiple wildcards in a run collapse into this flag, while single wildcards
            // are counted because each needs its own code unit.
            current.m_hasMultiple = true;
        }
        else if (LIKE_WILDCARD_SINGLE == wildcard)
        {
            ++current.m_singles;
        }
        position += step;
    }

    // A missing or empty segment gives a null literal with length 0. Otherwise the node refers to
    // the pattern's bytes without copying them.
    auto literalNode = [pattern](const Segment* in_segment, std::int32_t in_type, std::int32_t in_backIndex)
    {
        LikeNode node;
        node.m_type = in_type;
        node.m_literal =
            (nullptr == in_segment || 0 == in_segment->m_length) ? nullptr : pattern + in_segment->m_start;
        node.m_literalLength =
            (nullptr == node.m_literal) ? 0 : static_cast<std::int32_t>(in_segment->m_length);
        node.m_singleWildcardCount = 0;
        node.m_backIndex = in_backIndex;
        return node;
    };

    // A pattern without wildcards, even an empty one, becomes a single literal node, so m_nodes is
    // not left empty.
    if (segments.empty() || (1 == segments.size() && !segments.front().m_isRun))
    {
        m_nodes.push_back(literalNode(segments.empty() ? nullptr : &segments.front(), LIKE_NODE_LITERAL, -1));
        return;
    }

    // Index of the latest multiple-wildcard node, or -1 before the first. Later literals and
    // single runs store it as their back index.
    std::int32_t latestMultiple = -1;
    for (std::size_t index = 0; index < segments.size(); ++index)
    {
        const Segment& segment = segments[index];
        if (!segment.m_isRun)
        {
            // Only literal stretches that no multiple wildcard took reach here.
            m_nodes.push_back(literalNode(&segment, LIKE_NODE_LITERAL, latestMultiple));
            continue;
        }
        // The singles of a run come before its multiple wildcard whatever their order in the
        // pattern. So _% and %_ give the same nodes, which is sound because both demand at least
        // one code unit.
        if (0 < segment.m_singles)
        {
            LikeNode run = literalNode(nullptr, LIKE_NODE_SINGLE_WILDCARD_RUN, latestMultiple);
            run.m_singleWildcardCount = segment.m_singles;
            m_nodes.push_back(run);
        }
        if (segment.m_hasMultiple)
        {
            // After a run comes either a literal or the end of the pattern, so a null here means
            // the pattern ends with this wildcard.
            const Segment* following = (index + 1 < segments.size() && !segments[index + 1].m_isRun)
                                           ? &segments[index + 1]
                                           : nullptr;
            m_nodes.push_back(literalNode(following, LIKE_NODE_MULTIPLE_WILDCARD, -1));
            // Taken after the push, so that it is the index of the node just added.
            latestMultiple = static_cast<std::int32_t>(m_nodes.size()) - 1;
            if (nullptr != following)
            {
                // The wildcard node already carries the following literal, so that segment is
                // passed over and gets no node of its own.
                ++index;
            }
        }
    }
}

}  // namespace DSI
}  // namespace Orlek
