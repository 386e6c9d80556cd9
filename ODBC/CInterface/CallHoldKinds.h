// How each exported function holds its handle, as a teardown of that handle sees it (HoldKind).
#pragma once

#include "ODBC/Driver/HandleSlots.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Every function not named here may run long (executions, fetches, catalog calls, connects, and calls
// that take the connection lock an execution holds). The short ones touch only the handle's own state;
// the teardowns hold their own handle as short calls too.
constexpr HoldKind HoldKindOf(std::uint16_t in_functionId)
{
    switch (in_functionId)
    {
        case SQL_API_SQLCANCEL:
        case SQL_API_SQLCANCELHANDLE:
        case SQL_API_SQLGETDIAGREC:
        case SQL_API_SQLGETDIAGFIELD:
        case SQL_API_SQLERROR:
            return HoldKind::ADMITTED_CALL;
        case SQL_API_SQLGETSTMTATTR:
        case SQL_API_SQLSETSTMTATTR:
        case SQL_API_SQLGETSTMTOPTION:
        case SQL_API_SQLSETSTMTOPTION:
        case SQL_API_SQLGETENVATTR:
        case SQL_API_SQLSETENVATTR:
        case SQL_API_SQLGETCONNECTATTR:
        case SQL_API_SQLGETCONNECTOPTION:
        case SQL_API_SQLGETDESCFIELD:
        case SQL_API_SQLGETDESCREC:
        case SQL_API_SQLSETDESCFIELD:
        case SQL_API_SQLSETDESCREC:
        case SQL_API_SQLCOPYDESC:
        case SQL_API_SQLBINDCOL:
        case SQL_API_SQLBINDPARAMETER:
        case SQL_API_SQLBINDPARAM:
        case SQL_API_SQLGETCURSORNAME:
        case SQL_API_SQLSETCURSORNAME:
        case SQL_API_SQLROWCOUNT:
        case SQL_API_SQLALLOCHANDLE:
        case SQL_API_SQLFREEHANDLE:
        case SQL_API_SQLDISCONNECT:
        case SQL_API_SQLGETFUNCTIONS:
            return HoldKind::SHORT_CALL;
        default:
            return HoldKind::LONG_CALL;
    }
}

}  // namespace ODBC
}  // namespace Orlek
