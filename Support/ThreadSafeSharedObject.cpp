/*
 * Keeps an atomic reference count for shared objects and deletes the object when Release brings
 * the count to zero.
 */
#include "Support/ThreadSafeSharedObject.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{
ThreadSafeSharedObject::~ThreadSafeSharedObject()
{
    ORLEK_ASSERT(!m_refCount);
}

void ThreadSafeSharedObject::Retain() const
{
    std::uint32_t current = m_refCount.load();
    std::uint32_t next;
    do
    {
        // A failed exchange reloads current, so next is computed again from the fresh count.
        next = current + 1;
    } while (!m_refCount.compare_exchange_weak(current, next));
    // Zero here means the count wrapped: 4294967295 + 1 gives 0 in 32 bits.
    if (0 == next)
    {
        orlek_abort(__func__, __FILE__, __LINE__, "%s",
                    "Incrementing the refcount should never result in 0.");
    }
}

void ThreadSafeSharedObject::Release() const
{
    std::uint32_t current = m_refCount.load();
    std::uint32_t next;
    do
    {
        next = current - 1;
    } while (!m_refCount.compare_exchange_weak(current, next));
    if (0 == next)
    {
        OnFinalRelease();
    }
}

void ThreadSafeSharedObject::OnFinalRelease() const
{
    ORLEK_ASSERT(!m_refCount);
    delete this;
}
}  // namespace Support
}  // namespace Orlek
