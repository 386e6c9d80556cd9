/*
 * Sleeps for a duration in slices of at most CANCEL_CHECK_INTERVAL, so that a caller's check can
 * end the wait early.
 */
#include "Support/CancelCheck.h"

#include <algorithm>
#include <thread>

namespace Orlek
{
namespace Support
{
bool SleepWhile(std::chrono::milliseconds in_duration, const std::function<bool()>& in_keepWaiting)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + in_duration;
    for (;;)
    {
        // Comes before the deadline test, so a refusal wins even with a zero duration.
        if (in_keepWaiting && !in_keepWaiting())
        {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end)
        {
            return true;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(CANCEL_CHECK_INTERVAL, end - now));
    }
}
}  // namespace Support
}  // namespace Orlek
