// A fake's wait on an execution latch (FakeExecutionLatch), as the data source answers it.
#include "fakes/DSI/FakeLatchWait.h"

#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "fakes/DSI/FakeExecutionLatch.h"

#include <stdexcept>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

void AwaitLatch(const std::string& in_path, const std::atomic<bool>& in_isCanceled, int in_seconds,
                const std::function<void()>& in_throwTimedOut)
{
    switch (FakeExecutionLatch::Wait(in_path, in_isCanceled, in_seconds))
    {
        case FakeExecutionLatch::Outcome::OPENED:
            return;
        case FakeExecutionLatch::Outcome::CANCELED:
            throw OperationCanceledException(Support::ODBC_ERROR, MSG_KEY("OperationCanceled"));
        case FakeExecutionLatch::Outcome::TIMED_OUT:
            break;
    }
    in_throwTimedOut();
    // A thrower that returned still must not let the wait pass as opened.
    throw std::logic_error("a latch's timeout threw nothing");
}

void AwaitLatch(const std::string& in_path, const std::atomic<bool>& in_isCanceled, int in_seconds,
                const char* in_what)
{
    AwaitLatch(in_path, in_isCanceled, in_seconds,
               [in_what]() { throw std::runtime_error(std::string(in_what) + "'s latch was never opened"); });
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
