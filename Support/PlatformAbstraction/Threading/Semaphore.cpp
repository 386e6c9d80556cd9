#include "Support/Semaphore.h"

#include "Support/SupportExceptions.h"

#include <cerrno>
#include <climits>
#include <ctime>

namespace Orlek
{
namespace Support
{
namespace
{
const std::int64_t NANOSECONDS_PER_MILLISECOND = 1000000;
const std::int64_t NANOSECONDS_PER_SECOND = 1000000000;
}  // namespace

Semaphore::Semaphore(std::uint32_t in_initialCount)
{
    // A count can come from a setting (a queue's capacity): one the system
    // semaphore cannot hold is a diagnostic, not a crash.
    if (static_cast<std::uint64_t>(in_initialCount) > static_cast<std::uint64_t>(SEM_VALUE_MAX))
    {
        ORLEK_THROW(SupportException(SupportError(SI_ERR_SEMAPHORE_MAX_VALUE)));
    }
    if (0 != sem_init(&m_semaphore, 0, in_initialCount))
    {
        ORLEK_THROW(SupportException(SupportError(SI_ERR_SEMAPHORE_INIT)));
    }
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_semaphore);
}

void Semaphore::Up() const
{
    if (0 != sem_post(&m_semaphore))
    {
        ORLEK_THROW(SupportException(SupportError(SI_ERR_SEMAPHORE_MAX_VALUE)));
    }
}

bool Semaphore::Down() const
{
    int res;
    do
    {
        res = sem_wait(&m_semaphore);
    } while ((0 != res) && (EINTR == errno));
    return 0 == res;
}

bool Semaphore::Down(std::uint32_t in_milliseconds) const
{
    // The monotonic clock: a change of the wall clock neither shortens nor
    // stretches the wait.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const std::int64_t nanoseconds = static_cast<std::int64_t>(deadline.tv_nsec) +
                                     static_cast<std::int64_t>(in_milliseconds) * NANOSECONDS_PER_MILLISECOND;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / NANOSECONDS_PER_SECOND);
    deadline.tv_nsec = static_cast<long>(nanoseconds % NANOSECONDS_PER_SECOND);

    int res;
    do
    {
        res = sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &deadline);
    } while ((0 != res) && (EINTR == errno));
    return 0 == res;
}
}  // namespace Support
}  // namespace Orlek
