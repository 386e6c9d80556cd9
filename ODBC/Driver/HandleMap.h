// The map from handle numbers of one kind to the objects behind them.
#pragma once

#include "ODBC/Driver/HandleGenerator.h"
#include "Support/CriticalSection.h"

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
// one-entry cache; any removal empties it.
template <typename T>
class HandleMap
{
public:
    explicit HandleMap(HandleGenerator<void*>* in_generator)
        : m_generator(in_generator), m_cachedHandle(nullptr), m_cachedObject(nullptr)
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

    // Null for a handle that is not mapped, the null handle included.
    T* Map(void* in_handle)
    {
        Support::CriticalSectionLock lock(m_lock);
        if (in_handle == m_cachedHandle)
        {
            return m_cachedObject;
        }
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

    void SetCache(void* in_handle, T* in_object)
    {
        m_cachedHandle = in_handle;
        m_cachedObject = in_object;
    }

    std::map<std::uintptr_t, T*> m_handleMap;
    HandleGenerator<void*>* m_generator;
    void* m_cachedHandle;
    T* m_cachedObject;
};

}  // namespace ODBC
}  // namespace Orlek
