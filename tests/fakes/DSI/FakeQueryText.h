// Text helpers the fake data source's query-text commands share.
#pragma once

#include <string>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Without its leading and trailing spaces.
inline std::string TrimSpaces(const std::string& in_text)
{
    const std::string::size_type first = in_text.find_first_not_of(' ');
    if (std::string::npos == first)
    {
        return std::string();
    }
    return in_text.substr(first, in_text.find_last_not_of(' ') - first + 1);
}

inline bool StartsWith(const std::string& in_text, const std::string& in_prefix)
{
    return 0 == in_text.compare(0, in_prefix.size(), in_prefix);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
