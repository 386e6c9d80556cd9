#include "Support/ConditionVariable.h"

#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <cerrno>
#include <ctime>
#include <new>

namespace Orlek
{
namespace Support
{
ConditionVariable::ConditionVariable(LockRank in_rank) : CriticalSection(in_rank), m_waiterCount(0), m_pendingCount(0)
{
    // Timed waits count on the monotonic clock: a change of the wall clock neither ends nor stretches them.
    pthread_condattr_t attributes;
    int res = pthread_condattr_init(&attributes);
    if (0 == res)
    {
        res = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        if (0 == res)
        {
            res = pthread_cond_init(&m_condVariable, &attributes);
        }
        pthread_condattr_destroy(&attributes);
    }
    if (0 != res)
    {
        ORLEK_TRACE(1, "pthread_cond_init() failed: (%d) %s", res, orlek_strerror(res).c_str());
        // The base destructor destroys the lock as the exception leaves.
        ORLEK_THROW(std::bad_alloc());
    }
}

ConditionVariable::~ConditionVariable()
{
    ORLEK_ASSERT(!pthread_cond_destroy(&m_condVariable));
}

void ConditionVariable::ResetInForkedChild()
{
    CriticalSection::ResetInForkedChild();
    // The parent's waiting threads are counted in the condition's state; none of them exists here, and a
    // signal counted for one of them would wake nobody.
    ORLEK_ASSERT(0 == pthread_cond_init(&m_condVariable, nullptr));
    m_waiterCount = 0;
    m_pendingCount = 0;
}

void ConditionVariable::Wait() const
{
    ++m_waiterCount;
    for (;;)
    {
        const int res = pthread_cond_wait(&m_condVariable, &m_mutex);
        if (0 != res)
        {
            orlek_abort(__func__, __FILE__, __LINE__, "pthread_cond_wait() failed: (%d) %s", res,
                        orlek_strerror(res).c_str());
        }
        // Only a notification given while waiting releases a waiter; spurious
        // wake-ups and notifications taken by another waiter wait again.
        if (0 != m_pendingCount)
        {
            --m_waiterCount;
            --m_pendingCount;
            return;
        }
    }
}

bool ConditionVariable::WaitFor(std::chrono::milliseconds in_limit) const
{
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long nanoseconds = static_cast<long long>(end.tv_nsec) + (in_limit.count() % 1000) * 1000000LL;
    end.tv_sec += static_cast<time_t>(in_limit.count() / 1000 + nanoseconds / 1000000000LL);
    end.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    ++m_waiterCount;
    for (;;)
    {
        const int res = pthread_cond_timedwait(&m_condVariable, &m_mutex, &end);
        // A notification given while waiting is taken, even one that came with the limit.
        if (0 != m_pendingCount)
        {
            --m_waiterCount;
            --m_pendingCount;
            return true;
        }
        if (ETIMEDOUT == res)
        {
            --m_waiterCount;
            return false;
        }
        if (0 != res)
        {
            orlek_abort(__func__, __FILE__, __LINE__, "pthread_cond_timedwait() failed: (%d) %s", res,
                        orlek_strerror(res).c_str());
        }
    }
}

void ConditionVariable::Notify() const
{
    if (m_pendingCount < m_waiterCount)
    {
        ++m_pendingCount;
    }
    ORLEK_ASSERT(!pthread_cond_signal(&m_condVariable));
}

void ConditionVariable::NotifyAll() const
{
    m_pendingCount = m_waiterCount;
    ORLEK_ASSERT(!pthread_cond_broadcast(&m_condVariable));
}
}  // namespace Support
}  // namespace Orlek
