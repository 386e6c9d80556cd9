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
        m_queue.Enqueue(in_item);
    }

    // False, without enqueuing, when no slot came free in time.
    bool Enqueue(const T& in_item, std::uint32_t in_milliseconds)
    {
        if (!m_freeSlots.Down(in_milliseconds))
        {
            return false;
        }
        m_queue.Enqueue(in_item);
        return true;
    }

    void Dequeue(T& out_item)
    {
        m_queue.Dequeue(out_item);
        m_freeSlots.Up();
    }

    std::size_t GetSize() { return m_queue.GetSize(); }

private:
    Semaphore m_freeSlots;
    SynchronousQueue<T> m_queue;
};
}  // namespace Support
}  // namespace Orlek
