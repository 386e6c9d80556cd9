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
    const std::string& RetrieveOverflow(int in_hashCode) const;
    void StoreOverflow(int in_hashCode, const std::string& in_value);

private:
    mutable std::mutex m_lock;
    std::map<int, std::string> m_overflowMap;
};
}  // namespace Utils
}  // namespace Aws
