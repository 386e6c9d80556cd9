// The interval growth of the query poll.
#include "Divero/API/AOPollSchedule.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orlek
{
namespace Divero
{
// The interval starts at 1 or more because Grow divides by it.
AOPollSchedule::AOPollSchedule(std::uint32_t in_minIntervalMs, std::uint32_t in_maxIntervalMs,
                               std::uint32_t in_multiplier)
    : m_intervalMs(std::max<std::uint32_t>(in_minIntervalMs, 1)),
      m_maxIntervalMs(in_maxIntervalMs),
      m_multiplier(in_multiplier)
{
}

void AOPollSchedule::Grow()
{
    // With a maximum of 1,800,000, the quotient at 1,280 is 3,355,443 and growth goes on; at 2,560
    // it is 1,677,721 and growth ends.
    if ((std::numeric_limits<std::uint32_t>::max() / m_intervalMs) < m_maxIntervalMs)
    {
        return;
    }
    // The 64-bit product cannot wrap before the maximum caps it.
    const std::uint64_t grown = static_cast<std::uint64_t>(m_intervalMs) * m_multiplier;
    m_intervalMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, m_maxIntervalMs));
}
}  // namespace Divero
}  // namespace Orlek
