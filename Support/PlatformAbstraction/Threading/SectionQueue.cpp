// The queue of the threads waiting for a CriticalSection, kept outside the sections.
#include "SectionQueue.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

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

#ifndef __GLIBC__
#error "SectionQueue::IsHeldByCaller reads the owner that the GNU C library keeps in a mutex"
#endif

namespace Orlek
{
namespace Support
{
namespace SectionQueue
{

// Plain data, constant-initialised: usable from the first lock a static initialiser takes, and nothing to
// destroy when the library is unloaded.
struct Bucket
{
    pthread_mutex_t m_gate = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_changed = PTHREAD_COND_INITIALIZER;
    Turn* m_first = nullptr;
    Turn* m_last = nullptr;
};

namespace
{

const std::size_t BUCKETS = 64;
Bucket s_buckets[BUCKETS];

Bucket& BucketOf(const void* in_section)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(in_section);
    return s_buckets[((address >> 6) ^ (address >> 12)) % BUCKETS];
}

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

// The bucket's gate is held.
bool IsFirstLocked(const Bucket& in_bucket, const Turn* in_turn)
{
    for (const Turn* turn = in_bucket.m_first; nullptr != turn; turn = turn->m_next)
    {
        if (turn->m_section != in_turn->m_section)
        {
            continue;
        }
        // A reservation whose thread waits for the caller is passed, with every turn behind it: those came
        // after that thread began to wait, so they wait for the caller too, and would wait for ever if the
        // caller waited for them. Asked of the caller's own state, which does not change while it waits here.
        return (turn == in_turn) || ((nullptr != turn->m_isPassedBy) && turn->m_isPassedBy(turn->m_passContext));
    }
    return false;
}

class GateLock
{
public:
    explicit GateLock(Bucket& io_bucket) : m_bucket(io_bucket) { pthread_mutex_lock(&m_bucket.m_gate); }
    ~GateLock() { pthread_mutex_unlock(&m_bucket.m_gate); }

    GateLock(const GateLock&) = delete;
    GateLock& operator=(const GateLock&) = delete;

private:
    Bucket& m_bucket;
};

}  // namespace

// The library keeps the owner's thread id in the mutex from its lock to its last unlock (a condition's
// wait included): only the calling thread ever writes its own id there, so a match is the caller's hold.
bool IsHeldByCaller(pthread_mutex_t& in_mutex)
{
    return __atomic_load_n(&in_mutex.__data.__owner, __ATOMIC_RELAXED) == gettid();
}

// The sanitizer's runtime knows only the wall-clock timed lock, so it is told of this one by hand. The timed
// wait sleeps in the kernel and wakes as soon as the holder leaves; it is read on the monotonic clock: a step
// of the wall clock neither stretches the wait nor cuts it short.
bool LockWithin(pthread_mutex_t& io_mutex, std::chrono::nanoseconds in_wait)
{
    const timespec deadline = MonotonicDeadline(in_wait);
#ifdef ORLEK_THREAD_SANITIZER
    __tsan_mutex_pre_lock(&io_mutex, __tsan_mutex_try_lock);
    const int result = pthread_mutex_clocklock(&io_mutex, CLOCK_MONOTONIC, &deadline);
    __tsan_mutex_post_lock(&io_mutex, __tsan_mutex_try_lock | ((0 == result) ? 0u : __tsan_mutex_try_lock_failed),
                           0);
    return 0 == result;
#else
    return 0 == pthread_mutex_clocklock(&io_mutex, CLOCK_MONOTONIC, &deadline);
#endif
}

Turn::Turn(const void* in_section, std::atomic<std::uint32_t>& io_queued) : Turn(in_section, io_queued, nullptr, nullptr)
{
}

// Counted under the gate, before the thread looks at the section again: a holder that enters after this
// finds the count and queues behind.
Turn::Turn(const void* in_section, std::atomic<std::uint32_t>& io_queued, bool (*in_isPassedBy)(const void*),
           const void* in_context)
    : m_section(in_section), m_queued(io_queued), m_bucket(BucketOf(in_section))
{
    const GateLock gate(m_bucket);
    m_isPassedBy = in_isPassedBy;
    m_passContext = in_context;
    if (nullptr == m_bucket.m_last)
    {
        m_bucket.m_first = this;
    }
    else
    {
        m_bucket.m_last->m_next = this;
    }
    m_bucket.m_last = this;
    m_queued.fetch_add(1, std::memory_order_seq_cst);
}

void Turn::Adopt()
{
    const GateLock gate(m_bucket);
    m_isPassedBy = nullptr;
    m_passContext = nullptr;
}

Turn::~Turn()
{
    const GateLock gate(m_bucket);
    Turn* previous = nullptr;
    for (Turn* turn = m_bucket.m_first; this != turn; turn = turn->m_next)
    {
        previous = turn;
    }
    (nullptr == previous ? m_bucket.m_first : previous->m_next) = m_next;
    if (this == m_bucket.m_last)
    {
        m_bucket.m_last = previous;
    }
    m_queued.fetch_sub(1, std::memory_order_seq_cst);
    // The bucket's waiters look again; those of other sections wait on.
    pthread_cond_broadcast(&m_bucket.m_changed);
}

void Turn::AwaitFirst()
{
    const GateLock gate(m_bucket);
    while (!IsFirstLocked(m_bucket, this))
    {
        pthread_cond_wait(&m_bucket.m_changed, &m_bucket.m_gate);
    }
}

bool Turn::AwaitFirstWithin(std::chrono::nanoseconds in_wait)
{
    const timespec deadline = MonotonicDeadline(in_wait);
    const GateLock gate(m_bucket);
    while (!IsFirstLocked(m_bucket, this))
    {
        if (ETIMEDOUT == pthread_cond_clockwait(&m_bucket.m_changed, &m_bucket.m_gate, CLOCK_MONOTONIC, &deadline))
        {
            return IsFirstLocked(m_bucket, this);
        }
    }
    return true;
}

}  // namespace SectionQueue
}  // namespace Support
}  // namespace Orlek
