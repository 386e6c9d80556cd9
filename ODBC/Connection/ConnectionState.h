// The ODBC connection states C2 to C6 and the bases they share.
#pragma once

#include <functional>

#include "ODBC/CatalogFunctions/CatalogFunctionId.h"
#include "Support/Variant.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace Orlek
{
namespace ODBC
{

class Connection;
class Statement;

// A state holds no data: it answers each connection function for the
// connection it is handed, refusing what ODBC forbids in the state. One
// instance of each concrete state exists per process.
class ConnectionState
{
public:
    ConnectionState() {}
    virtual ~ConnectionState() {}

    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    virtual SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                     SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    virtual SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                        SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) = 0;
    SQLRETURN SQLCancelHandle(Connection& io_connection);
    virtual SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName,
                                  SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                                  SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                                  SQLSMALLINT in_authenticationLength) = 0;
    // in_seal: the teardown's seal (Connection::SealStep), called where the disconnect goes on to delete
    // the statements whatever happens; false refuses it, nothing changed.
    virtual SQLRETURN SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal) = 0;
    virtual SQLRETURN SQLDriverConnectW(Connection& io_connection, void* in_windowHandle,
                                        SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                        SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_length, SQLUSMALLINT in_driverCompletion) = 0;
    virtual SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_handleType,
                                 SQLSMALLINT in_completionType);
    // Without statements no handle can name one: SQL_INVALID_HANDLE.
    virtual SQLRETURN SQLExecute(Connection& io_connection, Statement& io_statement);
    virtual SQLRETURN SQLExecDirectW(Connection& io_connection, Statement& io_statement, SQLWCHAR* in_text,
                                     SQLINTEGER in_length);
    virtual void SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    // Without statements there is none to run it: HY010.
    virtual SQLRETURN ExecuteCatalogFunction(Connection& io_connection, Statement& io_statement,
                                             CatalogFunctionId in_id,
                                             const std::vector<Support::Variant>& in_arguments);
    virtual SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                      SQLUSMALLINT* out_supported);
    void SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length);
    virtual void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_text, SQLINTEGER in_length,
                               SQLWCHAR* out_text, SQLINTEGER in_bufferLength, SQLINTEGER* out_length);
    virtual void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                   SQLINTEGER in_bufferLength, SQLINTEGER* out_length);
    virtual void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                   SQLINTEGER in_length);

protected:
    // The connection-level disconnect of C3, C4 and C5.
    static SQLRETURN DisconnectDataSource(Connection& io_connection);
    // Commit or rollback of every transaction of the connection.
    static void EndTransactions(Connection& io_connection, SQLSMALLINT in_completionType);
    static SQLRETURN RefuseConnected();
    [[noreturn]] static void RefuseNotConnected();
    // Before a connect: statements and descriptors need one, other types never exist.
    [[noreturn]] static void RefuseAllocation(SQLSMALLINT in_handleType);
    [[noreturn]] static void RefuseSequence();
    [[noreturn]] static void RefuseSetNow();
};

// C2's refusals of work that needs a connection.
class ConnectionStateAllocated : public ConnectionState
{
public:
    SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                             SQLHANDLE* out_handle) override;
    SQLRETURN SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal) override;
};

// C2: allocated, not connected; connects.
class ConnectionState2 : public ConnectionStateAllocated
{
public:
    SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) override;
    SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength,
                          SQLWCHAR* in_userName, SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                          SQLSMALLINT in_authenticationLength) override;
    SQLRETURN SQLDriverConnectW(Connection& io_connection, void* in_windowHandle,
                                SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_length, SQLUSMALLINT in_driverCompletion) override;
    SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                              SQLUSMALLINT* out_supported) override;
    void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_text, SQLINTEGER in_length, SQLWCHAR* out_text,
                       SQLINTEGER in_bufferLength, SQLINTEGER* out_length) override;
    void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                           SQLINTEGER in_bufferLength, SQLINTEGER* out_length) override;
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                           SQLINTEGER in_length) override;
};

// What C3 to C6 share: the connection is open, so a second connect is refused.
class ConnectionStateOpen : public ConnectionState
{
public:
    SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) override;
    SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength,
                          SQLWCHAR* in_userName, SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                          SQLSMALLINT in_authenticationLength) override;
    SQLRETURN SQLDriverConnectW(Connection& io_connection, void* in_windowHandle,
                                SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_length, SQLUSMALLINT in_driverCompletion) override;
};

// What C3 and C4 share: connected without statements.
class ConnectionStateConnected : public ConnectionStateOpen
{
public:
    SQLRETURN SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal) override;
};

// C3: a browse-connect waits for more attributes.
class ConnectionState3 : public ConnectionStateConnected
{
public:
    SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                             SQLHANDLE* out_handle) override;
    SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) override;
    SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                              SQLUSMALLINT* out_supported) override;
    void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_text, SQLINTEGER in_length, SQLWCHAR* out_text,
                       SQLINTEGER in_bufferLength, SQLINTEGER* out_length) override;
    void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                           SQLINTEGER in_bufferLength, SQLINTEGER* out_length) override;
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                           SQLINTEGER in_length) override;
};

// C4: connected, no statements.
class ConnectionState4 : public ConnectionStateConnected
{
public:
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                           SQLINTEGER in_length) override;
};

// What C5 and C6 share: statements exist.
class ConnectionStateStatement : public ConnectionStateOpen
{
public:
    void SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
    SQLRETURN SQLExecute(Connection& io_connection, Statement& io_statement) override;
    SQLRETURN SQLExecDirectW(Connection& io_connection, Statement& io_statement, SQLWCHAR* in_text,
                             SQLINTEGER in_length) override;
    SQLRETURN ExecuteCatalogFunction(Connection& io_connection, Statement& io_statement, CatalogFunctionId in_id,
                                     const std::vector<Support::Variant>& in_arguments) override;

private:
    // A manual-commit transaction begins before the statement's own
    // execution; once no transaction remains, the statements learn how the
    // last one ended.
    template <typename Execution>
    static SQLRETURN ExecuteInTransaction(Connection& io_connection, Statement& io_statement,
                                          Execution in_execution);
};

// C5: connected with statements, no transaction.
class ConnectionState5 : public ConnectionStateStatement
{
public:
    SQLRETURN SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal) override;
    SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_handleType,
                         SQLSMALLINT in_completionType) override;
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                           SQLINTEGER in_length) override;
};

// C6: a transaction is in progress (or, with autocommit, a cursor is open).
class ConnectionState6 : public ConnectionStateStatement
{
public:
    SQLRETURN SQLDisconnect(Connection& io_connection, const std::function<bool()>& in_seal) override;
    SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_handleType,
                         SQLSMALLINT in_completionType) override;
    void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                           SQLINTEGER in_length) override;
};

// Creates the five state instances; the driver calls these at start-up and shut-down.
void CreateConnectionStates();
void DestroyConnectionStates();

}  // namespace ODBC
}  // namespace Orlek
