/*
 * Tracks one spell of unanswered attempts from the start of its first failure, bounding later
 * retries and their connect timeouts by the same deadline.
 */
#include "AwsCore/Client/UnansweredSpellBudget.h"

namespace Aws
{
namespace Client
{
UnansweredSpellBudget::UnansweredSpellBudget(long in_limitMs) : m_limitMs(in_limitMs) {}

bool UnansweredSpellBudget::AllowsRetry(Clock::time_point in_attemptStart, long in_delayMs,
                                        Clock::time_point in_now)
{
    if (m_limitMs <= 0)
    {
        return true;
    }
    if (!m_isSpellOpen)
    {
        m_isSpellOpen = true;
        m_spellStart = in_attemptStart;
    }
    // The comparison is strict: with a limit of 6000 ms, an attempt failing at 3000 may be
    // repeated without delay, but one failing at 6000 may not.
    const Clock::time_point retryStart = in_now + std::chrono::milliseconds(in_delayMs > 0 ? in_delayMs : 0);
    return retryStart < m_spellStart + std::chrono::milliseconds(m_limitMs);
}

long UnansweredSpellBudget::ConnectTimeoutMs(Clock::time_point in_attemptStart) const
{
    if (m_limitMs <= 0 || !m_isSpellOpen)
    {
        return 0;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_spellStart + std::chrono::milliseconds(m_limitMs) - in_attemptStart);
    // Held at 1 or more because 0 would mean no limit.
    return left.count() > 1 ? static_cast<long>(left.count()) : 1L;
}
}  // namespace Client
}  // namespace Aws
