// How long an execution waits for its query's first result.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Orlek
{
namespace Divero
{
// Counted from the start of the application's call that runs the query (Support::CallStartScope), or from
// its making outside one. Waiting for the rows afterwards is not bounded by it.
class AOQueryDeadline
{
public:
    // 0: no deadline. One too far off for the clock to count is none either.
    explicit AOQueryDeadline(std::uint64_t in_seconds);

    bool HasPassed() const { return m_end && (std::chrono::steady_clock::now() >= *m_end); }
    std::uint64_t GetSeconds() const { return m_seconds; }

private:
    std::uint64_t m_seconds = 0;
    std::optional<std::chrono::steady_clock::time_point> m_end;
};
}  // namespace Divero
}  // namespace Orlek
