// The bounded queue of stream lines between the stream producer and the result set.
#pragma once

#include <condition_variable>
#include "Support/Mutex.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
class AOStreamRowBuffer;

// Lines cross between the threads in buffers of many: the producer queues the row lines of a
// whole response as one buffer, so neither side locks or wakes the other once per line, and no
// line is copied on its way. A buffer takes room for its lines and its bytes, and waits for it;
// it holds its room until the consumer gives it back, so the bound counts every line the
// application has yet to read. The end marker takes no room, so it can always be queued, also
// when the queue is full and nobody takes buffers any more. The bytes bound the memory that wide
// lines hold where the line count alone would let it grow with the width; a buffer with more
// lines or bytes than the whole bound still passes, alone.
//
// The block of a buffer the consumer has read may be given back; the producer fills it again, so a
// result's responses share a few blocks rather than each allocating (and faulting in) its own.
class AOStreamRowQueue
{
public:
    // The bytes of queued buffers (their storage) that the producer may run ahead by.
    static const std::size_t DEFAULT_BYTE_LIMIT = 4 * 1024 * 1024;

    // A capacity below 1 is taken as 1: with none no line could ever pass.
    explicit AOStreamRowQueue(std::int32_t in_capacity, std::size_t in_byteLimit = DEFAULT_BYTE_LIMIT);
    ~AOStreamRowQueue();

    AOStreamRowQueue(const AOStreamRowQueue&) = delete;
    AOStreamRowQueue& operator=(const AOStreamRowQueue&) = delete;

    // Producer: the block of a buffer the consumer gave back, swapped into io_block (which it
    // leaves as it is when there is none). While two blocks are held it waits for one to come
    // back, or for the queue to close.
    void ReuseBlock(std::string& io_block);

    // Producer: queues a buffer of in_lines lines once there is room for them and its bytes;
    // false (the buffer not taken) once the queue is closed. The queue owns a queued buffer
    // until it is taken.
    bool Put(AOStreamRowBuffer* in_buffer, std::size_t in_lines);

    // Producer: queues the end marker after every buffer put; no buffer is kept for reuse after it.
    void PutEndMarker();

    // Consumer: the next buffer or end marker, waiting for one; the caller owns it.
    AOStreamRowBuffer* Take();

    // Consumer: a taken buffer that is no longer read: its room is freed, and its block kept for
    // the producer to reuse, or freed.
    void GiveBack(AOStreamRowBuffer* in_buffer);

    // No more buffers are accepted; a Put waiting for room gives up at once.
    void Close();

    // Frees every buffer still queued or kept for reuse; the producer must have ended.
    void Drain();

private:
    struct Entry
    {
        AOStreamRowBuffer* m_buffer;
        std::size_t m_lines;
        // The bytes its room holds; an end marker holds none.
        std::size_t m_bytes;
    };

    bool HasRoomFor(std::size_t in_lines, std::size_t in_bytes) const;
    // Queued and taken buffers that hold lines.
    std::size_t HeldBlocks() const;

    const std::size_t m_capacity;
    const std::size_t m_byteLimit;
    Support::Mutex m_lock{Support::LockRank::STREAM_ROWS};
    Support::MutexCondition m_bufferQueued;
    Support::MutexCondition m_roomFreed;
    std::deque<Entry> m_queued;
    // Taken and not yet given back: the application has yet to read their lines.
    std::vector<Entry> m_taken;
    // The lines and bytes of the queued and the taken buffers.
    std::size_t m_heldLines;
    std::size_t m_heldBytes;
    // Blocks of given-back buffers kept for the producer to fill.
    std::vector<std::string> m_spareBlocks;
    bool m_isClosed;
    bool m_isKeepingSpares;
};
}  // namespace Divero
}  // namespace Orlek
