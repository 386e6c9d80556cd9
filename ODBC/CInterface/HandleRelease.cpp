// The releases of SQLFreeHandle and SQLFreeStmt, one per kind of handle.
#include "ODBC/CInterface/HandleRelease.h"

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Environment/Environment.h"
#include "Support/MessageKey.h"
#include "ODBC/Statement/Statement.h"

#include <sqlext.h>

#include <functional>

namespace Orlek
{
namespace ODBC
{

namespace
{

// A task whose run has ended goes with its statement, once the statement's free has sealed it: a free
// refused before that leaves the run's end to its poll, which would otherwise start the statement
// again. One that still runs keeps the statement busy, and the free is refused (HY010).
void DropFinishedTask(Statement& io_statement)
{
    Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
    IODBCTask* task = io_statement.GetTask();
    if ((nullptr != task) && !io_statement.IsExecutingSynchronously() && task->IsDone())
    {
        io_statement.SetTask(nullptr);
    }
}

// HY010 on the released handle, nothing changed: another thread's call on it may run long, or
// another teardown of it is under way (its record goes beside the records of a long call that still
// holds the handle); or one of its children is busy, or the calls under way did not end in time (the
// handle's one record).
SQLRETURN RefuseTeardown(ProfileLogger& io_logger, SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                         bool in_mayGoAside = true)
{
    return Frame::ReportRefusedCall(in_handleType, in_handle, io_logger.GetFunctionName(), in_mayGoAside);
}

// The released handle's records through the release's own hold, while it still has it.
HeldDiagnostics OwnDiagnostics(const ReleaseHolds& in_holds, SQLSMALLINT in_handleType)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            return HeldDiagnostics(in_holds.m_environment.Get());
        case SQL_HANDLE_DBC:
            return HeldDiagnostics(in_holds.m_connection.Get());
        case SQL_HANDLE_STMT:
            return HeldDiagnostics(in_holds.m_statement.Get());
        case SQL_HANDLE_DESC:
            return HeldDiagnostics(in_holds.m_descriptor.Get());
        default:
            return HeldDiagnostics(static_cast<Environment*>(nullptr));
    }
}

// The same, while the release holds the handle: another teardown of it, under way, may have sealed it.
SQLRETURN RefuseTeardown(ProfileLogger& io_logger, SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                         const ReleaseHolds& in_holds, bool in_mayGoAside = true)
{
    const HeldDiagnostics own = OwnDiagnostics(in_holds, in_handleType);
    if (nullptr == own.Get())
    {
        return RefuseTeardown(io_logger, in_handleType, in_handle, in_mayGoAside);
    }
    return Frame::ReportRefusedCall(own, in_handle, io_logger.GetFunctionName(), in_mayGoAside);
}

}  // namespace

bool ReleaseHolds::Take(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            m_environment = Driver::GetEnvironment(in_handle, HoldKind::SHORT_CALL);
            return nullptr != m_environment.Get();
        case SQL_HANDLE_DBC:
            m_connection = ConnectionHandleMap::MapConnectionHandle(in_handle, HoldKind::SHORT_CALL);
            if (nullptr == m_connection.Get())
            {
                return false;
            }
            // Admitted also while the environment's release waits: that release sees the connection
            // gone or refuses, and deletes the environment only once this hold is dropped.
            m_environment = Driver::GetEnvironment(m_connection->GetParentEnvironment()->GetHandle(),
                                                   HoldKind::ADMITTED_CALL);
            return true;
        case SQL_HANDLE_STMT:
            m_statement = StatementHandleMap::MapStatementHandle(in_handle, HoldKind::SHORT_CALL);
            if (nullptr == m_statement.Get())
            {
                return false;
            }
            m_connection = ConnectionHandleMap::MapConnectionHandle(
                m_statement->GetParentConnection()->GetHandle(), HoldKind::SHORT_CALL);
            return true;
        case SQL_HANDLE_DESC:
            m_descriptor = Driver::GetDescriptor(in_handle, HoldKind::SHORT_CALL);
            if (nullptr == m_descriptor.Get())
            {
                return false;
            }
            m_connection = ConnectionHandleMap::MapConnectionHandle(
                m_descriptor->GetParentConnection()->GetHandle(), HoldKind::SHORT_CALL);
            return true;
        default:
            return false;
    }
}

HandleSlot* ReleaseHolds::GetOwnSlot(SQLSMALLINT in_handleType) const
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            return m_environment.GetSlot();
        case SQL_HANDLE_DBC:
            return m_connection.GetSlot();
        case SQL_HANDLE_STMT:
            return m_statement.GetSlot();
        case SQL_HANDLE_DESC:
            return m_descriptor.GetSlot();
        default:
            return nullptr;
    }
}

