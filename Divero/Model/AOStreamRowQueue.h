// The bounded queue of stream lines between the stream producer and the result set.
#pragma once

#include "Support/Semaphore.h"
#include "Support/SynchronousQueue.h"

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace Divero
{
class AOStreamRowBuffer;

// A line takes a slot and waits for one; the end marker takes none, so it can
// always be queued, also when every slot is taken and nobody takes lines any more.
class AOStreamRowQueue
{
public:
    // A capacity below 1 is taken as 1: with none no line could ever pass.
    explicit AOStreamRowQueue(std::int32_t in_capacity);
    ~AOStreamRowQueue();

    AOStreamRowQueue(const AOStreamRowQueue&) = delete;
    AOStreamRowQueue& operator=(const AOStreamRowQueue&) = delete;

    // Queues a line once a slot is free; false (the line not taken) once the
    // queue is closed. The queue owns a queued line until it is taken.
    bool Put(AOStreamRowBuffer* in_line);

    void PutEndMarker();

    // The next line or end marker, waiting for one; the caller owns it.
    AOStreamRowBuffer* Take();

    // No more lines are accepted; a Put waiting for a slot gives up within 50 ms.
    void Close();

    // Frees every line still queued.
    void Drain();

private:
    Support::SynchronousQueue<AOStreamRowBuffer*> m_items;
    Support::Semaphore m_freeSlots;
    std::atomic<bool> m_isClosed;
};
}  // namespace Divero
}  // namespace Orlek
