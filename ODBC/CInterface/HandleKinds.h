// What the call frame knows of each kind of handle: its lookup, its start event, its invalid-handle text.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/ProfileLogger.h"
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

// Find looks a handle up as an export does and holds the object for the
// call; empty when unknown. Given the thread's calls the frame looked up, the
// lookup of a statement or connection takes its hold record from them instead of
// looking the thread up again. LogLookup writes what a lookup of that kind adds
// to the export's lines (a descriptor's lookup has an entrance line of its own).
template <typename HandleT>
struct HandleKind;

template <>
struct HandleKind<Environment>
{
    static constexpr SQLSMALLINT HANDLE_TYPE = SQL_HANDLE_ENV;
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid environment handle.";

    static HandleHold<Environment> Find(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return Driver::GetEnvironment(in_handle, in_kind);
    }
    static HandleHold<Environment> Find(SQLHANDLE in_handle, HoldKind in_kind, ThreadCalls&)
    {
        return Find(in_handle, in_kind);
    }
    static void LogLookup(ProfileLogger&) {}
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

    static HandleHold<Connection> Find(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return ConnectionHandleMap::MapConnectionHandle(in_handle, in_kind);
    }
    [[gnu::always_inline]] static HandleHold<Connection> Find(SQLHANDLE in_handle, HoldKind in_kind,
                                                              ThreadCalls& io_thread)
    {
        return ConnectionHandleMap::MapConnectionHandle(in_handle, in_kind, io_thread);
    }
    static void LogLookup(ProfileLogger&) {}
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

    static HandleHold<Statement> Find(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return StatementHandleMap::MapStatementHandle(in_handle, in_kind);
    }
    [[gnu::always_inline]] static HandleHold<Statement> Find(SQLHANDLE in_handle, HoldKind in_kind,
                                                             ThreadCalls& io_thread)
    {
        return StatementHandleMap::MapStatementHandle(in_handle, in_kind, io_thread);
    }
    static void LogLookup(ProfileLogger&) {}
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

    static HandleHold<Descriptor> Find(SQLHANDLE in_handle, HoldKind in_kind)
    {
        return Driver::GetDescriptor(in_handle, in_kind);
    }
    static HandleHold<Descriptor> Find(SQLHANDLE in_handle, HoldKind in_kind, ThreadCalls&)
    {
        return Find(in_handle, in_kind);
    }
    static void LogLookup(ProfileLogger& io_logger);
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
