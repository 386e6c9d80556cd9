#pragma once

#include <cstddef>
#include "Support/Mutex.h"
#include <map>
#include <mutex>
#include <string>

namespace Aws
{
namespace Utils
{
// Keeps enumeration names that a model did not know, keyed by their hash, so they can be written back.
// Whatever a server sends, it keeps at most MAX_NAMES names of at most MAX_NAME_BYTES together, for
// the life of the container; later names are refused.
class EnumParseOverflowContainer
{
public:
    static constexpr std::size_t MAX_NAMES = 1024;
    static constexpr std::size_t MAX_NAME_BYTES = 64 * 1024;

    // The name stored under the hash, or an empty text; the reference stays valid and unchanged while
    // the container lives.
    const std::string& RetrieveOverflow(int in_hashCode) const;
    // Keeps the first name stored under a hash. True when the container holds this very name under the
    // hash afterwards; false when another name has the hash or the container is full.
    bool StoreOverflow(int in_hashCode, const std::string& in_value);

private:
    mutable Orlek::Support::Mutex m_lock{Orlek::Support::LockRank::AWS_ENUMS};
    std::map<int, std::string> m_overflowMap;
    std::size_t m_nameBytes = 0;
};
}  // namespace Utils
}  // namespace Aws
