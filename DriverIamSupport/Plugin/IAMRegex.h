// The login pages' regular expressions, searched over UTF-8 text with ICU.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct URegularExpression;

namespace Orlek
{
namespace DriverIamSupport
{

struct IAMRegexMatch
{
    // Byte offset just past the whole match.
    std::size_t m_end = 0;
    // Group 0 is the whole match; a group that took no part is empty (nullopt).
    std::vector<std::optional<std::string>> m_groups;
};

// Case-sensitive; "." does not match a line break. ICU rather than std::regex,
// whose recursion overflows the stack on login pages of tens of KB. A pattern
// that does not compile matches nothing.
class IAMRegex
{
public:
    explicit IAMRegex(const std::string& in_pattern);
    ~IAMRegex();

    IAMRegex(const IAMRegex&) = delete;
    IAMRegex& operator=(const IAMRegex&) = delete;

    // The first match that starts at or after in_from (a byte offset).
    bool Search(const std::string& in_text, std::size_t in_from, IAMRegexMatch& out_match);

    // Group 1 of the first match, or an empty string.
    static std::string FirstGroup(const std::string& in_pattern, const std::string& in_text);

private:
    URegularExpression* m_regex;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
