// A recursive mutex whose waiter can give its wait up.
#pragma once

#include "Support/CriticalSection.h"

#include <chrono>

namespace Orlek
{
namespace Support
{
class InterruptibleCriticalSection : public CriticalSection
{
public:
    explicit InterruptibleCriticalSection(LockRank in_rank) : CriticalSection(in_rank) {}

#ifdef ORLEK_LOCK_ORDER_CHECKED
    // Enters unless in_isGivenUp answers true first; it is asked every
    // CANCEL_CHECK_INTERVAL (Support/CancelCheck.h) while the waiter waits for
    // another thread (the holder, or a waiter queued before it). Whether it entered. A wait that may
    // give up still waits, so it keeps the order.
    template <typename GivenUp>
    bool EnterUnless(GivenUp in_isGivenUp, const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE())
    {
        CheckOrder(in_file, in_line);
        if (!EnterUnlessQueued(in_isGivenUp))
        {
            return false;
        }
        NoteEntered(in_file, in_line);
        return true;
    }

    // Enters unless in_limit passes first; whether it entered.
    template <typename Duration>
    bool EnterWithin(Duration in_limit, const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE())
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + in_limit;
        return EnterUnless([end]() { return std::chrono::steady_clock::now() >= end; }, in_file, in_line);
    }
#else
    template <typename GivenUp>
    bool EnterUnless(GivenUp in_isGivenUp)
    {
        return EnterUnlessQueued(in_isGivenUp);
    }

    template <typename Duration>
    bool EnterWithin(Duration in_limit)
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + in_limit;
        return EnterUnless([end]() { return std::chrono::steady_clock::now() >= end; });
    }
#endif

private:
    // An idle section is taken without reading the clock.
    template <typename GivenUp>
    bool EnterUnlessQueued(GivenUp& io_isGivenUp)
    {
        if (TryEnterUnqueued())
        {
            return true;
        }
        const GiveUpCheck check{[](void* in_context) { return (*static_cast<GivenUp*>(in_context))(); },
                                &io_isGivenUp};
        return EnterQueued(&check);
    }
};
}  // namespace Support
}  // namespace Orlek
