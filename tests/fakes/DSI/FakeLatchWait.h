// A fake's wait on an execution latch (FakeExecutionLatch), as the data source answers it.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Returns once the latch at in_path opens; throws the data source's cancel (HY008) when in_isCanceled
// rises first, and what in_throwTimedOut throws when the latch stays shut for in_seconds.
void AwaitLatch(const std::string& in_path, const std::atomic<bool>& in_isCanceled, int in_seconds,
                const std::function<void()>& in_throwTimedOut);

// As above; a latch that stays shut is a failure naming in_what.
void AwaitLatch(const std::string& in_path, const std::atomic<bool>& in_isCanceled, int in_seconds,
                const char* in_what);

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
