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

class Driver;

// Each runs inside the caller's frame: it looks the handle up (logging an
// unknown one), reports the start event and lets the owner release it.

// The last environment hands the driver over to io_driver.
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver);
SQLRETURN FreeConnection(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle);
// in_isDrop: SQLFreeStmt's SQL_DROP, whose start event is the connection's.
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        bool in_isDrop);
SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle);
// SQLFreeStmt with any option but SQL_DROP.
SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         SQLUSMALLINT in_option);

}  // namespace ODBC
}  // namespace Orlek
