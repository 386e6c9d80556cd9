/*
 * Keeps one reference on the object for as long as a holder points to it, using the object's own
 * Retain and Release. Copying adds a reference, moving hands over the existing one, and copy or
 * raw-pointer assignment goes through Reset.
 */
#pragma once

#include "Support/ThreadSafeSharedObject.h"

namespace Orlek
{
namespace Support
{
// Holder of a ThreadSafeSharedObject: retains on copy, releases on destruction.
template <typename T>
class SharedPtr
{
public:
    SharedPtr() : m_object(nullptr) {}

    // Adds a reference of its own, so one the caller already owns is still the caller's to
    // release.
    SharedPtr(T* in_object) : m_object(in_object) { RetainHeld(); }

    SharedPtr(const SharedPtr& in_other) : m_object(in_other.m_object) { RetainHeld(); }

    // Reads through Get() because SharedPtr<U> is a different class whose m_object is private
    // here.
    template <typename U>
    SharedPtr(const SharedPtr<U>& in_other) : m_object(in_other.Get())
    {
        RetainHeld();
    }

    SharedPtr(SharedPtr&& io_other) noexcept : m_object(io_other.m_object) { io_other.m_object = nullptr; }

    ~SharedPtr() { ReleaseHeld(); }

    SharedPtr& operator=(const SharedPtr& in_other) { return Reset(in_other.m_object); }

    SharedPtr& operator=(T* in_object) { return Reset(in_object); }

    SharedPtr& operator=(SharedPtr&& io_other) noexcept
    {
        // On self-move, ReleaseHeld would drop the reference and leave this holder empty.
        if (this != &io_other)
        {
            ReleaseHeld();
            m_object = io_other.m_object;
            io_other.m_object = nullptr;
        }
        return *this;
    }

    // Borrowed pointer: no reference is added for the caller.
    T* Get() const { return m_object; }

    bool IsNull() const { return nullptr == m_object; }

    T* operator->() const { return m_object; }

    T& operator*() const { return *m_object; }

    bool operator==(const SharedPtr& in_other) const { return m_object == in_other.m_object; }

    bool operator!=(const SharedPtr& in_other) const { return m_object != in_other.m_object; }

private:
    SharedPtr& Reset(T* in_object)
    {
        // Retain first so that assigning an object to its own holder keeps it alive.
        if (nullptr != in_object)
        {
            in_object->Retain();
        }
        ReleaseHeld();
        m_object = in_object;
        return *this;
    }

    void RetainHeld()
    {
        if (nullptr != m_object)
        {
            m_object->Retain();
        }
    }

    void ReleaseHeld()
    {
        if (nullptr != m_object)
        {
            T* object = m_object;
            // Cleared before Release, so code run by the object's destruction finds this holder
            // already empty.
            m_object = nullptr;
            object->Release();
        }
    }

    T* m_object;
};
}  // namespace Support
}  // namespace Orlek
