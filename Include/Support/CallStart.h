// The start of the application's call whose work runs on a thread, for the query timeout.
#pragma once

#include <chrono>
#include <optional>

namespace Orlek
{
namespace Support
{

// Set, for the length of an application's call that may run a query, on the thread doing its work: the
// calling thread for a synchronous run, the pool worker for an asynchronous one. A query timeout counts
// from the application's call, not from the moment the work came to its query (after a wait for the
// statement, or for a worker). An outer scope's start stands: the call the application made began first.
class CallStartScope
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit CallStartScope(std::optional<TimePoint> in_start) : m_outer(t_start)
    {
        if (!t_start)
        {
            t_start = in_start;
        }
    }
    ~CallStartScope() { t_start = m_outer; }

    CallStartScope(const CallStartScope&) = delete;
    CallStartScope& operator=(const CallStartScope&) = delete;

    // The start of the application's call the calling thread works for; none outside such a call.
    static std::optional<TimePoint> Current() { return t_start; }

private:
    const std::optional<TimePoint> m_outer;
    static inline thread_local std::optional<TimePoint> t_start;
};

}  // namespace Support
}  // namespace Orlek
