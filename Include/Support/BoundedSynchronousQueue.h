// A synchronous queue with a bound on the items that take a slot; end markers may pass without one.
#pragma once

#include "Support/Semaphore.h"
#include "Support/SynchronousQueue.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
// A SynchronousQueue holding at most a fixed number of items: a producer
// blocks while the queue is full. No lock is held while waiting.
//
// An item queued with EnqueueWithoutSlot (an end marker, a stored error) takes
// no slot and gives none back when it is taken, so it can always be queued,
// also when every slot is taken and nobody takes items any more.
template <typename T>
class BoundedSynchronousQueue
{
public:
    explicit BoundedSynchronousQueue(std::uint32_t in_capacity) : m_freeSlots(in_capacity) {}

    BoundedSynchronousQueue(const BoundedSynchronousQueue&) = delete;
    BoundedSynchronousQueue& operator=(const BoundedSynchronousQueue&) = delete;

    void Enqueue(const T& in_item)
    {
        m_freeSlots.Down();
        m_queue.Enqueue(Entry{in_item, true});
    }

    // False, without enqueuing, when no slot came free in time.
    bool Enqueue(const T& in_item, std::uint32_t in_milliseconds)
    {
        if (!m_freeSlots.Down(in_milliseconds))
        {
            return false;
        }
        m_queue.Enqueue(Entry{in_item, true});
        return true;
    }

    // Waits for a free slot in waits of in_pollMilliseconds, asking in_isGivenUp()
    // before each; false, without enqueuing, once it answers true.
    template <typename GiveUp>
    bool EnqueueUnless(const T& in_item, GiveUp in_isGivenUp, std::uint32_t in_pollMilliseconds)
    {
        while (!in_isGivenUp())
        {
            if (Enqueue(in_item, in_pollMilliseconds))
            {
                return true;
            }
        }
        return false;
    }

    // Queues at once, whatever the free slots.
    void EnqueueWithoutSlot(const T& in_item) { m_queue.Enqueue(Entry{in_item, false}); }

    void Dequeue(T& out_item)
    {
        Entry entry;
        m_queue.Dequeue(entry);
        out_item = Release(entry);
    }

    // False, taking nothing, when no item came in time (0 waits without limit).
    bool Dequeue(T& out_item, std::uint32_t in_milliseconds)
    {
        Entry entry;
        if (!m_queue.Dequeue(entry, in_milliseconds))
        {
            return false;
        }
        out_item = Release(entry);
        return true;
    }

    std::size_t GetSize() { return m_queue.GetSize(); }

private:
    struct Entry
    {
        T m_item;
        bool m_holdsSlot;
    };

    const T& Release(const Entry& in_entry)
    {
        if (in_entry.m_holdsSlot)
        {
            m_freeSlots.Up();
        }
        return in_entry.m_item;
    }

    Semaphore m_freeSlots;
    SynchronousQueue<Entry> m_queue;
};
}  // namespace Support
}  // namespace Orlek
