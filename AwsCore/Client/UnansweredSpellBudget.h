// How long one request keeps trying while its attempts go unanswered, retries included.
#pragma once

#include <chrono>

namespace Aws
{
namespace Client
{
// A spell of unanswered attempts of one kind is tried for at most the budget's limit in all: the
// first failed attempt, the retries and the waits between them. Two kinds have a budget each: an
// endpoint that takes no connection (refused, unresolved, connect timeout; the limit is the connect
// timeout) and a connection that goes the request timeout without a byte (the limit is twice the
// request timeout, so a stalled request is sent once more, not more). The retry strategy still
// decides whether and when to retry; a failure the endpoint itself answered (throttling, a server
// error) is never cut short here, and ends the spell.
class UnansweredSpellBudget
{
public:
    using Clock = std::chrono::steady_clock;

    // A limit of 0 or below sets none beyond the strategy's.
    explicit UnansweredSpellBudget(long in_limitMs);

    // After an unanswered attempt begun at in_attemptStart: whether a retry after a wait of
    // in_delayMs from in_now still begins inside the budget.
    bool AllowsRetry(Clock::time_point in_attemptStart, long in_delayMs, Clock::time_point in_now);

    // The endpoint answered: a later spell has a budget of its own.
    void Reset() { m_isSpellOpen = false; }

    // The connect timeout of an attempt that begins at in_attemptStart: what is left of the budget,
    // at least 1 ms; 0 (the client's own) outside a spell or without a limit.
    long ConnectTimeoutMs(Clock::time_point in_attemptStart) const;

private:
    long m_limitMs;
    bool m_isSpellOpen = false;
    Clock::time_point m_spellStart;
};
}  // namespace Client
}  // namespace Aws
