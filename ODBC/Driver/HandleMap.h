// The map from handle numbers of one kind to the objects behind them.
#pragma once

#include "ODBC/Driver/HandleGenerator.h"
#include "ODBC/Driver/HandleHolds.h"
#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>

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
// A call looks its handle up with Hold, which counts the call in the object
// (T::GetHandleHolds) before the object can be destroyed: a removal returns
// only once every lookup that read the cache before it has taken its hold or
// found nothing, so the destroyer, which removes first, then waits for the
// holds alone.
template <typename T>
class HandleMap
{
public:
    explicit HandleMap(HandleGenerator<void*>* in_generator)
        : m_generator(in_generator),
          m_cacheVersion(0),
          m_cachedHandle(nullptr),
          m_cachedObject(nullptr),
          m_cacheReaders(0)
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

    // Null for a handle that is not mapped, the null handle included. Takes
    // no hold: for a caller that keeps the object alive by other means.
    T* Map(void* in_handle)
    {
        T* cached = nullptr;
        if (ReadCache(in_handle, cached))
        {
            return cached;
        }
        return MapLocked(in_handle);
    }

    // The object held for the calling export; empty for a handle that is not
    // mapped. The cache's answer is inline in every exported frame; a miss
    // calls out.
    HandleHold<T> Hold(void* in_handle)
    {
        m_cacheReaders.fetch_add(1, std::memory_order_seq_cst);
        T* cached = nullptr;
        const bool isCached = ReadCache(in_handle, cached);
        if (isCached && (nullptr != cached))
        {
            cached->GetHandleHolds().Take();
        }
        m_cacheReaders.fetch_sub(1, std::memory_order_release);
        if (isCached)
        {
            return HandleHold<T>(cached);
        }
        return HoldLocked(in_handle);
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

    // The hold is taken under the lock, which every removal takes too.
    __attribute__((noinline)) HandleHold<T> HoldLocked(void* in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        T* object = MapLocked(in_handle);
        if (nullptr != object)
        {
            object->GetHandleHolds().Take();
        }
        return HandleHold<T>(object);
    }

    // Takes the handle out of the lookups and keeps its number issued, so
    // that a refused release can map it again. Once this returns, no lookup
    // finds the object and every lookup that found it holds it. The object
    // that was mapped, or null.
    T* Unmap(void* in_handle)
    {
        T* object = nullptr;
        {
            Support::CriticalSectionLock lock(m_lock);
            typename std::map<std::uintptr_t, T*>::iterator found = m_handleMap.find(Key(in_handle));
            if (m_handleMap.end() != found)
            {
                object = found->second;
                m_handleMap.erase(found);
            }
            SetCache(nullptr, nullptr);
        }
        AwaitCacheReaders();
        return object;
    }

    // Before its owner destroys the object behind in_handle: the handle
    // leaves the lookups (its number stays issued), the object is marked
    // withdrawn and every call that held it has returned.
    void Withdraw(void* in_handle, T& io_object)
    {
        io_object.GetHandleHolds().SetWithdrawn(true);
        Unmap(in_handle);
        io_object.GetHandleHolds().AwaitOthers(0);
    }

    // The same for a release by a call that holds the object itself: once
    // the other calls have returned, only the caller's hold is left. False,
    // with nothing changed, when another release took the handle out first.
    bool WithdrawHeld(void* in_handle, T& io_object)
    {
        if (&io_object != Unmap(in_handle))
        {
            return false;
        }
        io_object.GetHandleHolds().SetWithdrawn(true);
        io_object.GetHandleHolds().AwaitOthers(1);
        return true;
    }

    // Maps a withdrawn object again after its release was refused.
    void Restore(void* in_handle, T& io_object)
    {
        AddUnderHandle(in_handle, &io_object);
        io_object.GetHandleHolds().SetWithdrawn(false);
    }

    // Gives the number back to the generator whether or not it was mapped.
    void Remove(void* in_handle)
    {
        {
            Support::CriticalSectionLock lock(m_lock);
            m_handleMap.erase(Key(in_handle));
            m_generator->RemoveHandle(in_handle);
            SetCache(nullptr, nullptr);
        }
        AwaitCacheReaders();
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
        // Sequentially consistent with the readers' count and first reading:
        // a reader that read the version before this store was already
        // counted when the remover looks at the count.
        m_cacheVersion.store(version + 2, std::memory_order_seq_cst);
    }

    // A reader between its count and its hold may have read the pair that a
    // removal has just cleared: the remover waits for it (a few instructions).
    void AwaitCacheReaders() const
    {
        while (0 != m_cacheReaders.load(std::memory_order_seq_cst))
        {
            std::this_thread::yield();
        }
    }

    // True with the cached object when the cache holds in_handle: both halves
    // were read between two readings of one even version, so they belong
    // together and no removal came between them. A pair that is being
    // written counts as a miss, and the caller takes the lock.
    bool ReadCache(void* in_handle, T*& out_object) const
    {
        const std::uint64_t before = m_cacheVersion.load(std::memory_order_seq_cst);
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
    // The lookups between their reading of the cache and their hold. On a
    // line of its own: every lookup writes it, while the cache is only read.
    alignas(64) std::atomic<std::uint32_t> m_cacheReaders;
};

}  // namespace ODBC
}  // namespace Orlek
