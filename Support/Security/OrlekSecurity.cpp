// The process-wide use count of the security services.
#include "Support/OrlekSecurity.h"

#include "Support/CriticalSection.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{

namespace
{

struct SecurityCount
{
    CriticalSection m_lock;
    std::int32_t m_count = 0;
};

// Built on first use: the count may be touched before other units' globals exist.
SecurityCount& Count()
{
    static SecurityCount s_count;
    return s_count;
}

}  // namespace

void OrlekSecurity::AddRefAPI()
{
    SecurityCount& count = Count();
    CriticalSectionLock lock(count.m_lock);
    ++count.m_count;
}

void OrlekSecurity::ReleaseRefAPI()
{
    SecurityCount& count = Count();
    CriticalSectionLock lock(count.m_lock);
    ORLEK_ASSERT(0 < count.m_count);
    --count.m_count;
}

std::int32_t OrlekSecurity::GetAPIRefCount()
{
    SecurityCount& count = Count();
    CriticalSectionLock lock(count.m_lock);
    return count.m_count;
}

}  // namespace Support
}  // namespace Orlek
