// Stream lines queued with a bound on lines only; end markers pass without a slot.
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
// How long a waiting Put sleeps before it looks at the closed flag again.
const std::uint32_t SLOT_WAIT_MS = 50;
}  // namespace

AOStreamRowQueue::AOStreamRowQueue(std::int32_t in_capacity)
    : m_freeSlots(static_cast<std::uint32_t>(std::max<std::int32_t>(in_capacity, 1))), m_isClosed(false)
{
}

AOStreamRowQueue::~AOStreamRowQueue()
{
    Drain();
}

bool AOStreamRowQueue::Put(AOStreamRowBuffer* in_line)
{
    while (!m_isClosed.load())
    {
        if (m_freeSlots.Down(SLOT_WAIT_MS))
        {
            m_items.Enqueue(in_line);
            return true;
        }
    }
    return false;
}

void AOStreamRowQueue::PutEndMarker()
{
    m_items.Enqueue(new AOStreamRowBuffer());
}

AOStreamRowBuffer* AOStreamRowQueue::Take()
{
    AOStreamRowBuffer* line = nullptr;
    m_items.Dequeue(line);
    if (!line->IsEndMarker())
    {
        m_freeSlots.Up();
    }
    return line;
}

void AOStreamRowQueue::Close()
{
    m_isClosed.store(true);
}

void AOStreamRowQueue::Drain()
{
    AOStreamRowBuffer* line = nullptr;
    while (m_items.Dequeue(line, 1))
    {
        Support::AutoPtr<AOStreamRowBuffer> dropped(line);
    }
}
}  // namespace Divero
}  // namespace Orlek
