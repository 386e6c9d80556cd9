#pragma once

#include "Support/CriticalSection.h"
#include "Support/Semaphore.h"

#include <cstdint>
#include <deque>

namespace Orlek
{
namespace Support
{
// An unbounded FIFO between producer and consumer threads. The item
// semaphore is raised only after an item is queued, so a consumer never
// finds the queue empty after a successful Down. Items are not owned.
template <typename T>
class SynchronousQueue
{
public:
    SynchronousQueue() : m_itemCount(0) {}

    SynchronousQueue(const SynchronousQueue&) = delete;
    SynchronousQueue& operator=(const SynchronousQueue&) = delete;

    void Enqueue(const T& in_item)
    {
        {
            CriticalSectionLock lock(m_lock);
            m_items.push_back(in_item);
        }
        m_itemCount.Up();
    }

    void Dequeue(T& out_item)
    {
        m_itemCount.Down();
        TakeFront(out_item);
    }

    // A limit of 0 waits without a limit; false (item untouched) when the time ran out.
    bool Dequeue(T& out_item, std::uint32_t in_milliseconds)
    {
        if (0 == in_milliseconds)
        {
            m_itemCount.Down();
        }
        else if (!m_itemCount.Down(in_milliseconds))
        {
            return false;
        }
        TakeFront(out_item);
        return true;
    }

    std::size_t GetSize()
    {
        CriticalSectionLock lock(m_lock);
        return m_items.size();
    }

private:
    void TakeFront(T& out_item)
    {
        CriticalSectionLock lock(m_lock);
        out_item = m_items.front();
        m_items.pop_front();
    }

    CriticalSection m_lock{LockRank::QUEUE};
    Semaphore m_itemCount;
    std::deque<T> m_items;
};
}  // namespace Support
}  // namespace Orlek
