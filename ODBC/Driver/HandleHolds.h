// One call's hold on the object behind a handle.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

namespace Orlek
{
namespace ODBC
{

// Taken in the handle's slot (HandleSlots) from the lookup until it goes (or Reset): while it stands,
// the object is not destroyed. Empty when the lookup found nothing. A refused hold (a teardown of the
// handle is under way) holds the object all the same, so that the refusal can be posted on it.
template <typename T>
class HandleHold
{
public:
    HandleHold() : m_object(nullptr), m_isRefused(false) {}
    HandleHold(HandleHold&& io_other)
        : m_object(io_other.m_object), m_ticket(io_other.m_ticket), m_isRefused(io_other.m_isRefused)
    {
        io_other.Forget();
    }
    // From a hold on a derived kind of object.
    template <typename U>
    HandleHold(HandleHold<U>&& io_other)
        : m_object(io_other.Get()), m_ticket(io_other.GetTicket()), m_isRefused(io_other.IsRefused())
    {
        io_other.Forget();
    }
    HandleHold& operator=(HandleHold&& io_other)
    {
        if (this != &io_other)
        {
            Reset();
            m_object = io_other.m_object;
            m_ticket = io_other.m_ticket;
            m_isRefused = io_other.m_isRefused;
            io_other.Forget();
        }
        return *this;
    }
    // Drops the hold without clearing the ticket first, as Reset must: nothing reads it afterwards.
    ~HandleHold()
    {
        if (nullptr != m_ticket.m_slot)
        {
            HandleSlots::Drop(m_ticket);
        }
    }

    HandleHold(const HandleHold&) = delete;
    HandleHold& operator=(const HandleHold&) = delete;

    T* Get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    // Whether the call may run: held and not refused.
    explicit operator bool() const { return (nullptr != m_object) && !m_isRefused; }
    // Held only to post HY010: a teardown of the handle is under way.
    bool IsRefused() const { return m_isRefused; }
    HandleSlot* GetSlot() const { return m_ticket.m_slot; }
    const HoldTicket& GetTicket() const { return m_ticket; }

    // For the lookup (HandleMap::Hold) of an empty hold: the ticket it takes, then its object.
    HoldTicket& TicketToFill() { return m_ticket; }
    void SetObject(T* in_object, bool in_isRefused)
    {
        m_object = in_object;
        m_isRefused = in_isRefused;
    }

    // Drops the hold now: the object is not to be touched afterwards.
    void Reset()
    {
        if (nullptr == m_ticket.m_slot)
        {
            return;
        }
        const HoldTicket ticket = m_ticket;
        Forget();
        HandleSlots::Drop(ticket);
    }

    // Gives the counted hold up without dropping it: for the hold's new owner (a move).
    void Forget()
    {
        m_object = nullptr;
        m_ticket = HoldTicket();
        m_isRefused = false;
    }

private:
    T* m_object;
    HoldTicket m_ticket;
    bool m_isRefused;
};

}  // namespace ODBC
}  // namespace Orlek
