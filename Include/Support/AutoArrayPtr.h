/*
 * Frees the held array with delete[] when the holder ends or takes another, and moves pointer and
 * length together so that one holder frees it. A requested length of 0 allocates nothing and
 * leaves the pointer null.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace Orlek
{
namespace Support
{
// Single owner of an array allocated with new[], together with its length.
template <typename T>
class AutoArrayPtr
{
public:
    AutoArrayPtr() : m_length(0), m_array(nullptr) {}

    // Allocates in_length value-initialised elements.
    explicit AutoArrayPtr(std::uint64_t in_length)
        : m_length(in_length), m_array(0 == in_length ? nullptr : new T[in_length]())
    {
    }

    // The array must come from new[] or be null; the length is taken as given.
    AutoArrayPtr(T* in_array, std::uint64_t in_length) : m_length(in_length), m_array(in_array) {}

    AutoArrayPtr(const AutoArrayPtr&) = delete;
    AutoArrayPtr& operator=(const AutoArrayPtr&) = delete;

    AutoArrayPtr(AutoArrayPtr&& io_other) noexcept : m_length(io_other.m_length), m_array(io_other.m_array)
    {
        io_other.m_length = 0;
        io_other.m_array = nullptr;
    }

    AutoArrayPtr& operator=(AutoArrayPtr&& io_other) noexcept
    {
        if (this != &io_other)
        {
            // Frees this holder's old array; the source is emptied next, or both destructors would
            // delete the same array.
            Attach(io_other.m_array, io_other.m_length);
            io_other.m_length = 0;
            io_other.m_array = nullptr;
        }
        return *this;
    }

    ~AutoArrayPtr() { delete[] m_array; }

    // Takes the new array and frees the old one.
    void Attach(T* in_array, std::uint64_t in_length)
    {
        // Attaching the array already held changes only the length: Attach(Get(), 4) on 10
        // elements frees nothing and GetLength() then gives 4.
        if (in_array != m_array)
        {
            delete[] m_array;
            m_array = in_array;
        }
        m_length = in_length;
    }

    // The caller must free the result with delete[].
    T* Detach()
    {
        T* array = m_array;
        m_array = nullptr;
        m_length = 0;
        return array;
    }

    T* Get() const { return m_array; }

    std::uint64_t GetLength() const { return m_length; }

    bool IsNull() const { return nullptr == m_array; }

    // The index must be below the length; a const holder still gives writable elements.
    T& operator[](std::size_t in_index) const { return m_array[in_index]; }

private:
    std::uint64_t m_length;
    T* m_array;
};
}  // namespace Support
}  // namespace Orlek