// Each release first marks what its plan deletes or resets (Driver::MarkTeardown: HY010 at once when a
// long call holds any of it, and a refusal of the calls that come meanwhile) and waits for the short
// calls under way; every check that may still refuse it comes while the marks stand; only then does it
// seal what it deletes, and the owner takes the handle out of the lookups, so that a refused release
// leaves every handle as it was and none of them answers SQL_INVALID_HANDLE meanwhile.

namespace
{

SQLRETURN RefuseMarking(ProfileLogger& io_logger, SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                        const ReleaseHolds& in_holds, Driver::TeardownMarking in_marking)
{
    return RefuseTeardown(io_logger, in_handleType, in_handle, in_holds,
                          Driver::TeardownMarking::HANDLE_REFUSED == in_marking);
}

// The owner's release through its connection, with the seal as its last step before it deletes (past
// the connection's own checks, its bounded wait for its lock among them). in_sealed: what the release
// changes besides its deletions, done once the seal holds and nothing can refuse the release any more.
SQLRETURN ReleaseThroughConnection(ProfileLogger& io_logger, Connection& io_connection, SQLSMALLINT in_handleType,
                                   SQLHANDLE in_handle, TeardownMarks& io_marks,
                                   const std::function<void()>& in_sealed = std::function<void()>())
{
    bool isSealFailed = false;
    bool isLockMissed = false;
    const SQLRETURN result = io_connection.SQLFreeHandle(
        in_handleType, in_handle,
        [&]()
        {
            isSealFailed = !io_marks.SealDeleted();
            if (!isSealFailed && in_sealed)
            {
                in_sealed();
            }
            return !isSealFailed;
        },
        &isLockMissed);
    // The refusal is the released handle's, where the application reads it, not its connection's.
    if (isSealFailed || isLockMissed)
    {
        return RefuseTeardown(io_logger, in_handleType, in_handle, false);
    }
    return result;
}

}  // namespace

// An environment with connections is not freed: their statements' tasks may
// still run on the pool, and ODBC frees connections first (HY010).
SQLRETURN FreeEnvironment(ProfileLogger& io_logger, SQLHANDLE in_handle, ReleaseHolds& io_holds,
                          Support::AutoPtr<Driver>& io_driver)
{
    if (io_holds.m_environment.IsRefused())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_ENV, in_handle, io_holds);
    }
    Environment* environment = io_holds.m_environment.Get();
    TeardownMarks marks;
    const Driver::TeardownMarking marking = Driver::MarkTeardown(
        marks, Driver::Teardown::OfEnvironment(TeardownKind::FREE_ENVIRONMENT, in_handle, *environment));
    if (Driver::TeardownMarking::MARKED != marking)
    {
        return RefuseMarking(io_logger, SQL_HANDLE_ENV, in_handle, io_holds, marking);
    }
    if (0 != environment->NumAssociatedConnections())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_ENV, in_handle, io_holds, false);
    }
    io_holds.m_environment.Reset();
    if (!marks.SealDeleted())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_ENV, in_handle, io_holds, false);
    }
    return io_logger.GetDriver().FreeEnvironment(in_handle, environment, io_driver);
}

SQLRETURN FreeConnection(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds)
{
    if (io_holds.m_connection.IsRefused())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_DBC, in_handle, io_holds);
    }
    Connection& connection = *io_holds.m_connection;
    HandleKind<Connection>::Start(io_events, connection);
    TeardownMarks marks;
    const Driver::TeardownMarking marking =
        Driver::MarkTeardown(marks, Driver::Teardown::OfConnection(TeardownKind::FREE_CONNECTION, connection));
    if (Driver::TeardownMarking::MARKED != marking)
    {
        return RefuseMarking(io_logger, SQL_HANDLE_DBC, in_handle, io_holds, marking);
    }
    Environment* environment = connection.GetParentEnvironment();
    io_holds.m_connection.Reset();
    if (!marks.SealDeleted())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_DBC, in_handle, io_holds, false);
    }
    return environment->SQLFreeHandle(SQL_HANDLE_DBC, in_handle);
}

