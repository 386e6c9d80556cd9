#include "Support/ConditionVariable.h"

#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <new>

namespace Orlek
{
namespace Support
{
ConditionVariable::ConditionVariable(LockRank in_rank) : CriticalSection(in_rank), m_waiterCount(0), m_pendingCount(0)
{
    const int res = pthread_cond_init(&m_condVariable, nullptr);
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
