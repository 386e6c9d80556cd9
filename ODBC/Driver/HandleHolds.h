// The calls that hold an object behind a handle: their count in the object, and the hold each call keeps.
#pragma once

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Every object behind a handle counts the calls that hold it. A call takes
// its hold when its handle is looked up (HandleMap::Hold) and drops it as
// its very last touch of the driver's state. Whoever destroys the object
// first takes its handles out of the lookups, marks it withdrawn and waits
// until no hold is left; a call still waiting for a lock that the destroyer
// holds gives its wait up once it sees the mark.
class HandleHolds
{
public:
    HandleHolds() : m_count(0), m_isWithdrawn(false) {}

    HandleHolds(const HandleHolds&) = delete;
    HandleHolds& operator=(const HandleHolds&) = delete;

    // Only a lookup takes a hold: under its map's lock, or inside the
    // window that the map's removals wait out.
    void Take() { m_count.fetch_add(1, std::memory_order_relaxed); }
    // The object may be destroyed as soon as this returns.
    void Drop() { m_count.fetch_sub(1, std::memory_order_release); }

    bool IsWithdrawn() const { return m_isWithdrawn.load(std::memory_order_acquire); }
    // Set before the wait for the holds, cleared when a refused release maps the handle again.
    void SetWithdrawn(bool in_isWithdrawn) { m_isWithdrawn.store(in_isWithdrawn, std::memory_order_release); }

    // Returns once no hold is left but the caller's own (in_ownHolds, 0 or
    // 1); every access made under the others happens before the return. The
    // object's handles are out of the lookups, so no new hold can come.
    void AwaitOthers(std::uint32_t in_ownHolds) const;

private:
    std::atomic<std::uint32_t> m_count;
    std::atomic<bool> m_isWithdrawn;
};

// One call's hold on an object, dropped when it goes (or by Reset). T gives
// its counts through GetHandleHolds(). Empty when the lookup found nothing.
template <typename T>
class HandleHold
{
public:
    HandleHold() : m_object(nullptr) {}
    // Takes over a hold that the lookup already counted.
    explicit HandleHold(T* in_heldObject) : m_object(in_heldObject) {}
    HandleHold(HandleHold&& io_other) : m_object(io_other.Release()) {}
    // From a hold on a derived kind of object.
    template <typename U>
    HandleHold(HandleHold<U>&& io_other) : m_object(io_other.Release())
    {
    }
    HandleHold& operator=(HandleHold&& io_other)
    {
        if (this != &io_other)
        {
            Reset();
            m_object = io_other.Release();
        }
        return *this;
    }
    ~HandleHold() { Reset(); }

    HandleHold(const HandleHold&) = delete;
    HandleHold& operator=(const HandleHold&) = delete;

    T* Get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return nullptr != m_object; }

    // Drops the hold now: the object is not to be touched afterwards.
    void Reset()
    {
        if (nullptr == m_object)
        {
            return;
        }
        HandleHolds& holds = m_object->GetHandleHolds();
        m_object = nullptr;
        holds.Drop();
    }

    // Hands the counted hold over to the caller, which drops it itself.
    T* Release()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    T* m_object;
};

}  // namespace ODBC
}  // namespace Orlek
