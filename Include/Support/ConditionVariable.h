#pragma once

#include "Support/CriticalSection.h"

#include <chrono>
#include <cstdint>

namespace Orlek
{
namespace Support
{
// A monitor: the base CriticalSection is its lock. A waiter leaves Wait only
// for a notification given while it was waiting; a Notify without waiters
// is not remembered. Every operation requires the lock to be held once.
class ConditionVariable : public CriticalSection
{
public:
    explicit ConditionVariable(LockRank in_rank);

    virtual ~ConditionVariable();

    void Wait() const;

    // Waits as Wait does, at most in_limit (on the monotonic clock): whether a notification came.
    bool WaitFor(std::chrono::milliseconds in_limit) const;

    void Notify() const;

    void NotifyAll() const;

    // As CriticalSection::ResetInForkedChild; the parent's waiters are forgotten too.
    void ResetInForkedChild();

private:
    mutable pthread_cond_t m_condVariable;
    mutable std::uint32_t m_waiterCount;
    mutable std::uint32_t m_pendingCount;
};
}  // namespace Support
}  // namespace Orlek
