#pragma once

#include "DSI/Client/DSIBinaryCollator.h"
#include "DSI/Client/ICollation.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

enum LikeNodeType : std::int32_t
{
    LIKE_NODE_LITERAL = 0,
    // A multiple wildcard with the literal that follows it.
    LIKE_NODE_MULTIPLE_WILDCARD = 1,
    LIKE_NODE_SINGLE_WILDCARD_RUN = 2
};

enum LikeWildCardTypes : std::int32_t
{
    LIKE_WILDCARD_MULTIPLE = 0,
    LIKE_WILDCARD_SINGLE = 1
};

// One step of a compiled pattern.
struct LikeNode
{
    std::int32_t m_type;
    // Points into the matcher's processed pattern; null when the literal is empty.
    const std::uint8_t* m_literal;
    std::int32_t m_literalLength;
    std::int32_t m_singleWildcardCount;
    // The closest multiple-wildcard node before this one, -1 when none (and
    // always -1 for a multiple-wildcard node): where a failure resumes.
    std::int32_t m_backIndex;
};

// The matching loop over a compiled node list. t_Matcher supplies the steps
// StartsWith, Search, SkipN, EndsWith and IsSpacesFrom.
template <typename t_Matcher>
class DSILikeMatcher : public ILikeMatcher
{
public:
    bool Match(const void* in_text, std::uint32_t in_length) const override
    {
        return MatchImpl(static_cast<const std::uint8_t*>(in_text), in_length);
    }

protected:
    explicit DSILikeMatcher(std::uint32_t in_codeUnitSize) : m_codeUnitSize(in_codeUnitSize) {}

    bool MatchImpl(const std::uint8_t* in_text, std::uint32_t in_length) const;

    std::vector<LikeNode> m_nodes;
    std::uint32_t m_codeUnitSize;
};

// The byte-level steps of matching, and the pattern compiler.
class DSIBinaryLikeHelper : private DSIBinaryCollator
{
public:
    explicit DSIBinaryLikeHelper(Support::EncodingType in_encoding);

protected:
    // The pattern without the escapes of its escape pairs, and the code-unit
    // positions in it of the escaped (literal) code units.
    void ParsePatternAndEscapeStrings(const std::uint8_t* in_pattern, std::uint32_t in_patternLength,
                                      const std::uint8_t* in_escape, std::uint32_t in_escapeLength,
                                      std::string& out_pattern,
                                      std::set<std::uint32_t>& out_escapedPositions);

    bool StartsWith(const std::uint8_t* in_text, std::uint32_t in_length, std::uint32_t in_position,
                    const LikeNode& in_node) const;
    bool Search(const std::uint8_t* in_text, std::uint32_t in_length, std::uint32_t in_start,
                const LikeNode& in_node, std::uint32_t& out_position) const;
    bool SkipN(std::uint32_t in_length, std::uint32_t& io_position, std::int32_t in_count) const;
    bool EndsWith(const std::uint8_t* in_text, std::uint32_t in_length, std::uint32_t in_position,
                  const LikeNode& in_node) const;
    bool IsSpacesFrom(const std::uint8_t* in_text, std::uint32_t in_length, std::uint32_t in_position) const;

    bool IsUnit(const std::uint8_t* in_unit, const std::string& in_metaCharacter) const;

    std::string m_multipleWildcard;
    std::string m_singleWildcard;
    std::string m_space;
    std::uint32_t m_codeUnitSize;
};

// A LIKE pattern compiled for the binary collation.
class DSIBinaryLikeMatcher : public DSILikeMatcher<DSIBinaryLikeMatcher>, private DSIBinaryLikeHelper
{
public:
    // Throws "InvalidEscapeChar" (22019) or "InvalidEscapeSequence" (22025).
    DSIBinaryLikeMatcher(const void* in_pattern, std::uint32_t in_patternLength, const void* in_escape,
                         std::uint32_t in_escapeLength, Support::EncodingType in_encoding);

    ~DSIBinaryLikeMatcher() override;

    bool Match(const void* in_text, std::uint32_t in_length) const override;

private:
    friend class DSILikeMatcher<DSIBinaryLikeMatcher>;

    void BuildNodes(const std::set<std::uint32_t>& in_escapedPositions);

    std::string m_pattern;
};

template <typename t_Matcher>
bool DSILikeMatcher<t_Matcher>::MatchImpl(const std::uint8_t* in_text, std::uint32_t in_length) const
{
    const t_Matcher& steps = static_cast<const t_Matcher&>(*this);
    const std::int32_t count = static_cast<std::int32_t>(m_nodes.size());
    std::uint32_t position = 0;
    std::uint32_t resume = 0;
    std::int32_t retried = -1;
    std::int32_t index = 0;

    while (index < count)
    {
        const LikeNode& node = m_nodes[index];
        const bool isLast = (index == count - 1);
        bool failed = false;

        if (!isLast)
        {
            switch (node.m_type)
            {
                case LIKE_NODE_LITERAL:
                    if (steps.StartsWith(in_text, in_length, position, node))
                    {
                        position += static_cast<std::uint32_t>(node.m_literalLength);
                    }
                    else
                    {
                        failed = true;
                    }
                    break;

                case LIKE_NODE_SINGLE_WILDCARD_RUN:
                    if (!steps.SkipN(in_length, position, node.m_singleWildcardCount))
                    {
                        return false;
                    }
                    break;

                default:
                {
                    std::uint32_t start = (index == retried) ? resume : position;
                    retried = -1;
                    std::uint32_t found = 0;
                    if (!steps.Search(in_text, in_length, start, node, found))
                    {
                        return false;
                    }
                    // A retry would find the same occurrence from any start up
                    // to it, so the next one starts just after it.
                    resume = found + m_codeUnitSize;
                    position = found + static_cast<std::uint32_t>(node.m_literalLength);
                    break;
                }
            }
        }
        else
        {
            switch (node.m_type)
            {
                case LIKE_NODE_LITERAL:
                    if (steps.StartsWith(in_text, in_length, position, node) &&
                        steps.IsSpacesFrom(in_text, in_length,
                                           position + static_cast<std::uint32_t>(node.m_literalLength)))
                    {
                        return true;
                    }
                    failed = true;
                    break;

                case LIKE_NODE_SINGLE_WILDCARD_RUN:
                {
                    std::uint32_t after = position;
                    if (steps.SkipN(in_length, after, node.m_singleWildcardCount) &&
                        steps.IsSpacesFrom(in_text, in_length, after))
                    {
                        return true;
                    }
                    failed = true;
                    break;
                }

                default:
                    if (nullptr == node.m_literal)
                    {
                        return true;
                    }
                    return steps.EndsWith(in_text, in_length, position, node);
            }
        }

        if (failed)
        {
            if (-1 == node.m_backIndex)
            {
                return false;
            }
            index = node.m_backIndex;
            retried = index;
            continue;
        }
        ++index;
    }
    return true;
}

}  // namespace DSI
}  // namespace Orlek
