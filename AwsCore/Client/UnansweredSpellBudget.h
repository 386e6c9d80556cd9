// How long one request keeps trying an endpoint that takes no connection, retries included.
#pragma once

#include <chrono>

namespace Aws
{
namespace Client
{
// An endpoint that takes no connection (refused, unresolved, connect timeout) is tried for at most
// the connect timeout in all: the first failed attempt, the retries and the waits between them.
// The retry strategy still decides whether and when to retry; a failure the endpoint itself
// answered (throttling, a server error) is never cut short here, and ends the unreachable spell.
class UnreachableEndpointBudget
{
public:
    using Clock = std::chrono::steady_clock;

    // A connect timeout of 0 or below sets no limit beyond the strategy's.
    explicit UnreachableEndpointBudget(long in_connectTimeoutMs);

    // After an attempt begun at in_attemptStart that reached no endpoint: whether a retry after a
    // wait of in_delayMs from in_now still begins inside the budget.
    bool AllowsRetry(Clock::time_point in_attemptStart, long in_delayMs, Clock::time_point in_now);

    // The endpoint answered: a later unreachable spell has a budget of its own.
    void Reset() { m_isSpellOpen = false; }

    // The connect timeout of an attempt that begins at in_attemptStart: what is left of the budget,
    // at least 1 ms; 0 (the client's own) outside an unreachable spell or without a limit.
    long ConnectTimeoutMs(Clock::time_point in_attemptStart) const;

private:
    long m_limitMs;
    bool m_isSpellOpen = false;
    Clock::time_point m_spellStart;
};
}  // namespace Client
}  // namespace Aws
