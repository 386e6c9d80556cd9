// The producer thread behind the double-buffer manager's C interface.
#pragma once

#include "DriverSupport/Core/DoubleBufferManager.h"
#include "Support/AutoPtr.h"
#include "Support/BoundedSynchronousQueue.h"
#include "Support/SynchronousQueue.h"
#include "Support/Thread.h"

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace DriverSupport
{

class DoubleBufferManagerImpl : public Support::Thread
{
public:
    DoubleBufferManagerImpl();
    ~DoubleBufferManagerImpl() override;

    void AllowBufferToBePopulated(void* in_buffer);
    void SetRequestBufferCallback(DBMRequestBufferCallback in_callback) { m_callback = in_callback; }
    void SetUserData(void* in_userData) { m_userData = in_userData; }
    void Begin();
    void* GetNextBuffer();
    void StopProducing();

protected:
    void DoExecute() override;
    void DoStop() override;

private:
    bool IsStopped() const { return m_isStopRequested.load(); }
    // False when stopped before a buffer (possibly null) came.
    bool TakeEmptyBuffer(void*& out_buffer);
    // False when stopped before a slot came free.
    bool Deliver(void* in_buffer);
    void QueueEndMarker();
    void Drain();

    // Filled buffers in fill order. A buffer takes a slot; an end marker (null)
    // takes none, so that it can always be queued, also with every slot taken.
    Support::AutoPtr<Support::BoundedSynchronousQueue<void*>> m_filled;
    Support::SynchronousQueue<void*> m_empty;
    DBMRequestBufferCallback m_callback;
    void* m_userData;
    std::uint32_t m_bound;
    std::atomic<bool> m_isStopRequested;
};

}  // namespace DriverSupport
}  // namespace Orlek
