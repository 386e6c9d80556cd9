// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#include "ODBC/CInterface/HandleRelease.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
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

bool HasTask(Statement& io_statement)
{
    Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
    return nullptr != io_statement.GetTask();
}

template <typename HandleT>
HandleHold<HandleT> Find(ProfileLogger& io_logger, SQLHANDLE in_handle)
{
    HandleHold<HandleT> object =
        HandleKind<HandleT>::FindInFrame(io_logger.GetDriver(), in_handle, io_logger.GetFunctionName());
    if (!object)
    {
        io_logger.LogInvalidHandle(HandleKind<HandleT>::INVALID_HANDLE_TEXT);
    }
    return object;
}

}  // namespace

// Each release below first takes the object out of the lookups and waits
// for every other call that holds it (a cancel still sending its stop
// request, a fetch that looked the handle up just before): those calls end
// on a live object, later ones find no handle. Only then does the owner
// delete it, under its own frame and locks, which the waited-for calls may
// need. A release that the owner refuses maps the handle again. The parent
// is held meanwhile, so that its own release waits for this one.

// An environment with connections is not freed: their statements' tasks may
// still run on the pool, and ODBC frees connections first (HY010).
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    Driver& driver = io_logger.GetDriver();
    HandleHold<Environment> environment = driver.HoldEnvironment(in_handle);
    if (!environment)
    {
        return SQL_INVALID_HANDLE;
    }
    if (0 != environment->NumAssociatedConnections())
    {
        LogErrorMessage(SQL_HANDLE_ENV, in_handle, Support::DIAG_FUNC_SQNCE_ERR, MSG_KEY("FuncSeqErr"),
                        io_logger.GetFunctionName());
        return SQL_ERROR;
    }
    if (!driver.WithdrawHeldEnvironment(in_handle, *environment))
    {
        return SQL_INVALID_HANDLE;
    }
    // The driver deletes it: the hold goes with it.
    return driver.FreeEnvironment(in_handle, environment.Release(), io_driver);
}

SQLRETURN FreeConnection(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    Driver& driver = io_logger.GetDriver();
    HandleHold<Connection> connection = Find<Connection>(io_logger, in_handle);
    if (!connection)
    {
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Connection>::Start(io_events, *connection);
    Environment* environment = connection->GetParentEnvironment();
    if (!driver.WithdrawHeldConnection(*connection))
    {
        return SQL_INVALID_HANDLE;
    }
    connection.Reset();
    const SQLRETURN result = environment->SQLFreeHandle(SQL_HANDLE_DBC, in_handle);
    if (SQL_ERROR == result)
    {
        environment->RestoreConnection(in_handle);
    }
    return result;
}

// A statement whose asynchronous run still goes stays in the lookups: its
// connection refuses the release (HY010).
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        bool in_isDrop)
{
    Driver& driver = io_logger.GetDriver();
    HandleHold<Statement> statement = Find<Statement>(io_logger, in_handle);
    if (!statement)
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
    const HandleHold<Connection> parent = driver.HoldConnection(connection->GetHandle());
    if (!parent)
    {
        // The connection's own release takes its statements with it.
        return SQL_INVALID_HANDLE;
    }
    if (!HasTask(*statement) && !driver.WithdrawHeldStatement(*statement))
    {
        return SQL_INVALID_HANDLE;
    }
    statement.Reset();
    const SQLRETURN result = connection->SQLFreeHandle(SQL_HANDLE_STMT, in_handle);
    if (SQL_ERROR == result)
    {
        connection->RestoreStatement(in_handle);
    }
    return result;
}

// Only an explicit descriptor is withdrawn: the connection refuses to free
// any other (HY017), which stays held meanwhile.
SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle)
{
    Driver& driver = io_logger.GetDriver();
    HandleHold<Descriptor> descriptor = driver.HoldDescriptor(in_handle);
    if (!descriptor)
    {
        io_logger.LogInvalidHandle(HandleKind<Descriptor>::INVALID_HANDLE_TEXT);
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Descriptor>::Start(io_events, *descriptor);
    Connection* connection = descriptor->GetParentConnection();
    const HandleHold<Connection> parent = driver.HoldConnection(connection->GetHandle());
    if (!parent)
    {
        return SQL_INVALID_HANDLE;
    }
    if (descriptor->IsExplicit())
    {
        if (!driver.WithdrawHeldAppDescriptor(static_cast<AppDescriptor&>(*descriptor)))
        {
            return SQL_INVALID_HANDLE;
        }
        descriptor.Reset();
    }
    const SQLRETURN result = connection->SQLFreeHandle(SQL_HANDLE_DESC, in_handle);
    if (SQL_ERROR == result)
    {
        connection->RestoreExplicitAppDescriptor(in_handle);
    }
    return result;
}

SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         SQLUSMALLINT in_option)
{
    const HandleHold<Statement> statement = Find<Statement>(io_logger, in_handle);
    if (!statement)
    {
        return SQL_INVALID_HANDLE;
    }
    HandleKind<Statement>::Start(io_events, *statement);
    return statement->SQLFreeStmt(in_option);
}

}  // namespace ODBC
}  // namespace Orlek
