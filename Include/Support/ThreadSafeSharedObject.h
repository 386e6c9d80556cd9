#pragma once

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace Support
{
// Base of objects with many owners. The count is changed lock-free; the
// holder that drops the last reference runs OnFinalRelease.
class ThreadSafeSharedObject
{
public:
    ThreadSafeSharedObject() : m_refCount(0) {}

    // A copy is a new object: it starts without holders.
    ThreadSafeSharedObject(const ThreadSafeSharedObject&) : m_refCount(0) {}

    ThreadSafeSharedObject& operator=(const ThreadSafeSharedObject&) { return *this; }

    virtual ~ThreadSafeSharedObject();

    void Retain() const;

    void Release() const;

protected:
    // The default deletes the object; subclasses may pool or recycle it.
    virtual void OnFinalRelease() const;

private:
    mutable std::atomic<std::uint32_t> m_refCount;
};
}  // namespace Support
}  // namespace Orlek
