/*
 * Keeps one shared pointer to the process's log system behind a mutex: installing replaces it,
 * shutdown takes it out and flushes it, and readers get their own copy.
 */
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "Support/Mutex.h"

#include <mutex>

namespace Aws
{
namespace Utils
{
namespace Logging
{
namespace
{
struct LogSystemSlot
{
    Orlek::Support::Mutex lock{Orlek::Support::LockRank::AWS_LOGGING};
    std::shared_ptr<LogSystemInterface> logSystem;
};

LogSystemSlot& Slot()
{
    static LogSystemSlot* s_slot = new LogSystemSlot;  // outlives every static destructor that may log
    return *s_slot;
}
}  // namespace

void InitializeAWSLogging(const std::shared_ptr<LogSystemInterface>& in_logSystem)
{
    Orlek::Support::MutexGuard guard(Slot().lock);
    Slot().logSystem = in_logSystem;
}

void ShutdownAWSLogging()
{
    // Swapped out under the lock but flushed after its release, so a Flush() that logs can call
    // GetLogSystem() without taking the same lock again.
    std::shared_ptr<LogSystemInterface> old;
    {
        Orlek::Support::MutexGuard guard(Slot().lock);
        old.swap(Slot().logSystem);
    }
    if (old)
    {
        old->Flush();
    }
}

std::shared_ptr<LogSystemInterface> GetLogSystem()
{
    Orlek::Support::MutexGuard guard(Slot().lock);
    return Slot().logSystem;
}
}  // namespace Logging
}  // namespace Utils
}  // namespace Aws
