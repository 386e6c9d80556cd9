// How often a waiting call looks at whether it is still wanted, and a sleep that ends as soon as it is not.
#pragma once

#include <chrono>
#include <functional>

namespace Orlek
{
namespace Support
{
// The longest any wait of a call goes without looking at its cancel: a sleep between polls or retries, a
// wait for a socket or a free transfer handle, a wait for the connection's lock. So a cancel is seen
// within this time wherever the call waits: short enough that a cancelled call ends long before anyone
// notices a delay, long enough that a waiting thread wakes only 50 times a second.
constexpr std::chrono::milliseconds CANCEL_CHECK_INTERVAL(20);

// Sleeps in_duration unless in_keepWaiting answers false first; it is asked at once and then at least
// every CANCEL_CHECK_INTERVAL (an empty one never ends the sleep early). Whether it slept it all.
bool SleepWhile(std::chrono::milliseconds in_duration, const std::function<bool()>& in_keepWaiting);
}  // namespace Support
}  // namespace Orlek
