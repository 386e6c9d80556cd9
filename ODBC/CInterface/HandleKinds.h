// What the call frame knows of each kind of handle: its lookup, its start event, its invalid-handle text.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"
#include "Support/OrlekAbort.h"

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

// FindInFrame looks a handle up as an export does (a descriptor's lookup
// writes its own entrance line under the export's name) and holds the object
// for the call; empty when unknown.
template <typename HandleT>
struct HandleKind;

template <>
struct HandleKind<Environment>
{
    static constexpr SQLSMALLINT HANDLE_TYPE = SQL_HANDLE_ENV;
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid environment handle.";

    static HandleHold<Environment> FindInFrame(Driver& in_driver, SQLHANDLE in_handle,
                                               const char* /* in_functionName */)
    {
        return in_driver.HoldEnvironment(in_handle);
    }
    static void Start(EventHandlerHelper& io_events, Environment& io_environment)
    {
        io_events.StartEnvironmentFunction(&io_environment.GetDSIEnvironment());
    }
};

template <>
struct HandleKind<Connection>
{
    static constexpr SQLSMALLINT HANDLE_TYPE = SQL_HANDLE_DBC;
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid connection handle.";

    static HandleHold<Connection> FindInFrame(Driver& in_driver, SQLHANDLE in_handle,
                                              const char* /* in_functionName */)
    {
        return in_driver.HoldConnection(in_handle);
    }
    static Connection* GetConnection(Connection& io_connection) { return &io_connection; }
    static void Start(EventHandlerHelper& io_events, Connection& io_connection)
    {
        io_events.StartConnectionFunction(&io_connection.GetDSIConnection());
    }
};

template <>
struct HandleKind<Statement>
{
    static constexpr SQLSMALLINT HANDLE_TYPE = SQL_HANDLE_STMT;
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";

    static HandleHold<Statement> FindInFrame(Driver& in_driver, SQLHANDLE in_handle,
                                             const char* /* in_functionName */)
    {
        return in_driver.HoldStatement(in_handle);
    }
    static Connection* GetConnection(Statement& io_statement) { return io_statement.GetParentConnection(); }
    static void Start(EventHandlerHelper& io_events, Statement& io_statement)
    {
        io_events.StartStatementFunction(&io_statement.GetDSIStatement());
    }
};

// A descriptor call is reported as a call of the descriptor's connection.
template <>
struct HandleKind<Descriptor>
{
    static constexpr SQLSMALLINT HANDLE_TYPE = SQL_HANDLE_DESC;
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid descriptor handle.";

    static HandleHold<Descriptor> FindInFrame(Driver& in_driver, SQLHANDLE in_handle, const char* in_functionName);
    static Connection* GetConnection(Descriptor& io_descriptor) { return io_descriptor.GetParentConnection(); }
    static void Start(EventHandlerHelper& io_events, Descriptor& io_descriptor)
    {
        Connection* connection = io_descriptor.GetParentConnection();
        if (nullptr == connection)
        {
            ::orlek_abort("Start", __FILE__, __LINE__, "Assertion Failed: %s", "conn");
        }
        io_events.StartConnectionFunction(&connection->GetDSIConnection());
    }
};

}  // namespace ODBC
}  // namespace Orlek
