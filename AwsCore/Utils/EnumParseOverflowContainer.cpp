#include "AwsCore/Utils/EnumParseOverflowContainer.h"
#include "Support/Mutex.h"

namespace Aws
{
namespace Utils
{
const std::string& EnumParseOverflowContainer::RetrieveOverflow(int in_hashCode) const
{
    static const std::string s_empty;
    Orlek::Support::MutexGuard guard(m_lock);
    auto found = m_overflowMap.find(in_hashCode);
    // Entries are never removed while the container lives, so the reference stays valid.
    return found == m_overflowMap.end() ? s_empty : found->second;
}

bool EnumParseOverflowContainer::StoreOverflow(int in_hashCode, const std::string& in_value)
{
    Orlek::Support::MutexGuard guard(m_lock);
    auto found = m_overflowMap.find(in_hashCode);
    if (found != m_overflowMap.end())
    {
        // A stored name is never rewritten: readers on other threads may hold a reference to it.
        return found->second == in_value;
    }
    if (m_overflowMap.size() >= MAX_NAMES || in_value.size() > MAX_NAME_BYTES - m_nameBytes)
    {
        return false;
    }
    m_overflowMap.emplace(in_hashCode, in_value);
    m_nameBytes += in_value.size();
    return true;
}
}  // namespace Utils
}  // namespace Aws
