// One call's hold on the object behind a handle.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

namespace Orlek
{
namespace ODBC
{

// Counted in the handle's slot (HandleSlots) from the lookup until it goes (or Reset): while it stands,
// the object is not destroyed. Empty when the lookup found nothing. A refused hold (a teardown of the
// handle is under way) holds the object all the same, so that the refusal can be posted on it.
template <typename T>
class HandleHold
{
public:
    HandleHold() : m_object(nullptr), m_slot(nullptr), m_unit(0), m_isRefused(false) {}
    HandleHold(T* in_object, HandleSlot* in_slot, std::uint64_t in_unit, bool in_isRefused)
        : m_object(in_object), m_slot(in_slot), m_unit(in_unit), m_isRefused(in_isRefused)
    {
    }
    HandleHold(HandleHold&& io_other)
        : m_object(io_other.m_object), m_slot(io_other.m_slot), m_unit(io_other.m_unit),
          m_isRefused(io_other.m_isRefused)
    {
        io_other.Forget();
    }
    // From a hold on a derived kind of object.
    template <typename U>
    HandleHold(HandleHold<U>&& io_other)
        : m_object(io_other.Get()), m_slot(io_other.GetSlot()), m_unit(io_other.GetUnit()),
          m_isRefused(io_other.IsRefused())
    {
        io_other.Forget();
    }
    HandleHold& operator=(HandleHold&& io_other)
    {
        if (this != &io_other)
        {
            Reset();
            m_object = io_other.m_object;
            m_slot = io_other.m_slot;
            m_unit = io_other.m_unit;
            m_isRefused = io_other.m_isRefused;
            io_other.Forget();
        }
        return *this;
    }
    ~HandleHold() { Reset(); }

    HandleHold(const HandleHold&) = delete;
    HandleHold& operator=(const HandleHold&) = delete;

    T* Get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    // Whether the call may run: held and not refused.
    explicit operator bool() const { return (nullptr != m_object) && !m_isRefused; }
    // Held only to post HY010: a teardown of the handle is under way.
    bool IsRefused() const { return m_isRefused; }
    HandleSlot* GetSlot() const { return m_slot; }
    std::uint64_t GetUnit() const { return m_unit; }

    // Drops the hold now: the object is not to be touched afterwards.
    void Reset()
    {
        if (nullptr == m_slot)
        {
            return;
        }
        HandleSlot* slot = m_slot;
        const std::uint64_t unit = m_unit;
        Forget();
        HandleSlots::Drop(slot, unit);
    }

    // Gives the counted hold up without dropping it: for the hold's new owner (a move).
    void Forget()
    {
        m_object = nullptr;
        m_slot = nullptr;
        m_unit = 0;
        m_isRefused = false;
    }

private:
    T* m_object;
    HandleSlot* m_slot;
    std::uint64_t m_unit;
    bool m_isRefused;
};

}  // namespace ODBC
}  // namespace Orlek
