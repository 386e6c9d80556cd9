// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "Support/AutoPtr.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class Connection;
class Driver;

// Each runs inside the caller's frame: it looks the handle up (logging an
// unknown one), reports the start event and lets the owner release it.

// The last environment hands the driver over to io_driver.
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver);
// in_isDrop: SQLFreeStmt's SQL_DROP, whose start event is the connection's.
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        bool in_isDrop);
SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle);
// SQLFreeStmt with any option but SQL_DROP.
SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         SQLUSMALLINT in_option);

// A handle whose statement task still runs on a pool worker must not go:
// the worker would use it. HY010 "FuncSeqErr", posted as the frame does.
SQLRETURN RefuseFreeWhileRunning(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName);

// Whether a statement of the connection has a task that a worker still runs.
bool HasRunningStatementTask(Connection& in_connection);

}  // namespace ODBC
}  // namespace Orlek
