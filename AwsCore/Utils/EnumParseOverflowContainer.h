#pragma once

#include <map>
#include <mutex>
#include <string>

namespace Aws
{
namespace Utils
{
// Keeps enumeration names that a model did not know, keyed by their hash, so they can be written back.
class EnumParseOverflowContainer
{
public:
    // The name stored under the hash, or an empty text; the reference stays valid and unchanged while
    // the container lives.
    const std::string& RetrieveOverflow(int in_hashCode) const;
    // Keeps the first name stored under a hash.
    void StoreOverflow(int in_hashCode, const std::string& in_value);

private:
    mutable std::mutex m_lock;
    std::map<int, std::string> m_overflowMap;
};
}  // namespace Utils
}  // namespace Aws
