// The states of an environment handle: E1 without connections, E2 with connections.
#include "ODBC/Environment/EnvironmentState.h"

#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

// Carries out the calls on an environment handle according to whether the environment has
// connections, with one state class for each case. A state never replaces itself: it hands back
// the next state object, or null to stay. Allocating the first connection leads from E1 to E2, and
// freeing the last one leads back. Both states allocate through AllocateConnection, which enters
// the connection in the driver's registry and in the environment's list; SQLFreeHandle takes it
// out of both.
void EnvironmentState::SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    m_environment->GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void EnvironmentState::CheckAllocatedType(SQLSMALLINT in_handleType)
{
    // Statements and descriptors are allocated on connections.
    if (SQL_HANDLE_DBC != in_handleType)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("AllocNonConnInEnv")));
    }
}

SQLHANDLE EnvironmentState::AllocateConnection()
{
    // The AutoPtr owns the connection until both registrations have succeeded, so an exception on
    // the way deletes it.
    Support::AutoPtr<Connection> connection(
        new Connection(m_environment, m_environment->GetDSIEnvironment().CreateConnection()));
    // The listener is in place before the handle is registered, so warnings have somewhere to go
    // by the time the handle can be looked up.
    connection->GetDSIConnection().RegisterWarningListener(&connection->GetDiagManager());
    Driver* driver = Driver::GetDriver();
    const SQLHANDLE handle = driver->RegisterConnection(connection.Get());
    connection->SetHandle(handle);
    // If listing fails, the handle must leave the driver before the AutoPtr deletes the
    // connection; otherwise the registry would keep a handle to a deleted object.
    try
    {
        m_environment->AddConnection(connection.Get());
    }
    catch (...)
    {
        driver->UnregisterConnection(handle);
        throw;
    }
    connection.Detach();
    return handle;
}

EnvironmentStateResult EnvironmentState1Allocated::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                  SQLHANDLE* out_handle)
{
    CheckAllocatedType(in_handleType);
    // Created before the connection: if this allocation throws, there is no connection to undo,
    // and if AllocateConnection throws, the AutoPtr deletes the unused state and the environment
    // stays in E1.
    Support::AutoPtr<EnvironmentState> next(new EnvironmentState2Connection(m_environment));
    *out_handle = AllocateConnection();
    return {next.Detach(), SQL_SUCCESS};
}

EnvironmentStateResult EnvironmentState1Allocated::SQLEndTran(SQLSMALLINT)
{
    return {nullptr, SQL_ERROR};
}

EnvironmentState* EnvironmentState1Allocated::SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidFreeHandleOperationInEnvAllocState")));
}

void EnvironmentState1Allocated::SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                               SQLINTEGER in_stringLength)
{
    m_environment->GetAttributes()->SetAttribute(in_attribute, in_value, in_stringLength);
}

EnvironmentStateResult EnvironmentState2Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE,
                                                                   SQLHANDLE* out_handle)
{
    CheckAllocatedType(in_handleType);
    *out_handle = AllocateConnection();
    return {nullptr, SQL_SUCCESS};
}

EnvironmentStateResult EnvironmentState2Connection::SQLEndTran(SQLSMALLINT in_completionType)
{
    // Checked outside the try block, so that a bad completion type reaches the caller as an
    // exception instead of being logged and turned into a plain SQL_ERROR.
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_TRANSACTION_OPCODE, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidTransType")));
    }
    try
    {
        const SQLRETURN result = (SQL_COMMIT == in_completionType) ? m_environment->CommitAllTransactions()
                                                                   : m_environment->RollbackAllTransactions();
        return {nullptr, result};
    }
    catch (...)
    {
        // Each connection posts on its own handle; the environment only logs.
        Support::ErrorException::LogCurrentException(m_environment->GetLog(), ODBC_LOG_NAMESPACE,
                                                     "EnvironmentState2Connection", "SQLEndTran");
        ORLEK_TRACE(1, "%s", "Ending the transactions of the environment failed.");
        return {nullptr, SQL_ERROR};
    }
}

EnvironmentState* EnvironmentState2Connection::SQLFreeHandle(SQLSMALLINT, SQLHANDLE in_handle)
{
    Driver* driver = Driver::GetDriver();
    // Found among the environment's own connections, where it stays while the
    // free of its handle has taken it out of the lookups; a connection of
    // another environment is not this environment's to free.
    Connection* connection = m_environment->FindConnection(in_handle);
    if (nullptr == connection)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidConn")));
    }
    // The connection goes before its handle: should DeleteConnection throw, the handle stays
    // registered and no state change is returned.
    m_environment->DeleteConnection(connection);
    driver->UnregisterConnection(in_handle);
    // Counted after the removal. With two connections, the first free leaves one and returns null
    // to stay in E2; the second leaves none and returns a new E1.
    if (0 != m_environment->NumAssociatedConnections())
    {
        return nullptr;
    }
    return new EnvironmentState1Allocated(m_environment);
}

void EnvironmentState2Connection::SQLSetEnvAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
}

}  // namespace ODBC
}  // namespace Orlek
