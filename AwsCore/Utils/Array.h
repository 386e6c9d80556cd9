// A sized array with the element access that the clients use.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Aws
{
namespace Utils
{
// Wraps a std::vector as a sized buffer, with ByteBuffer as the form for raw bytes. Access by
// GetItem or by index goes through at(), so an index at or past the length throws
// std::out_of_range, while the pointer from GetUnderlyingData has no such check.
template <typename T>
class Array
{
public:
    Array() = default;
    // Elements are value-initialized: a ByteBuffer of size 4 starts as four zero bytes.
    explicit Array(std::size_t in_size) : m_items(in_size) {}
    // Copies the elements; in_data must point to at least in_size of them.
    Array(const T* in_data, std::size_t in_size) : m_items(in_data, in_data + in_size) {}
    explicit Array(std::vector<T> in_items) : m_items(std::move(in_items)) {}

    std::size_t GetLength() const { return m_items.size(); }
    const T& GetItem(std::size_t in_index) const { return m_items.at(in_index); }
    T& GetItem(std::size_t in_index) { return m_items.at(in_index); }
    const T& operator[](std::size_t in_index) const { return m_items.at(in_index); }
    T& operator[](std::size_t in_index) { return m_items.at(in_index); }
    T* GetUnderlyingData() { return m_items.data(); }
    const T* GetUnderlyingData() const { return m_items.data(); }
    const std::vector<T>& GetItems() const { return m_items; }

    bool operator==(const Array& in_other) const { return m_items == in_other.m_items; }
    bool operator!=(const Array& in_other) const { return m_items != in_other.m_items; }

private:
    std::vector<T> m_items;
};

using ByteBuffer = Array<unsigned char>;
}  // namespace Utils
}  // namespace Aws
