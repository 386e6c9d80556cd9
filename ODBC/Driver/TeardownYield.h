// A statement call that gives way to a teardown of its statement while it waits for a shared descriptor.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

namespace Orlek
{
namespace ODBC
{

// An explicit ARD or APD may serve several statements, and a run of one of them holds its lock for as
// long as the run goes. A call of another statement that waits for that lock (a binding, a descriptor
// field through a statement attribute) is a short call, which a teardown of its statement waits for: it
// gives way instead, answering HY010 once a teardown's marks stand on its statement, so that the
// teardown never waits for the other statement's run. The scope names the statement of the thread's call for the
// duration of its body.
class TeardownYield
{
public:
    explicit TeardownYield(void* in_handle) : m_previous(t_slot) { t_slot = HandleSlots::Find(in_handle); }
    ~TeardownYield() { t_slot = m_previous; }

    TeardownYield(const TeardownYield&) = delete;
    TeardownYield& operator=(const TeardownYield&) = delete;

    // Whether a teardown's marks stand settled on the statement of the thread's call in scope: a teardown
    // refused at its marks (a disconnect that meets the other statement's run) leaves the wait alone. The
    // call holds the statement, so the mark read is one on this statement's mapping.
    static bool IsDue() { return (nullptr != t_slot) && HandleSlots::IsMarkSettled(t_slot); }

private:
    const HandleSlot* const m_previous;
    static inline thread_local const HandleSlot* t_slot = nullptr;
};

}  // namespace ODBC
}  // namespace Orlek
