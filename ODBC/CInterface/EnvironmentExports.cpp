// The exported environment functions and SQLEndTran.
#include "ODBC/CInterface/Exports.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/Environment/Environment.h"

using namespace Orlek::ODBC;

// Passes the application's environment attribute calls and its end of a transaction to the object
// behind the handle. The two attribute functions each run one Environment method inside a
// CallFrame, which gets the function's name, its id and the raw handle, and whose result is
// returned unchanged. SQLEndTran picks its path by handle type: a connection goes through the task
// dispatcher, an environment runs its own method in a CallFrame, and another type is refused.
ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                                  SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                  SQLINTEGER* StringLengthPtr)
{
    return CallFrame<Environment>("SQLGetEnvAttr", SQL_API_SQLGETENVATTR, EnvironmentHandle,
                                  [&](Environment& io_environment) {
                                      return io_environment.SQLGetEnvAttr(Attribute, ValuePtr, BufferLength,
                                                                          StringLengthPtr);
                                  });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                                  SQLPOINTER ValuePtr, SQLINTEGER StringLength)
{
    return CallFrame<Environment>(
        "SQLSetEnvAttr", SQL_API_SQLSETENVATTR, EnvironmentHandle,
        [&](Environment& io_environment) { return io_environment.SQLSetEnvAttr(Attribute, ValuePtr, StringLength); });
}

ORLEK_ODBC_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                               SQLSMALLINT CompletionType)
{
    switch (HandleType)
    {
        case SQL_HANDLE_DBC:
        {
            // The dispatcher opens its own frame inside this one, which keeps the count of cancels read
            // here, before this frame's lines touch the thread's state. Nothing is held yet: the driver, if
            // any, is not destroyed under this frame, and none is made for it.
            const CallCancels cancels(Handle, IsCancelable(SQL_API_SQLENDTRAN));
            // Covers what is built ahead of the dispatcher's frame, the UnheldCall and the logger.
            // No exception may leave an extern "C" function into the application.
            try
            {
                // Declared before the logger, which takes its driver from it, and so destroyed
                // after it.
                const Driver::UnheldCall call;
                ProfileLogger logger("SQLEndTran", call.GetDriver());
                // DoTask takes these by reference. A repeated call that polls a pending task
                // builds a new set, and that set is what Collect hands to the task's GetResults.
                SQLEndTranTask::TaskParameters parameters = {CompletionType};
                return DoTask<SQLEndTranTask>("SQLEndTran", Handle, parameters);
            }
            catch (...)
            {
                return ReportDriverCreationFailure("SQLEndTran");
            }
        }
        case SQL_HANDLE_ENV:
            // This path does not go through DoTask, so no pending task is looked for and none is
            // posted here.
            return CallFrame<Environment>(
                "SQLEndTran", SQL_API_SQLENDTRAN, Handle,
                [&](Environment& io_environment) { return io_environment.SQLEndTran(CompletionType); },
                Frame::NoOutputs(), MemoryFailure::AS_MEM_ALLOC_ERROR);
        default:
            try
            {
                // Handle is not looked up on this path: a type such as SQL_HANDLE_STMT is refused
                // even if a live statement is passed with it, and the refusal is logged without a
                // record on any handle.
                const Driver::UnheldCall call;
                ProfileLogger logger("SQLEndTran", call.GetDriver());
                logger.LogInvalidHandle("Invalid handle.");
                return SQL_INVALID_HANDLE;
            }
            catch (...)
            {
                return ReportDriverCreationFailure("SQLEndTran");
            }
    }
}
