// The bounded queue of stream lines between the stream producer and the result set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Orlek
{
namespace Divero
{
class AOStreamRowBuffer;

// A line takes a slot and its bytes, and waits for them; the end marker takes
// neither, so it can always be queued, also when every slot is taken and nobody
// takes lines any more. The bytes bound the memory that wide lines hold where
// the line count alone would let it grow with the width; a line longer than the
// whole byte bound still passes, alone.
//
// Lines cross between the threads in batches: the producer collects them and
// hands a batch over when it is full, before it waits (for a slot, for the
// service) and with the end marker; the consumer takes what was handed over
// under one lock and gives the slots of the lines it took back a batch at a time. So
// neither side locks or wakes the other once per line. Taken lines may be
// given back and are reused by the producer, so a line costs no allocation.
class AOStreamRowQueue
{
public:
    // The bytes of queued lines (their storage) that the producer may run ahead by.
    static const std::size_t DEFAULT_BYTE_LIMIT = 4 * 1024 * 1024;

    // A capacity below 1 is taken as 1: with none no line could ever pass.
    // in_byteLimit bounds the queued lines' bytes, and apart from it the bytes
    // of the given-back lines kept for reuse.
    explicit AOStreamRowQueue(std::int32_t in_capacity, std::size_t in_byteLimit = DEFAULT_BYTE_LIMIT);
    ~AOStreamRowQueue();

    AOStreamRowQueue(const AOStreamRowQueue&) = delete;
    AOStreamRowQueue& operator=(const AOStreamRowQueue&) = delete;

    // Producer: a line to fill, reused when the consumer gave one back.
    AOStreamRowBuffer* NewLine();

    // Producer: queues a line once a slot is free; false (the line not taken)
    // once the queue is closed. The queue owns a queued line until it is taken.
    bool Put(AOStreamRowBuffer* in_line);

    // Producer: hands the lines put so far to the consumer. Called before the
    // producer waits for anything else than a slot.
    void Flush();

    // Producer: queues the end marker after every line put, and hands them over.
    void PutEndMarker();

    // Consumer: the next line or end marker, waiting for one; the caller owns it.
    AOStreamRowBuffer* Take();

    // Consumer: a taken line that is no longer read, for the producer to reuse (or freed).
    void GiveBack(AOStreamRowBuffer* in_line);

    // No more lines are accepted; a Put waiting for a slot gives up at once.
    void Close();

    // Frees every line still queued or kept for reuse; the producer must have ended.
    void Drain();

private:
    struct Entry
    {
        AOStreamRowBuffer* m_line;
        // The bytes its slot holds; an end marker holds no slot.
        std::size_t m_bytes;
        bool m_holdsSlot;
    };

    bool ReserveSlots(std::size_t in_bytes);
    // Whether given-back lines of these bytes may be kept for reuse.
    bool IsSpareRoomFor(std::size_t in_keptBytes, std::size_t in_bytes) const;
    void HandOverLocked();
    void RefillTaken();
    void ReturnTakenLocked();

    const std::size_t m_capacity;
    const std::size_t m_byteLimit;
    // Given-back lines kept for reuse: as many as can be on their way. The
    // producer takes them before it allocates, so it allocates only while the
    // queue fills for the first time.
    const std::size_t m_spareLimit;
    std::atomic<bool> m_isClosed;
    // Whether m_givenBack holds lines, so the producer locks only to take some.
    std::atomic<bool> m_hasGivenBack;

    // Shared, under m_lock.
    std::mutex m_lock;
    std::condition_variable m_linesReady;
    std::condition_variable m_slotsFreed;
    std::size_t m_freeSlots;
    // Signed: a line longer than the whole bound takes more than there is.
    std::int64_t m_freeBytes;
    std::vector<Entry> m_handedOver;
    std::vector<AOStreamRowBuffer*> m_givenBack;
    std::size_t m_givenBackBytes;
    bool m_isConsumerWaiting;
    bool m_isProducerWaiting;

    // The producer's own.
    std::size_t m_reservedSlots;
    std::int64_t m_reservedBytes;
    std::vector<Entry> m_pending;
    std::vector<AOStreamRowBuffer*> m_spares;

    // The consumer's own.
    std::vector<Entry> m_taken;
    std::size_t m_nextTaken;
    std::size_t m_takenSlots;
    std::size_t m_takenBytes;
    std::vector<AOStreamRowBuffer*> m_returned;
    std::size_t m_returnedBytes;
};
}  // namespace Divero
}  // namespace Orlek
