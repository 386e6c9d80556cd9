#pragma once

#include "Support/AttributeData.h"
#include "Support/Mutex.h"

#include <map>
#include <utility>

namespace Orlek
{
namespace Support
{
// The lock of a store whose values are all set while its owner is built, before any other thread can
// reach it: reads need none.
struct SetOnlyWhileBuilt
{
    explicit SetOnlyWhileBuilt(LockRank) {}
    void lock() {}
    void unlock() {}
};

// The one way an attribute or property store keeps its values: each value is shared by the store and by
// every reader that holds it. A set replaces the store's share under the store's lock, and the replaced
// value ends with the last reader's share, so a reader on another thread never meets a deleted value. Every
// member takes the lock and calls nothing outside the map while it holds it (a replaced value is let go
// after the lock), so the lock is taken last whatever its caller holds. Held that briefly, and never entered
// twice, it is a plain mutex: a reader pays for no recursion and no queue, and nobody waits long behind it.
template <typename Key, typename Lock = Mutex>
class AttributeValueMap
{
public:
    typedef std::map<Key, AttributeValue> MapType;

    AttributeValueMap() {}

    AttributeValueMap(const AttributeValueMap&) = delete;
    AttributeValueMap& operator=(const AttributeValueMap&) = delete;

    // The value of the key, or null when none is set.
    AttributeValue Find(const Key& in_key) const
    {
        Guard guard(m_lock);
        typename MapType::const_iterator found = m_values.find(in_key);
        return (m_values.end() == found) ? AttributeValue() : found->second;
    }

    bool Contains(const Key& in_key) const
    {
        Guard guard(m_lock);
        return m_values.end() != m_values.find(in_key);
    }

    // Inserts or replaces. Takes ownership of in_value (not null), also when the insertion fails.
    void Set(const Key& in_key, AttributeData* in_value) { Set(in_key, AttributeValue(in_value)); }

    void Set(const Key& in_key, AttributeValue in_value)
    {
        {
            Guard guard(m_lock);
            m_values[in_key].swap(in_value);
        }
        // in_value now holds the replaced value: the store's share of it ends here, outside the lock.
    }

    // Every key with its value at one moment, for a caller to read at leisure.
    MapType Snapshot() const
    {
        Guard guard(m_lock);
        return m_values;
    }

    void Clear()
    {
        MapType old;
        {
            Guard guard(m_lock);
            old.swap(m_values);
        }
    }

private:
    class Guard
    {
    public:
        explicit Guard(Lock& io_lock) : m_held(io_lock) { m_held.lock(); }
        ~Guard() { m_held.unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Lock& m_held;
    };

    mutable Lock m_lock{LockRank::ATTRIBUTE_VALUES};
    MapType m_values;
};
}  // namespace Support
}  // namespace Orlek
