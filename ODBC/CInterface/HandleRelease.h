// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Driver/HandleHolds.h"
#include "Support/AutoPtr.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class Connection;
class Descriptor;
class Driver;
class Environment;
class Statement;

// What a release holds from its start to its very end: the handle it releases (its own hold, until
// the owner destroys the object) and the parent, which keeps the driver alive while the frame writes
// its last lines after the object is gone, and whose own teardown waits for this one. Taken before
// anything of the driver is touched.
struct ReleaseHolds
{
    HandleHold<Environment> m_environment;
    HandleHold<Connection> m_connection;
    HandleHold<Statement> m_statement;
    HandleHold<Descriptor> m_descriptor;

    // False for an unknown handle (nothing held).
    bool Take(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // The hold on the released handle itself.
    HandleSlot* GetOwnSlot(SQLSMALLINT in_handleType) const;
};

// Each runs inside the caller's frame, with the holds taken: it reports the start event and lets the
// owner release the handle. A release that meets a long call on the handle (or, for a connection,
// on any of its statements) answers HY010 at once and changes nothing.

// The last environment hands the driver over to io_driver.
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, ReleaseHolds& io_holds,
                          Support::AutoPtr<Driver>& io_driver);
SQLRETURN FreeConnection(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds);
// in_isDrop: SQLFreeStmt's SQL_DROP, whose start event is the connection's.
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        ReleaseHolds& io_holds, bool in_isDrop);
SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds);
// SQLFreeStmt with any option but SQL_DROP; SQL_CLOSE is a teardown of the statement's cursor.
SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds, SQLUSMALLINT in_option);

}  // namespace ODBC
}  // namespace Orlek
