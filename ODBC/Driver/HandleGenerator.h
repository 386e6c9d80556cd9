// The one sequence of numbers behind every ODBC handle of a driver object.
#pragma once

#include "Support/CriticalSection.h"

#include <cstdint>
#include <deque>
#include <limits>

namespace Orlek
{
namespace ODBC
{

// Issues handle numbers 1, 2, 3, ... as pointer-sized values; numbers given
// back are reused first, in the order they were given back. A number is
// never the address of an object, so a stale handle can only miss a map.
template <typename HandleType>
class HandleGenerator
{
public:
    explicit HandleGenerator(std::uint64_t in_limit = std::numeric_limits<std::uint64_t>::max())
        : m_limit(in_limit), m_nextHandle(1)
    {
    }

    HandleGenerator(const HandleGenerator&) = delete;
    HandleGenerator& operator=(const HandleGenerator&) = delete;

    // Null once every number up to the limit is live and none was given back.
    HandleType GenerateHandle()
    {
        Support::CriticalSectionLock lock(m_lock);
        if (!m_freeHandles.empty())
        {
            const std::uint64_t reused = m_freeHandles.front();
            m_freeHandles.pop_front();
            return ToHandle(reused);
        }
        // With the full 64-bit limit the counter has wrapped to 0 at this point.
        if (m_limit + 1 == m_nextHandle)
        {
            return ToHandle(0);
        }
        return ToHandle(m_nextHandle++);
    }

    // The caller gives back only numbers it was issued, each once.
    void RemoveHandle(HandleType in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        m_freeHandles.push_back(reinterpret_cast<std::uintptr_t>(in_handle));
    }

private:
    static HandleType ToHandle(std::uint64_t in_number)
    {
        return reinterpret_cast<HandleType>(static_cast<std::uintptr_t>(in_number));
    }

    Support::CriticalSection m_lock;
    std::deque<std::uint64_t> m_freeHandles;
    const std::uint64_t m_limit;
    std::uint64_t m_nextHandle;
};

}  // namespace ODBC
}  // namespace Orlek
