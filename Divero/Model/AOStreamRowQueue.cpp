// Stream lines queued in batches with a bound on lines and on their bytes; end markers pass without a slot.
#include "Divero/Model/AOStreamRowQueue.h"

#include "Divero/Model/AOStreamRowBuffer.h"
#include "Support/AutoPtr.h"

#include <algorithm>

namespace Orlek
{
namespace Divero
{
namespace
{
// Lines the producer collects before it hands them over, and slots it takes at once.
const std::size_t BATCH_LINES = 256;
// Bytes the producer takes at once, and the consumer gives back at once.
const std::size_t BATCH_BYTES = 256 * 1024;
// A given-back line whose storage grew past this is freed rather than kept.
const std::size_t REUSED_LINE_BYTES = 64 * 1024;

// What a line holds in memory: its storage, not only its text.
std::size_t LineBytes(AOStreamRowBuffer* in_line)
{
    return sizeof(AOStreamRowBuffer) + in_line->GetLine().capacity();
}

void FreeLine(AOStreamRowBuffer* in_line)
{
    Support::AutoPtr<AOStreamRowBuffer> dropped(in_line);
}

template <typename Item, typename LineOf>
void FreeAll(std::vector<Item>& io_items, std::size_t in_from, LineOf in_lineOf)
{
    for (std::size_t i = in_from; i < io_items.size(); ++i)
    {
        FreeLine(in_lineOf(io_items[i]));
    }
    io_items.clear();
}
}  // namespace

AOStreamRowQueue::AOStreamRowQueue(std::int32_t in_capacity, std::size_t in_byteLimit)
    : m_capacity(static_cast<std::size_t>(std::max<std::int32_t>(in_capacity, 1))),
      m_byteLimit(in_byteLimit),
      m_spareLimit(m_capacity + BATCH_LINES),
      m_isClosed(false),
      m_hasGivenBack(false),
      m_freeSlots(m_capacity),
      m_freeBytes(static_cast<std::int64_t>(in_byteLimit)),
      m_givenBackBytes(0),
      m_isConsumerWaiting(false),
      m_isProducerWaiting(false),
      m_reservedSlots(0),
      m_reservedBytes(0),
      m_nextTaken(0),
      m_takenSlots(0),
      m_takenBytes(0),
      m_returnedBytes(0)
{
}

AOStreamRowQueue::~AOStreamRowQueue()
{
    Drain();
}

AOStreamRowBuffer* AOStreamRowQueue::NewLine()
{
    if (m_spares.empty() && m_hasGivenBack.load())
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_spares.swap(m_givenBack);
        m_givenBackBytes = 0;
        m_hasGivenBack.store(false);
    }
    if (m_spares.empty())
    {
        return new AOStreamRowBuffer();
    }
    AOStreamRowBuffer* line = m_spares.back();
    m_spares.pop_back();
    return line;
}

bool AOStreamRowQueue::Put(AOStreamRowBuffer* in_line)
{
    const std::size_t bytes = LineBytes(in_line);
    if (m_isClosed.load())
    {
        return false;
    }
    if (((0 == m_reservedSlots) || (m_reservedBytes < static_cast<std::int64_t>(bytes))) && !ReserveSlots(bytes))
    {
        return false;
    }
    --m_reservedSlots;
    m_reservedBytes -= static_cast<std::int64_t>(bytes);
    m_pending.push_back(Entry{in_line, bytes, true});
    if (m_pending.size() >= BATCH_LINES)
    {
        Flush();
    }
    return true;
}

bool AOStreamRowQueue::ReserveSlots(std::size_t in_bytes)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // What is left of the last reservation goes back first, so a reservation is one whole.
    m_freeSlots += m_reservedSlots;
    m_freeBytes += m_reservedBytes;
    m_reservedSlots = 0;
    m_reservedBytes = 0;
    const std::int64_t bytes = static_cast<std::int64_t>(in_bytes);
    // With nothing queued every byte is free, and then any line passes.
    auto hasRoom = [&]()
    { return (0 < m_freeSlots) && ((bytes <= m_freeBytes) || (static_cast<std::int64_t>(m_byteLimit) <= m_freeBytes)); };
    while (!hasRoom() && !m_isClosed.load())
    {
        // Slots come back only for lines the consumer can see.
        HandOverLocked();
        m_isProducerWaiting = true;
        m_slotsFreed.wait(lock);
        m_isProducerWaiting = false;
    }
    if (m_isClosed.load())
    {
        return false;
    }
    m_reservedSlots = std::min(m_freeSlots, BATCH_LINES);
    m_freeSlots -= m_reservedSlots;
    m_reservedBytes = std::max(bytes, std::min(m_freeBytes, static_cast<std::int64_t>(BATCH_BYTES)));
    m_freeBytes -= m_reservedBytes;
    return true;
}

