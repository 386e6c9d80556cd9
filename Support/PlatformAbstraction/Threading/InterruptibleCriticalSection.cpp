#include "Support/InterruptibleCriticalSection.h"

#include <time.h>

namespace Orlek
{
namespace Support
{
bool InterruptibleCriticalSection::TryEnterBriefly()
{
    // An idle section is taken without reading the clock.
    if (0 == pthread_mutex_trylock(&m_mutex))
    {
        return true;
    }
    // The timed wait sleeps in the kernel and wakes as soon as the holder leaves; the deadline only
    // bounds how late the caller looks at its give-up condition.
    const long WAIT_NS = 20L * 1000L * 1000L;
    const long NS_PER_SECOND = 1000L * 1000L * 1000L;
    timespec deadline = {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += WAIT_NS;
    if (deadline.tv_nsec >= NS_PER_SECOND)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= NS_PER_SECOND;
    }
    return 0 == pthread_mutex_timedlock(&m_mutex, &deadline);
}
}  // namespace Support
}  // namespace Orlek
