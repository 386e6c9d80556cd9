// The growing wait between the polls of a running query.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Divero
{
// Starts at the minimum and multiplies up to the maximum. Growth stops for
// good once UINT32_MAX / interval is below the maximum, so with the defaults
// the interval settles at 2,560 ms.
class AOPollSchedule
{
public:
    AOPollSchedule(std::uint32_t in_minIntervalMs, std::uint32_t in_maxIntervalMs,
                   std::uint32_t in_multiplier);

    std::uint32_t GetIntervalMs() const { return m_intervalMs; }

    // Moves to the interval of the next wait.
    void Grow();

private:
    std::uint32_t m_intervalMs;
    const std::uint32_t m_maxIntervalMs;
    const std::uint32_t m_multiplier;
};
}  // namespace Divero
}  // namespace Orlek
