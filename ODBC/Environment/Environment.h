// The object behind an ODBC environment handle.
#pragma once

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <sql.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IEnvironment;
}  // namespace DSI

namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class Connection;
class EnvironmentAttributes;
class EnvironmentState;

// Owns its data source twin, its attributes and its diagnostics, and runs the
// environment functions through its current state, one call at a time.
class Environment
{
public:
    explicit Environment(Support::AutoPtr<DSI::IEnvironment> in_dsiEnvironment);
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // 0 SQL_COMMIT or 1 SQL_ROLLBACK.
    SQLRETURN SQLEndTran(SQLSMALLINT in_completionType);
    SQLRETURN SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                            SQLINTEGER* out_stringLength);
    SQLRETURN SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    // Counts a transaction begun on one of the environment's connections;
    // refuses a second one unless the data source allows several.
    void BeginTransaction(Connection* in_connection);
    void FinishTransaction();
    // Ends the transaction of every connection that has one, in allocation
    // order; the first result other than SQL_SUCCESS stops the loop.
    SQLRETURN CommitAllTransactions();
    SQLRETURN RollbackAllTransactions();

    // The environment owns the connections in its list.
    void AddConnection(Connection* in_connection);
    // Withdraws the connection from the lookups and deletes it once no call holds it.
    void DeleteConnection(Connection* in_connection);
    bool HasConnection(Connection* in_connection) const;
    // The environment's connection with that handle; null when none.
    Connection* FindConnection(SQLHANDLE in_handle);
    // Under the environment's lock: a connection's release may be changing the list.
    std::size_t NumAssociatedConnections();
    // Runs in_step on each connection, under the environment's lock; stops at the first false.
    bool ForEachConnection(const std::function<bool(Connection&)>& in_step);
    // Set by the driver once the environment is mapped.
    void* GetHandle() const { return m_handle; }
    void SetHandle(void* in_handle)
    {
        m_handle = in_handle;
        m_diagManager.SetHandleNumber(in_handle);
    }

    EnvironmentAttributes* GetAttributes() { return m_attributes.Get(); }
    DiagManager& GetDiagManager() { return m_diagManager; }
    DSI::IEnvironment& GetDSIEnvironment() { return *m_dsiEnvironment; }
    Support::ILogger* GetLog() { return m_log; }

private:
    void* m_handle = nullptr;
    enum ResultRule
    {
        // The call's own result, SQL_SUCCESS turned into SQL_SUCCESS_WITH_INFO after a warning.
        RESULT_WITH_WARNINGS,
        // SQL_SUCCESS whatever the call returned.
        RESULT_ALWAYS_SUCCESS
    };

    template <typename Body>
    SQLRETURN RunInFrame(const char* in_functionName, ResultRule in_rule, bool in_isNoDataAnswer,
                         Body in_body);
    SQLRETURN PostFailure(const char* in_functionName);
    void Install(EnvironmentState* in_nextState);
    void LogAttribute(const char* in_functionName, SQLINTEGER in_attribute);
    SQLRETURN EndAllTransactions(SQLSMALLINT in_completionType);
    void DeleteAllConnections();

    Support::AutoPtr<DSI::IEnvironment> m_dsiEnvironment;
    std::int32_t m_transactionCount;
    Support::CriticalSection m_transactionLock{Support::LockRank::ENVIRONMENT_TRANSACTION};
    Support::AutoPtr<EnvironmentState> m_state;
    Support::ILogger* m_log;
    DiagManager m_diagManager;
    Support::AutoPtr<EnvironmentAttributes> m_attributes;
    Support::CriticalSection m_functionLock{Support::LockRank::ENVIRONMENT_FUNCTION};
    std::vector<Connection*> m_connections;
};

}  // namespace ODBC
}  // namespace Orlek
