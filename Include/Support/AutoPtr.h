#pragma once

#include <type_traits>

namespace Orlek
{
namespace Support
{
template <typename T>
struct AutoPtr_DefaultDeallocator
{
    static void Free(const T* in_object) { delete in_object; }
};

// Single owner of one object. Copying transfers ownership and empties the
// source, so exactly one holder owns the object at any time.
template <typename T, typename Deallocator = AutoPtr_DefaultDeallocator<T>>
class AutoPtr
{
    template <typename U>
    using EnableFromDerived =
        typename std::enable_if<!std::is_same<U, T>::value && std::is_convertible<U*, T*>::value &&
                                std::is_same<Deallocator, AutoPtr_DefaultDeallocator<T>>::value>::type;

public:
    AutoPtr() : m_object(nullptr) {}

    explicit AutoPtr(T* in_object) : m_object(in_object) {}

    AutoPtr(AutoPtr& io_other) : m_object(io_other.Detach()) {}

    AutoPtr(AutoPtr&& io_other) noexcept : m_object(io_other.Detach()) {}

    // From a holder of a derived type; only between default policies, which
    // both delete through the pointer.
    template <typename U, typename = EnableFromDerived<U>>
    AutoPtr(AutoPtr<U>& io_other) : m_object(io_other.Detach())
    {
    }

    template <typename U, typename = EnableFromDerived<U>>
    AutoPtr(AutoPtr<U>&& io_other) : m_object(io_other.Detach())
    {
    }

    ~AutoPtr() { Deallocator::Free(m_object); }

    AutoPtr& operator=(AutoPtr& io_other)
    {
        if (this != &io_other)
        {
            Attach(io_other.Detach());
        }
        return *this;
    }

    AutoPtr& operator=(AutoPtr&& io_other) noexcept
    {
        if (this != &io_other)
        {
            Attach(io_other.Detach());
        }
        return *this;
    }

    template <typename U, typename = EnableFromDerived<U>>
    AutoPtr& operator=(AutoPtr<U>&& io_other)
    {
        Attach(io_other.Detach());
        return *this;
    }

    bool IsNull() const { return nullptr == m_object; }

    T* Get() const { return m_object; }

    // Holds the new object and frees the old one, unless they are the same.
    void Attach(T* in_object)
    {
        if (in_object != m_object)
        {
            T* old = m_object;
            m_object = in_object;
            Deallocator::Free(old);
        }
    }

    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    T* operator->() const { return m_object; }

    T& operator*() const { return *m_object; }

private:
    T* m_object;
};
}  // namespace Support
}  // namespace Orlek
