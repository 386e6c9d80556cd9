// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#include "ODBC/CInterface/HandleRelease.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "Support/MessageKey.h"

namespace Orlek
{
namespace ODBC
{

SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    return io_logger.GetDriver().FreeEnvironment(in_handle, io_driver);
}

SQLRETURN RefuseFreeWhileRunning(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName)
{
    LogErrorMessage(in_handleType, in_handle, Support::DIAG_FUNC_SQNCE_ERR, MSG_KEY("FuncSeqErr"),
                    in_functionName);
    return SQL_ERROR;
}

}  // namespace ODBC
}  // namespace Orlek
