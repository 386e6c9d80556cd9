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
    // Enters unless in_isGivenUp answers true first; it is asked every
    // CANCEL_CHECK_INTERVAL (Support/CancelCheck.h) while another thread holds
    // the section. Whether it entered.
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

    // Enters unless in_limit passes first; whether it entered.
    template <typename Duration>
    bool EnterWithin(Duration in_limit)
    {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + in_limit;
        return EnterUnless([end]() { return std::chrono::steady_clock::now() >= end; });
    }

private:
    // Waits CANCEL_CHECK_INTERVAL at most; whether it entered.
    bool TryEnterBriefly();
};
}  // namespace Support
}  // namespace Orlek
