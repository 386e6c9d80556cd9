// The queue of the threads waiting for a CriticalSection, kept outside the sections.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Orlek
{
namespace Support
{
namespace SectionQueue
{

// Whether the calling thread holds in_mutex (a recursive mutex of the C library).
bool IsHeldByCaller(pthread_mutex_t& in_mutex);

// Locks in_mutex unless in_wait passes first (read on the monotonic clock); whether it locked.
bool LockWithin(pthread_mutex_t& io_mutex, std::chrono::nanoseconds in_wait);

// One thread's place in a section's queue, from its construction (counted in the section's count) to its
// end. The queues of all sections share a few buckets chosen by the section's address, each with its own
// small lock, which no other lock is taken under: nothing of a section grows, and a section that nobody
// waits for costs nothing here.
class Turn
{
public:
    Turn(const void* in_section, std::atomic<std::uint32_t>& io_queued);
    // A reservation: a thread behind it for which in_isPassedBy(in_context) answers true goes ahead of it,
    // until Adopt makes it a plain turn.
    Turn(const void* in_section, std::atomic<std::uint32_t>& io_queued, bool (*in_isPassedBy)(const void*),
         const void* in_context);
    ~Turn();

    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    // Waits until no thread queued before this one for the same section is left.
    void AwaitFirst();
    // The same, for in_wait at most; whether the turn is this one's.
    bool AwaitFirstWithin(std::chrono::nanoseconds in_wait);

    // The reserving thread waits here for its own entry: nobody passes the turn any more.
    void Adopt();

    // The bucket's list.
    const void* m_section;
    Turn* m_next = nullptr;
    // Under the bucket's gate; null for a plain turn.
    bool (*m_isPassedBy)(const void*) = nullptr;
    const void* m_passContext = nullptr;

private:
    std::atomic<std::uint32_t>& m_queued;
    struct Bucket& m_bucket;
};

}  // namespace SectionQueue
}  // namespace Support
}  // namespace Orlek
