// A handle's diagnostics, with the object behind the handle held while they are read or written.
#pragma once

#include "ODBC/Driver/HandleHolds.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class Connection;
class Descriptor;
class DiagManager;
class Environment;
class ODBCTaskContainer;
class Statement;

// Looks the handle up in the map of its ODBC handle type and holds its object
// until this goes, also while a teardown of it is under way (the diagnostics
// are admitted then); Get() is null for an unknown type or handle.
class HeldDiagnostics
{
public:
    HeldDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // The diagnostics of an object the caller holds already (null: none), taking no hold of their own:
    // a call refused under a teardown's mark keeps its hold, which the teardown waits for before it
    // deletes, also once it has sealed the handle against every new lookup.
    explicit HeldDiagnostics(Environment* in_held);
    explicit HeldDiagnostics(Connection* in_held);
    explicit HeldDiagnostics(Statement* in_held);
    explicit HeldDiagnostics(Descriptor* in_held);
    ~HeldDiagnostics()
    {
        if (nullptr != m_ticket.m_slot)
        {
            HandleSlots::Drop(m_ticket);
        }
    }

    HeldDiagnostics(const HeldDiagnostics&) = delete;
    HeldDiagnostics& operator=(const HeldDiagnostics&) = delete;

    DiagManager* Get() const { return m_diagnostics; }
    // The asynchronous runs of a connection or statement, null for other handles.
    ODBCTaskContainer* GetTasks() const { return m_tasks; }

private:
    // The hold on whichever object the handle names (HandleHold without its type).
    HoldTicket m_ticket;
    DiagManager* m_diagnostics = nullptr;
    ODBCTaskContainer* m_tasks = nullptr;
};

}  // namespace ODBC
}  // namespace Orlek
