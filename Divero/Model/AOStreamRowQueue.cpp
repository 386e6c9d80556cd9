// Stream lines queued a response at a time, with a bound on lines and on their bytes; end markers pass without room.
#include "Divero/Model/AOStreamRowQueue.h"
#include "Support/Mutex.h"

#include "Divero/Model/AOStreamRowBuffer.h"
#include "Support/AutoPtr.h"

#include <algorithm>

namespace Orlek
{
namespace Divero
{
namespace
{
// Blocks of given-back buffers kept: one lets the producer fill a block while the consumer reads
// another and a third waits between them, without allocating a block per response.
const std::size_t SPARE_BLOCKS = 1;
// Blocks held (queued, or taken and not given back) beyond which no new block is taken.
const std::size_t HELD_BLOCKS = 2;

// What a buffer holds in memory: its storage, not only its text.
std::size_t BufferBytes(AOStreamRowBuffer* in_buffer)
{
    return sizeof(AOStreamRowBuffer) + in_buffer->GetText().capacity();
}

void FreeBuffer(AOStreamRowBuffer* in_buffer)
{
    Support::AutoPtr<AOStreamRowBuffer> dropped(in_buffer);
}
}  // namespace

AOStreamRowQueue::AOStreamRowQueue(std::int32_t in_capacity, std::size_t in_byteLimit)
    : m_capacity(static_cast<std::size_t>(std::max<std::int32_t>(in_capacity, 1))),
      m_byteLimit(in_byteLimit),
      m_heldLines(0),
      m_heldBytes(0),
      m_isClosed(false),
      m_isKeepingSpares(true)
{
}

AOStreamRowQueue::~AOStreamRowQueue()
{
    Drain();
}

std::size_t AOStreamRowQueue::HeldBlocks() const
{
    auto isBlock = [](const Entry& in_entry) { return 0 != in_entry.m_lines; };
    return static_cast<std::size_t>(std::count_if(m_queued.begin(), m_queued.end(), isBlock) +
                                    std::count_if(m_taken.begin(), m_taken.end(), isBlock));
}

void AOStreamRowQueue::ReuseBlock(std::string& io_block)
{
    Support::MutexLock lock(m_lock);
    // While blocks are held, the next response waits for one to come back rather than take a new
    // one: so a result's blocks stay as many whichever thread runs ahead.
    m_roomFreed.wait(lock, [&]() { return m_isClosed || !m_spareBlocks.empty() || (HeldBlocks() < HELD_BLOCKS); });
    if (!m_spareBlocks.empty())
    {
        io_block.swap(m_spareBlocks.back());
        m_spareBlocks.pop_back();
    }
}

bool AOStreamRowQueue::HasRoomFor(std::size_t in_lines, std::size_t in_bytes) const
{
    // With no line held there is room for anything.
    return (0 == m_heldLines) ||
           ((m_heldLines + in_lines <= m_capacity) && (m_heldBytes + in_bytes <= m_byteLimit));
}

bool AOStreamRowQueue::Put(AOStreamRowBuffer* in_buffer, std::size_t in_lines)
{
    const std::size_t bytes = BufferBytes(in_buffer);
    Support::MutexLock lock(m_lock);
    m_roomFreed.wait(lock, [&]() { return m_isClosed || HasRoomFor(in_lines, bytes); });
    if (m_isClosed)
    {
        return false;
    }
    m_queued.push_back(Entry{in_buffer, in_lines, bytes});
    m_heldLines += in_lines;
    m_heldBytes += bytes;
    m_bufferQueued.notify_one();
    return true;
}

void AOStreamRowQueue::PutEndMarker()
{
    Support::AutoPtr<AOStreamRowBuffer> marker(new AOStreamRowBuffer());
    // Declared before the lock: the blocks are freed once it is let go.
    std::vector<std::string> spares;
    Support::MutexGuard lock(m_lock);
    m_queued.push_back(Entry{marker.Detach(), 0, 0});
    m_bufferQueued.notify_one();
    // Nothing more is filled: blocks are not kept while the application reads the last ones.
    m_isKeepingSpares = false;
    spares.swap(m_spareBlocks);
}

AOStreamRowBuffer* AOStreamRowQueue::Take()
{
    Support::MutexLock lock(m_lock);
    m_bufferQueued.wait(lock, [&]() { return !m_queued.empty(); });
    const Entry entry = m_queued.front();
    m_queued.pop_front();
    // Its lines are still ahead of the application until it is given back.
    if (0 != entry.m_bytes)
    {
        m_taken.push_back(entry);
    }
    return entry.m_buffer;
}

void AOStreamRowQueue::GiveBack(AOStreamRowBuffer* in_buffer)
{
    Support::AutoPtr<AOStreamRowBuffer> buffer(in_buffer);
    if (buffer.IsNull())
    {
        return;
    }
    Support::MutexGuard lock(m_lock);
    auto taken = std::find_if(m_taken.begin(), m_taken.end(),
                              [&](const Entry& in_entry) { return in_entry.m_buffer == in_buffer; });
    if (m_taken.end() != taken)
    {
        m_heldLines -= taken->m_lines;
        m_heldBytes -= taken->m_bytes;
        m_taken.erase(taken);
        m_roomFreed.notify_one();
    }
    // The metadata buffer's block is not worth keeping.
    if (!buffer->HasMetadata() && m_isKeepingSpares && (m_spareBlocks.size() < SPARE_BLOCKS))
    {
        m_spareBlocks.emplace_back();
        m_spareBlocks.back().swap(buffer->GetText());
    }
}

void AOStreamRowQueue::Close()
{
    Support::MutexGuard lock(m_lock);
    m_isClosed = true;
    m_roomFreed.notify_all();
}

void AOStreamRowQueue::Drain()
{
    Support::MutexGuard lock(m_lock);
    for (const Entry& entry : m_queued)
    {
        FreeBuffer(entry.m_buffer);
    }
    m_queued.clear();
    m_taken.clear();
    m_heldLines = 0;
    m_heldBytes = 0;
    m_spareBlocks.clear();
}
}  // namespace Divero
}  // namespace Orlek
