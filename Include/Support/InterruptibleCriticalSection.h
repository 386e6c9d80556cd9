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
    // CANCEL_CHECK_INTERVAL (Support/CancelCheck.h) while another thread holds
    // the section. Whether it entered. A wait that may give up still waits, so it keeps the order.
    template <typename GivenUp>
    bool EnterUnless(GivenUp in_isGivenUp, const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE())
    {
        CheckOrder(in_file, in_line);
        while (!TryEnterBriefly())
        {
            if (in_isGivenUp())
            {
                return false;
            }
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
        while (!TryEnterBriefly())
        {
            if (in_isGivenUp())
            {
                return false;
            }
        }
        return true;
    }

    template <typename Duration>
    bool EnterWithin(Duration in_limit)
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + in_limit;
        return EnterUnless([end]() { return std::chrono::steady_clock::now() >= end; });
    }
#endif

private:
    // Waits CANCEL_CHECK_INTERVAL at most; whether it entered.
    bool TryEnterBriefly();
};
}  // namespace Support
}  // namespace Orlek
