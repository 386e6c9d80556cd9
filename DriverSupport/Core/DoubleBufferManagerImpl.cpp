// The producer thread behind the double-buffer manager's C interface.
#include "DriverSupport/Core/DoubleBufferManagerImpl.h"

namespace Orlek
{
namespace DriverSupport
{

namespace
{

// Every wait of the producer is this long and followed by a stop check.
const std::uint32_t WAIT_MILLISECONDS = 50;

DoubleBufferManagerImpl* Impl(DBMHandle in_manager)
{
    return static_cast<DoubleBufferManagerImpl*>(in_manager);
}

}  // namespace

DoubleBufferManagerImpl::DoubleBufferManagerImpl()
    : m_callback(nullptr), m_userData(nullptr), m_bound(0), m_isStopRequested(false)
{
}

DoubleBufferManagerImpl::~DoubleBufferManagerImpl()
{
    // The producer uses the queues: it must end before they go.
    StopProducing();
    try
    {
        Join();
    }
    catch (...)
    {
        // A failed wait leaves nothing more to do here.
    }
    if (!m_filled.IsNull())
    {
        Drain();
    }
}

void DoubleBufferManagerImpl::AllowBufferToBePopulated(void* in_buffer)
{
    m_empty.Enqueue(in_buffer);
}

void DoubleBufferManagerImpl::Begin()
{
    m_bound = static_cast<std::uint32_t>(m_empty.GetSize());
    m_filled.Attach(new Support::BoundedSynchronousQueue<void*>(m_bound));
    Start();
}

void* DoubleBufferManagerImpl::GetNextBuffer()
{
    if (m_filled.IsNull() || IsStopped())
    {
        return nullptr;
    }
    void* buffer = nullptr;
    m_filled->Dequeue(buffer);
    // A buffer that raced with a stop is dropped like those still waiting.
    return IsStopped() ? nullptr : buffer;
}

void DoubleBufferManagerImpl::StopProducing()
{
    if (m_filled.IsNull())
    {
        return;
    }
    m_isStopRequested = true;
    Stop();
    Drain();
    QueueEndMarker();
    // Ends the producer's current wait for an empty buffer early.
    m_empty.Enqueue(nullptr);
}

void DoubleBufferManagerImpl::DoStop()
{
    m_isStopRequested = true;
}

void DoubleBufferManagerImpl::DoExecute()
{
    while (!IsStopped())
    {
        void* buffer = nullptr;
        if (!TakeEmptyBuffer(buffer))
        {
            return;
        }
        const std::int32_t filled = m_callback(this, m_userData, buffer);
        if (IsStopped())
        {
            return;
        }
        if (0 == filled)
        {
            QueueEndMarker();
            return;
        }
        if (!Deliver(buffer))
        {
            return;
        }
    }
}

bool DoubleBufferManagerImpl::TakeEmptyBuffer(void*& out_buffer)
{
    for (;;)
    {
        const bool isTaken = m_empty.Dequeue(out_buffer, WAIT_MILLISECONDS);
        if (IsStopped())
        {
            return false;
        }
        if (isTaken)
        {
            return true;
        }
    }
}

bool DoubleBufferManagerImpl::Deliver(void* in_buffer)
{
    return m_filled->EnqueueUnless(
        in_buffer, [this] { return IsStopped(); }, WAIT_MILLISECONDS);
}

void DoubleBufferManagerImpl::QueueEndMarker()
{
    m_filled->EnqueueWithoutSlot(nullptr);
}

void DoubleBufferManagerImpl::Drain()
{
    // A consumer blocked on another thread may take an item first, so no wait here is unbounded.
    void* buffer = nullptr;
    while (m_filled->Dequeue(buffer, 1))
    {
        // Each buffer taken gives its slot back; the buffers belong to the caller.
    }
}

}  // namespace DriverSupport
}  // namespace Orlek

using Orlek::DriverSupport::DoubleBufferManagerImpl;

extern "C" {

DBMHandle DBMCreate()
{
    return new DoubleBufferManagerImpl();
}

void DBMAllowBufferToBePopulated(DBMHandle in_manager, void* in_buffer)
{
    Orlek::DriverSupport::Impl(in_manager)->AllowBufferToBePopulated(in_buffer);
}

void DBMSetRequestBufferCallback(DBMHandle in_manager, DBMRequestBufferCallback in_callback)
{
    Orlek::DriverSupport::Impl(in_manager)->SetRequestBufferCallback(in_callback);
}

void DBMSetUserData(DBMHandle in_manager, void* in_userData)
{
    Orlek::DriverSupport::Impl(in_manager)->SetUserData(in_userData);
}

void DBMBegin(DBMHandle in_manager)
{
    Orlek::DriverSupport::Impl(in_manager)->Begin();
}

void* DBMGetNextBuffer(DBMHandle in_manager)
{
    return Orlek::DriverSupport::Impl(in_manager)->GetNextBuffer();
}

void DBMStop(DBMHandle in_manager)
{
    Orlek::DriverSupport::Impl(in_manager)->StopProducing();
}

void DBMJoin(DBMHandle in_manager)
{
    Orlek::DriverSupport::Impl(in_manager)->Join();
}

void DBMDestroy(DBMHandle in_manager)
{
    delete Orlek::DriverSupport::Impl(in_manager);
}
}
