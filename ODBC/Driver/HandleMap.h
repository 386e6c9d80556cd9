// The map from handle numbers of one kind to the objects behind them.
#pragma once

#include "ODBC/Driver/HandleGenerator.h"
#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace Orlek
{
namespace ODBC
{

// Throws "TooManyHandles" (HY014): the generator has no number left.
[[noreturn]] void ThrowTooManyHandles();

// One kind of handle: numbers from the shared generator mapped to objects that
// the map does not own. Repeated lookups of one handle are answered from a
// one-entry cache without the lock; any removal empties it, so a lookup that
// follows the removal of its handle on another thread finds nothing.
template <typename T>
class HandleMap
{
public:
    explicit HandleMap(HandleGenerator<void*>* in_generator)
        : m_generator(in_generator), m_cacheVersion(0), m_cachedHandle(nullptr), m_cachedObject(nullptr)
    {
    }

    virtual ~HandleMap() {}

    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    void* GenerateHandle()
    {
        void* handle = m_generator->GenerateHandle();
        if (nullptr == handle)
        {
            ThrowTooManyHandles();
        }
        return handle;
    }

protected:
    // Issues a number and maps it in one step.
    void* AddWithNewHandle(T* in_object)
    {
        Support::CriticalSectionLock lock(m_lock);
        void* handle = GenerateHandle();
        Insert(handle, in_object);
        return handle;
    }

    // Maps a number issued earlier; a handle already mapped keeps its object.
    void AddUnderHandle(void* in_handle, T* in_object)
    {
        Support::CriticalSectionLock lock(m_lock);
        if (!IsMapped(in_handle))
        {
            Insert(in_handle, in_object);
        }
    }

    bool IsMapped(void* in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_handleMap.end() != m_handleMap.find(Key(in_handle));
    }

    // Null for a handle that is not mapped, the null handle included. The
    // cache's answer is inline in every exported frame; a miss calls out.
    T* Map(void* in_handle)
    {
        T* cached = nullptr;
        if (ReadCache(in_handle, cached))
        {
            return cached;
        }
        return MapLocked(in_handle);
    }

    // The map's answer under its lock, which also fills the cache.
    __attribute__((noinline)) T* MapLocked(void* in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        typename std::map<std::uintptr_t, T*>::const_iterator found = m_handleMap.find(Key(in_handle));
        if (m_handleMap.end() == found)
        {
            return nullptr;
        }
        SetCache(in_handle, found->second);
        return found->second;
    }

    // Gives the number back to the generator whether or not it was mapped.
    void Remove(void* in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        m_handleMap.erase(Key(in_handle));
        m_generator->RemoveHandle(in_handle);
        SetCache(nullptr, nullptr);
    }

    Support::CriticalSection m_lock;

private:
    static std::uintptr_t Key(void* in_handle) { return reinterpret_cast<std::uintptr_t>(in_handle); }

    void Insert(void* in_handle, T* in_object)
    {
        m_handleMap[Key(in_handle)] = in_object;
        SetCache(in_handle, in_object);
    }

    // Written under the map lock only. The version is odd while the pair
    // changes, so a reader never takes one half of one pair with the other
    // half of another.
    void SetCache(void* in_handle, T* in_object)
    {
        const std::uint64_t version = m_cacheVersion.load(std::memory_order_relaxed);
        m_cacheVersion.store(version + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        m_cachedHandle.store(in_handle, std::memory_order_relaxed);
        m_cachedObject.store(in_object, std::memory_order_relaxed);
        m_cacheVersion.store(version + 2, std::memory_order_release);
    }

    // True with the cached object when the cache holds in_handle: both halves
    // were read between two readings of one even version, so they belong
    // together and no removal came between them. A pair that is being
    // written counts as a miss, and the caller takes the lock.
    bool ReadCache(void* in_handle, T*& out_object) const
    {
        const std::uint64_t before = m_cacheVersion.load(std::memory_order_acquire);
        void* handle = m_cachedHandle.load(std::memory_order_relaxed);
        T* object = m_cachedObject.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const std::uint64_t after = m_cacheVersion.load(std::memory_order_relaxed);
        if ((0 != (before & 1)) || (before != after) || (handle != in_handle))
        {
            return false;
        }
        out_object = object;
        return true;
    }

    std::map<std::uintptr_t, T*> m_handleMap;
    HandleGenerator<void*>* m_generator;
    std::atomic<std::uint64_t> m_cacheVersion;
    std::atomic<void*> m_cachedHandle;
    std::atomic<T*> m_cachedObject;
};

}  // namespace ODBC
}  // namespace Orlek
