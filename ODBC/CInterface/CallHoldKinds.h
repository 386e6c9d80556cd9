// How each exported function holds its handle, as a teardown of that handle sees it (HoldKind).
#pragma once

#include "ODBC/Connection/ODBCFunctionId.h"
#include "ODBC/Driver/HandleSlots.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// Every function not named here is a long call. A teardown waits for a short call, so a call may be
// short only if it ends within a moment once it holds its handle: every lock it may wait for must be
// held for longer than a moment only by calls that are long on a handle which each teardown that may
// wait for the short call marks as well. Such a teardown meets the long call at its mark and answers
// HY010 at once, instead of waiting on a short call that waits on the long one. Thus SQLGetConnectAttr,
// SQLGetFunctions and an allocation on a connection may wait for the connection lock, which an
// execution holds for its whole run: the execution is long on its statement, and the connection's free
// and disconnect mark every statement of the connection. SQLGetStmtAttr and SQLSetStmtAttr may wait for
// the statement lock, which that statement's own long calls hold: the statement's free marks it. An
// asynchronous run holds both locks without holding a handle: a teardown whose marks stand on a
// statement that still has one answers HY010 at once as well. The binding calls and the statement attributes
// kept in the ARD or APD may wait for an explicit descriptor's lock, which the run of another statement
// sharing it holds as long as it runs: such a wait gives way to a teardown that deletes their statement
// or closes its cursor, once that teardown's marks stand settled (TeardownYield), which so never waits
// for that run; the free of a descriptor the statement only uses answers HY010 instead. A call that may wait for a lock
// held long by anything else (a call on a handle the teardown does not mark, or other work with no hold) is
// long: SQLCopyDesc is, as its source may be the IRD or IPD of a statement whose run holds that statement's
// lock and the IPD's for as long as it runs, and the teardown of the target (an explicit descriptor, or
// another statement's ARD or APD) marks neither. A long call is waited for by no teardown, but the short
// calls needing a lock it holds are: so the copy never waits for one of its locks while it holds another (a
// SQLBindCol on a statement whose ARD is the target would wait through it for the run). The teardowns hold
// their own handle as short calls too.
// Always inlined into the frames, which ask it on every call: left to the compiler, the dispatched frame
// called it, and was no longer inlined into its export itself (some 30 instructions a SQLGetData).
[[gnu::always_inline]] constexpr HoldKind HoldKindOf(ODBCFunctionId in_functionId)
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

// Whether a call of in_functionId may run a query against the data source (an execution, a prepare that
// learns its columns, the end of data at execution, a catalog call), whose timeout counts from the call.
constexpr bool MayRunQuery(ODBCFunctionId in_functionId)
{
    switch (in_functionId)
    {
        case SQL_API_SQLEXECDIRECT:
        case SQL_API_SQLEXECUTE:
        case SQL_API_SQLPREPARE:
        case SQL_API_SQLPARAMDATA:
        case SQL_API_SQLCOLUMNPRIVILEGES:
        case SQL_API_SQLCOLUMNS:
        case SQL_API_SQLFOREIGNKEYS:
        case SQL_API_SQLGETTYPEINFO:
        case SQL_API_SQLPRIMARYKEYS:
        case SQL_API_SQLPROCEDURECOLUMNS:
        case SQL_API_SQLPROCEDURES:
        case SQL_API_SQLSPECIALCOLUMNS:
        case SQL_API_SQLSTATISTICS:
        case SQL_API_SQLTABLEPRIVILEGES:
        case SQL_API_SQLTABLES:
            return true;
        default:
            return false;
    }
}

// Whether a cancel may end a call of in_functionId (SQLCancel, SQLCancelHandle): a long call's.
[[gnu::always_inline]] constexpr bool IsCancelable(ODBCFunctionId in_functionId)
{
    return HoldKind::LONG_CALL == HoldKindOf(in_functionId);
}

}  // namespace ODBC
}  // namespace Orlek
