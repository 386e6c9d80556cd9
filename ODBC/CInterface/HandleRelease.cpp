// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#include "ODBC/CInterface/HandleRelease.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "Support/MessageKey.h"
#include "ODBC/Statement/Statement.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// A task whose run has ended goes with its statement; one that still runs
// keeps the statement busy, and its connection refuses the release (HY010).
void DropFinishedTask(Statement& io_statement)
{
    Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
    IODBCTask* task = io_statement.GetTask();
    if ((nullptr != task) && !io_statement.IsExecutingSynchronously() && task->IsDone())
    {
        io_statement.SetTask(nullptr);
    }
}

template <typename HandleT>
HandleT* Find(ProfileLogger& io_logger, SQLHANDLE in_handle)
{
    HandleT* object = HandleKind<HandleT>::FindInFrame(io_logger.GetDriver(), in_handle, io_logger.GetFunctionName());
    if (nullptr == object)
    {
        io_logger.LogInvalidHandle(HandleKind<HandleT>::INVALID_HANDLE_TEXT);
    }
    return object;
}

}  // namespace

// An environment with connections is not freed: their statements' tasks may
// still run on the pool, and ODBC frees connections first (HY010).
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    Environment* environment = io_logger.GetDriver().GetEnvironment(in_handle);
    if ((nullptr != environment) && (0 != environment->NumAssociatedConnections()))
    {
        LogErrorMessage(SQL_HANDLE_ENV, in_handle, Support::DIAG_FUNC_SQNCE_ERR, MSG_KEY("FuncSeqErr"),
                        io_logger.GetFunctionName());
        return SQL_ERROR;
    }
    return io_logger.GetDriver().FreeEnvironment(in_handle, io_driver);
}

SQLRETURN FreeConnection(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    Connection* connection = Find<Connection>(io_logger, in_handle);
    if (nullptr == connection)
    {
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Connection>::Start(io_events, *connection);
    return connection->GetParentEnvironment()->SQLFreeHandle(SQL_HANDLE_DBC, in_handle);
}

SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        bool in_isDrop)
{
    Statement* statement = Find<Statement>(io_logger, in_handle);
    if (nullptr == statement)
    {
        return SQL_INVALID_HANDLE;
    }
    Connection* connection = statement->GetParentConnection();
    if (in_isDrop)
    {
        HandleKind<Connection>::Start(io_events, *connection);
    }
    else
    {
        HandleKind<Statement>::Start(io_events, *statement);
    }
    DropFinishedTask(*statement);
    return connection->SQLFreeHandle(SQL_HANDLE_STMT, in_handle);
}

SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    Descriptor* descriptor = io_logger.GetDriver().GetDescriptor(in_handle);
    if (nullptr == descriptor)
    {
        io_logger.LogInvalidHandle(HandleKind<Descriptor>::INVALID_HANDLE_TEXT);
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Descriptor>::Start(io_events, *descriptor);
    return descriptor->GetParentConnection()->SQLFreeHandle(SQL_HANDLE_DESC, in_handle);
}

SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         SQLUSMALLINT in_option)
{
    Statement* statement = Find<Statement>(io_logger, in_handle);
    if (nullptr == statement)
    {
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Statement>::Start(io_events, *statement);
    return statement->SQLFreeStmt(in_option);
}

}  // namespace ODBC
}  // namespace Orlek