// A statement whose asynchronous run still goes is refused by its connection (HY010).
SQLRETURN FreeStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                        ReleaseHolds& io_holds, bool in_isDrop)
{
    if (io_holds.m_statement.IsRefused() || !io_holds.m_connection)
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_STMT, in_handle, io_holds);
    }
    Statement& statement = *io_holds.m_statement;
    Connection& connection = *io_holds.m_connection;
    if (in_isDrop)
    {
        HandleKind<Connection>::Start(io_events, connection);
    }
    else
    {
        HandleKind<Statement>::Start(io_events, statement);
    }
    TeardownMarks marks;
    const Driver::TeardownMarking marking =
        Driver::MarkTeardown(marks, Driver::Teardown::OfStatement(TeardownKind::FREE_STATEMENT, statement));
    if (Driver::TeardownMarking::MARKED != marking)
    {
        return RefuseMarking(io_logger, SQL_HANDLE_STMT, in_handle, io_holds, marking);
    }
    // Nothing starts on a marked statement: busy now, it stays busy until the marks go. The connection's
    // work on all its statements (a commit's end of their transactions) is waited for, as the owner's
    // own look under the same lock would. An asynchronous run that has ended stays until the seal: the
    // connection may still refuse the free (its lock not had in time, the seal's deadline passed), and
    // the run's poll then takes its end.
    if (connection.IsStatementBusy(statement))
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_STMT, in_handle, io_holds, false);
    }
    io_holds.m_statement.Reset();
    return ReleaseThroughConnection(io_logger, connection, SQL_HANDLE_STMT, in_handle, marks,
                                    [&statement]() { DropFinishedTask(statement); });
}

// Only an explicit descriptor is released; any other answers HY017 on itself. The statements that use it
// are marked as well, so that none runs a call while it goes back to its implicit descriptor, and one
// whose asynchronous run still goes refuses the release.
SQLRETURN FreeDescriptor(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds)
{
    if (io_holds.m_descriptor.IsRefused() || !io_holds.m_connection)
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_DESC, in_handle, io_holds);
    }
    Descriptor& descriptor = *io_holds.m_descriptor;
    Connection& connection = *io_holds.m_connection;
    HandleKind<Descriptor>::Start(io_events, descriptor);
    if (!descriptor.IsExplicit())
    {
        // An implicit descriptor stays with its statement: the refusal is the descriptor's own record.
        LogErrorMessage(SQL_HANDLE_DESC, in_handle, Support::DIAG_INVALID_USE_OF_AUTO_DSCPTR,
                        MSG_KEY("FreeImplicitAppDesc"), io_logger.GetFunctionName());
        return SQL_ERROR;
    }
    TeardownMarks marks;
    const Driver::TeardownMarking marking =
        Driver::MarkTeardown(marks, Driver::Teardown::OfDescriptor(connection, descriptor));
    if (Driver::TeardownMarking::MARKED != marking)
    {
        return RefuseMarking(io_logger, SQL_HANDLE_DESC, in_handle, io_holds, marking);
    }
    // Looked at once the marks stand, when no statement using it can begin need data any more: a
    // statement waiting for data reads its records until need data ends. The marks go with the refusal.
    if (descriptor.IsOfNeedData())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_DESC, in_handle, io_holds);
    }
    io_holds.m_descriptor.Reset();
    return ReleaseThroughConnection(io_logger, connection, SQL_HANDLE_DESC, in_handle, marks);
}

SQLRETURN ResetStatement(ProfileLogger& io_logger, EventHandlerHelper& io_events, SQLHANDLE in_handle,
                         ReleaseHolds& io_holds, SQLUSMALLINT in_option)
{
    if (io_holds.m_statement.IsRefused())
    {
        return RefuseTeardown(io_logger, SQL_HANDLE_STMT, in_handle, io_holds);
    }
    Statement& statement = *io_holds.m_statement;
    HandleKind<Statement>::Start(io_events, statement);
    TeardownMarks marks;
    if (SQL_CLOSE == in_option)
    {
        // The cursor's teardown waits for no call that may run long. An asynchronous run refuses it
        // until the application's poll has taken its end: dropped sooner, the poll would start the
        // statement again (the plan's look for a task, before the mark, which refuses the run's polls
        // while it stands, and again before the wait, as a short call under way may wait for the
        // statement's lock, which the run holds). Another statement's run does not refuse it, also one
        // holding an explicit ARD or APD this statement shares: a binding call under way here that waits
        // for that descriptor gives way to the close once its marks stand settled.
        const Driver::TeardownMarking marking =
            Driver::MarkTeardown(marks, Driver::Teardown::OfStatement(TeardownKind::CLOSE_CURSOR, statement));
        if (Driver::TeardownMarking::MARKED != marking)
        {
            return RefuseMarking(io_logger, SQL_HANDLE_STMT, in_handle, io_holds, marking);
        }
    }
    else if (statement.IsBesideTask())
    {
        // The bindings stay the pending run's until its poll takes its end: refused at once, instead of
        // waiting for the locks the run holds.
        return RefuseTeardown(io_logger, SQL_HANDLE_STMT, in_handle, io_holds);
    }
    return statement.SQLFreeStmt(in_option);
}

}  // namespace ODBC
}  // namespace Orlek
