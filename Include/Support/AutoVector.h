#pragma once

#include "Support/AutoPtr.h"

#include <cstddef>
#include <vector>

namespace Orlek
{
namespace Support
{
// A vector of object pointers, each owned by the vector; a slot may be null.
template <typename T, typename Deallocator = AutoPtr_DefaultDeallocator<T>>
class AutoVector
{
public:
    typedef std::vector<T*> VectorType;
    typedef typename VectorType::iterator iterator;
    typedef typename VectorType::const_iterator const_iterator;
    typedef typename VectorType::size_type size_type;

    AutoVector() {}

    AutoVector(const AutoVector&) = delete;
    AutoVector& operator=(const AutoVector&) = delete;

    ~AutoVector() { FreeFrom(0); }

    // Frees every object, first slot to last, and empties the vector; the capacity stays.
    void DeleteClear()
    {
        FreeFrom(0);
        m_vector.clear();
    }

    void DeleteResize(size_type in_newSize, T* in_fill = nullptr)
    {
        if (0 == in_newSize)
        {
            DeleteClear();
            return;
        }
        if (in_newSize < m_vector.size())
        {
            FreeFrom(in_newSize);
        }
        m_vector.resize(in_newSize, in_fill);
    }

    // Ownership passes in every case: a failed append frees the object.
    T* TakeOwnership(T* in_object)
    {
        try
        {
            m_vector.push_back(in_object);
        }
        catch (...)
        {
            Deallocator::Free(in_object);
            throw;
        }
        return in_object;
    }

    const VectorType& GetVector() const { return m_vector; }

    size_type size() const { return m_vector.size(); }
    bool empty() const { return m_vector.empty(); }
    size_type capacity() const { return m_vector.capacity(); }
    void reserve(size_type in_capacity) { m_vector.reserve(in_capacity); }

    T* operator[](size_type in_index) const { return m_vector[in_index]; }
    T* back() const { return m_vector.back(); }

    iterator begin() { return m_vector.begin(); }
    iterator end() { return m_vector.end(); }
    const_iterator begin() const { return m_vector.begin(); }
    const_iterator end() const { return m_vector.end(); }

private:
    void FreeFrom(size_type in_first)
    {
        for (size_type i = in_first; i < m_vector.size(); ++i)
        {
            T* object = m_vector[i];
            m_vector[i] = nullptr;
            Deallocator::Free(object);
        }
    }

    VectorType m_vector;
};
}  // namespace Support
}  // namespace Orlek
