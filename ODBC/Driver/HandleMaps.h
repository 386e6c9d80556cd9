// The handle maps of the five kinds of objects behind ODBC handles.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class AppDescriptor;
class Connection;
class Descriptor;
class Environment;
class Statement;

// Each map names its kind's operations; the lookups (Map*Handle) stay inline, as every exported call
// makes one.
class EnvironmentHandleMap : private HandleMap<Environment, HandleType::ENVIRONMENT>
{
public:
    // Issues the number and hands it to the environment before mapping it: no lookup finds an
    // environment that does not know its own handle yet.
    static void* AddEnvironment(Environment* in_environment);
    static HandleHold<Environment> MapEnvironmentHandle(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind);
    }
    using HandleMap::Withdraw;
    static void RemoveEnvironment(void* in_handle) { Remove(in_handle); }
};

class ConnectionHandleMap : private HandleMap<Connection, HandleType::CONNECTION>
{
public:
    static void* AddConnection(Connection* in_connection) { return AddWithNewHandle(in_connection); }
    static HandleHold<Connection> MapConnectionHandle(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind);
    }
    [[gnu::always_inline]] static HandleHold<Connection> MapConnectionHandle(void* in_handle, HoldKind in_kind,
                                                                             ThreadCalls& io_thread)
    {
        return Hold(in_handle, in_kind, io_thread);
    }
    using HandleMap::Withdraw;
    static void RemoveConnection(void* in_handle) { Remove(in_handle); }
};

// A statement's number is issued before the statement is built, which knows it from the start.
class StatementHandleMap : private HandleMap<Statement, HandleType::STATEMENT>
{
public:
    static void* GenerateStatementHandle() { return GenerateHandle(); }
    static bool AddStatement(void* in_handle, Statement* in_statement)
    {
        return AddUnderHandle(in_handle, in_statement);
    }
    static HandleHold<Statement> MapStatementHandle(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind);
    }
    [[gnu::always_inline]] static HandleHold<Statement> MapStatementHandle(void* in_handle, HoldKind in_kind,
                                                                           ThreadCalls& io_thread)
    {
        return Hold(in_handle, in_kind, io_thread);
    }
    using HandleMap::Withdraw;
    static void RemoveStatement(void* in_handle) { Remove(in_handle); }
};

// The implicit descriptors a statement makes for its parameters and rows; their numbers come from
// AppDescriptorHandleMap::GenerateDescriptorHandle.
class ImplDescriptorHandleMap : private HandleMap<Descriptor, HandleType::IMPL_DESCRIPTOR>
{
public:
    static bool AddDescriptor(void* in_handle, Descriptor* in_descriptor)
    {
        return AddUnderHandle(in_handle, in_descriptor);
    }
    static HandleHold<Descriptor> MapDescriptorHandle(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind);
    }
    static void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

// The application descriptors: a statement's implicit ones and those the application allocates.
class AppDescriptorHandleMap : private HandleMap<AppDescriptor, HandleType::APP_DESCRIPTOR>
{
public:
    static void* GenerateDescriptorHandle() { return GenerateHandle(); }
    // False when the number is mapped already.
    static bool AddDescriptor(void* in_handle, AppDescriptor* in_descriptor)
    {
        return AddUnderHandle(in_handle, in_descriptor);
    }
    static HandleHold<AppDescriptor> MapDescriptorHandle(void* in_handle, HoldKind in_kind)
    {
        return Hold(in_handle, in_kind);
    }
    using HandleMap::Withdraw;
    static void RemoveDescriptor(void* in_handle) { Remove(in_handle); }
};

}  // namespace ODBC
}  // namespace Orlek