void AOStreamRowQueue::Flush()
{
    if (m_pending.empty())
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    HandOverLocked();
}

void AOStreamRowQueue::PutEndMarker()
{
    m_pending.push_back(Entry{new AOStreamRowBuffer(), 0, false});
    Flush();
}

void AOStreamRowQueue::HandOverLocked()
{
    if (!m_pending.empty())
    {
        m_handedOver.insert(m_handedOver.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        if (m_isConsumerWaiting)
        {
            m_linesReady.notify_one();
        }
    }
}

AOStreamRowBuffer* AOStreamRowQueue::Take()
{
    if (m_nextTaken == m_taken.size())
    {
        RefillTaken();
    }
    const Entry entry = m_taken[m_nextTaken++];
    if (!entry.m_holdsSlot)
    {
        return entry.m_line;
    }
    m_takenBytes += entry.m_bytes;
    if ((++m_takenSlots >= BATCH_LINES) || (m_takenBytes >= BATCH_BYTES))
    {
        // A large batch gives its slots back as it goes, so the producer can read on meanwhile.
        std::lock_guard<std::mutex> lock(m_lock);
        ReturnTakenLocked();
    }
    return entry.m_line;
}

bool AOStreamRowQueue::IsSpareRoomFor(std::size_t in_keptBytes, std::size_t in_bytes) const
{
    return in_keptBytes + in_bytes <= m_byteLimit;
}

void AOStreamRowQueue::ReturnTakenLocked()
{
    m_freeSlots += m_takenSlots;
    m_freeBytes += static_cast<std::int64_t>(m_takenBytes);
    m_takenSlots = 0;
    m_takenBytes = 0;
    for (AOStreamRowBuffer* line : m_returned)
    {
        const std::size_t bytes = LineBytes(line);
        if ((m_givenBack.size() < m_spareLimit) && IsSpareRoomFor(m_givenBackBytes, bytes))
        {
            m_givenBack.push_back(line);
            m_givenBackBytes += bytes;
        }
        else
        {
            FreeLine(line);
        }
    }
    m_returned.clear();
    m_returnedBytes = 0;
    m_hasGivenBack.store(!m_givenBack.empty());
    if (m_isProducerWaiting)
    {
        m_slotsFreed.notify_one();
    }
}

void AOStreamRowQueue::RefillTaken()
{
    m_taken.clear();
    m_nextTaken = 0;
    std::unique_lock<std::mutex> lock(m_lock);
    ReturnTakenLocked();
    while (m_handedOver.empty())
    {
        m_isConsumerWaiting = true;
        m_linesReady.wait(lock);
        m_isConsumerWaiting = false;
    }
    m_taken.swap(m_handedOver);
}

void AOStreamRowQueue::GiveBack(AOStreamRowBuffer* in_line)
{
    if (nullptr == in_line)
    {
        return;
    }
    // The metadata line and long lines are not worth keeping.
    const std::size_t bytes = LineBytes(in_line);
    if (in_line->HasMetadata() || (in_line->GetLine().capacity() > REUSED_LINE_BYTES) ||
        (m_returned.size() >= m_spareLimit) || !IsSpareRoomFor(m_returnedBytes, bytes))
    {
        FreeLine(in_line);
        return;
    }
    m_returned.push_back(in_line);
    m_returnedBytes += bytes;
}

void AOStreamRowQueue::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isClosed.store(true);
    m_slotsFreed.notify_all();
}

void AOStreamRowQueue::Drain()
{
    auto lineOfEntry = [](const Entry& in_entry) { return in_entry.m_line; };
    auto lineItself = [](AOStreamRowBuffer* in_line) { return in_line; };
    std::lock_guard<std::mutex> lock(m_lock);
    FreeAll(m_taken, m_nextTaken, lineOfEntry);
    m_nextTaken = 0;
    FreeAll(m_handedOver, 0, lineOfEntry);
    FreeAll(m_pending, 0, lineOfEntry);
    FreeAll(m_givenBack, 0, lineItself);
    m_givenBackBytes = 0;
    FreeAll(m_spares, 0, lineItself);
    FreeAll(m_returned, 0, lineItself);
    m_returnedBytes = 0;
}
}  // namespace Divero
}  // namespace Orlek
