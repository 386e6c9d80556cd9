// The exports whose statement and descriptor handles the driver does not issue yet.
#include "ODBC/CInterface/HandleEncoding.h"
#include "ODBC/CInterface/HandleRelease.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"

namespace Orlek
{
namespace ODBC
{

// Connections refuse to allocate statements and descriptors for now, so no
// such handle can be known: every lookup ends in the frame's invalid-handle
// answer.
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper&, SQLHANDLE, bool)
{
    io_logger.LogInvalidHandle("Invalid statement handle.");
    return SQL_INVALID_HANDLE;
}

SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper&, SQLHANDLE)
{
    io_logger.LogInvalidHandle("Invalid descriptor handle.");
    return SQL_INVALID_HANDLE;
}

SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper&, SQLHANDLE, SQLUSMALLINT)
{
    io_logger.LogInvalidHandle("Invalid statement handle.");
    return SQL_INVALID_HANDLE;
}

bool HasRunningStatementTask(Connection&)
{
    return false;
}

Connection* FindStatementOrDescriptorConnection(Driver&, SQLSMALLINT, SQLHANDLE, const char*)
{
    return nullptr;
}

}  // namespace ODBC
}  // namespace Orlek
