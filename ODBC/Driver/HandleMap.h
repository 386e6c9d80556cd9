// The handles of one kind of object: numbers of the process-wide table mapped to objects of that kind.
#pragma once

#include "ODBC/Driver/HandleHolds.h"
#include "ODBC/Driver/HandleSlots.h"

#include <chrono>

namespace Orlek
{
namespace ODBC
{

// Throws "TooManyHandles" (HY014): the table has no number left.
[[noreturn]] void ThrowTooManyHandles();

// Numbers come from the one table of the process (HandleSlots), so a number of one kind is never
// another kind's. The map does not own its objects. A call reaches an object only through Hold; its
// owner destroys it only after Withdraw, and gives the number back with Remove.
template <typename T, HandleType TYPE>
class HandleMap
{
public:
    HandleMap() = default;

    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    static void* GenerateHandle()
    {
        void* handle = HandleSlots::Get().GenerateHandle();
        if (nullptr == handle)
        {
            ThrowTooManyHandles();
        }
        return handle;
    }

    // Issues a number and maps it in one step.
    static void* AddWithNewHandle(T* in_object)
    {
        void* handle = GenerateHandle();
        HandleSlots::Get().Map(handle, TYPE, in_object);
        return handle;
    }

    // Maps a number issued earlier; false when it is mapped already.
    static bool AddUnderHandle(void* in_handle, T* in_object)
    {
        return HandleSlots::Get().Map(in_handle, TYPE, in_object);
    }

    // The lookup of every exported call: the object held for the call, refused while a teardown of
    // the handle is under way, or empty for a handle that is not mapped as this kind.
    static HandleHold<T> Hold(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind, HandleSlots::ThisThread());
    }
    // The same, for a frame that looked its thread up already. Always inlined into the frame, whose call's
    // kind of hold is known there.
    [[gnu::always_inline]] static HandleHold<T> Hold(void* in_handle, HoldKind in_kind, ThreadCalls& io_thread)
    {
        // The lookup writes the hold's own ticket: one hold, no copy of it.
        HandleHold<T> hold;
        void* object = nullptr;
        const HoldOutcome outcome = HandleSlots::Hold(HandleSlots::Find(in_handle), TYPE, in_kind, object,
                                                      hold.TicketToFill(), io_thread);
        if (HoldOutcome::UNKNOWN != outcome)
        {
            hold.SetObject(static_cast<T*>(object), HoldOutcome::REFUSED == outcome);
        }
        return hold;
    }

    // The owner's last step before it destroys the object behind in_handle.
    static bool Withdraw(void* in_handle)
    {
        return HandleSlots::Withdraw(HandleSlots::Find(in_handle), TYPE);
    }

    // Gives the number back; an object still mapped under it is withdrawn first.
    static void Remove(void* in_handle)
    {
        Withdraw(in_handle);
        HandleSlots::Get().RemoveHandle(in_handle);
    }
};

}  // namespace ODBC
}  // namespace Orlek
