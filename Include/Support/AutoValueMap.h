#pragma once

#include "Support/AutoPtr.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace Orlek
{
namespace Support
{
// An ordered map whose values are owned by the map.
template <typename Key, typename Value, typename Compare = std::less<Key>,
          typename Allocator = std::allocator<std::pair<const Key, Value*>>,
          typename Deallocator = AutoPtr_DefaultDeallocator<Value>>
class AutoValueMap
{
public:
    typedef std::map<Key, Value*, Compare, Allocator> MapType;
    typedef typename MapType::iterator iterator;
    typedef typename MapType::const_iterator const_iterator;
    typedef typename MapType::size_type size_type;

    AutoValueMap() {}

    AutoValueMap(const AutoValueMap&) = delete;
    AutoValueMap& operator=(const AutoValueMap&) = delete;

    ~AutoValueMap() { FreeAll(); }

    // Inserts or replaces; a replaced value is freed. Ownership of in_value
    // passes in every case, also when the insertion fails.
    iterator TakeOwnership(const Key& in_key, Value* in_value)
    {
        iterator found = m_map.find(in_key);
        if (found != m_map.end())
        {
            Value* old = found->second;
            found->second = in_value;
            if (old != in_value)
            {
                Deallocator::Free(old);
            }
            return found;
        }
        try
        {
            return m_map.insert(std::make_pair(in_key, in_value)).first;
        }
        catch (...)
        {
            Deallocator::Free(in_value);
            throw;
        }
    }

    // The holder keeps its value until the insertion succeeded; on an existing
    // key it receives the old value, which is freed when the holder ends.
    iterator TakeOwnership(const Key& in_key, AutoPtr<Value, Deallocator> in_value)
    {
        iterator found = m_map.find(in_key);
        if (found != m_map.end())
        {
            Value* old = found->second;
            found->second = in_value.Detach();
            if (old != found->second)
            {
                in_value.Attach(old);
            }
            return found;
        }
        iterator inserted = m_map.insert(std::make_pair(in_key, in_value.Get())).first;
        in_value.Detach();
        return inserted;
    }

    // Frees every value in key order, then empties the map.
    void DeleteClear()
    {
        FreeAll();
        m_map.clear();
    }

    const MapType& GetMap() const { return m_map; }

    iterator find(const Key& in_key) { return m_map.find(in_key); }
    const_iterator find(const Key& in_key) const { return m_map.find(in_key); }
    size_type count(const Key& in_key) const { return m_map.count(in_key); }
    size_type size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    void FreeAll()
    {
        for (iterator it = m_map.begin(); it != m_map.end(); ++it)
        {
            Value* value = it->second;
            it->second = nullptr;
            Deallocator::Free(value);
        }
    }

    MapType m_map;
};
}  // namespace Support
}  // namespace Orlek
