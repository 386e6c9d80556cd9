#include "Support/InterruptibleCriticalSection.h"

#include "Support/CancelCheck.h"

#include <time.h>

#if defined(__SANITIZE_THREAD__)
#define ORLEK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORLEK_THREAD_SANITIZER 1
#endif
#endif

#ifdef ORLEK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace Orlek
{
namespace Support
{
namespace
{
const long NS_PER_SECOND = 1000L * 1000L * 1000L;

timespec MonotonicDeadline(std::chrono::nanoseconds in_wait)
{
    timespec deadline = {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(in_wait.count() / NS_PER_SECOND);
    deadline.tv_nsec += static_cast<long>(in_wait.count() % NS_PER_SECOND);
    if (deadline.tv_nsec >= NS_PER_SECOND)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= NS_PER_SECOND;
    }
    return deadline;
}

// The sanitizer's runtime knows only the wall-clock timed lock, so it is told of this one by hand.
int LockBefore(pthread_mutex_t& io_mutex, const timespec& in_monotonicDeadline)
{
#ifdef ORLEK_THREAD_SANITIZER
    __tsan_mutex_pre_lock(&io_mutex, __tsan_mutex_try_lock);
    const int result = pthread_mutex_clocklock(&io_mutex, CLOCK_MONOTONIC, &in_monotonicDeadline);
    __tsan_mutex_post_lock(&io_mutex,
                           __tsan_mutex_try_lock | ((0 == result) ? 0u : __tsan_mutex_try_lock_failed), 0);
    return result;
#else
    return pthread_mutex_clocklock(&io_mutex, CLOCK_MONOTONIC, &in_monotonicDeadline);
#endif
}
}  // namespace

bool InterruptibleCriticalSection::TryEnterBriefly()
{
    // An idle section is taken without reading the clock.
    if (0 == pthread_mutex_trylock(&m_mutex))
    {
        return true;
    }
    // The timed wait sleeps in the kernel and wakes as soon as the holder leaves; the deadline only
    // bounds how late the caller looks at its give-up condition. It is read on the monotonic clock: a
    // step of the wall clock neither stretches the wait nor cuts it short.
    return 0 == LockBefore(m_mutex, MonotonicDeadline(CANCEL_CHECK_INTERVAL));
}
}  // namespace Support
}  // namespace Orlek
