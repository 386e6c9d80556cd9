// The driver's held lookups, and the withdrawal of objects from the lookups before their destruction.
#include "ODBC/Driver/Driver.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"

namespace Orlek
{
namespace ODBC
{

HandleHold<Environment> Driver::HoldEnvironment(SQLHANDLE in_handle)
{
    LogEntrance("GetEnvironment");
    return m_environmentHandleMap.Hold(in_handle);
}

HandleHold<Connection> Driver::HoldConnection(SQLHANDLE in_handle)
{
    return m_connectionHandleMap.Hold(in_handle);
}

HandleHold<Statement> Driver::HoldStatement(SQLHANDLE in_handle)
{
    return m_statementHandleMap.Hold(in_handle);
}

HandleHold<AppDescriptor> Driver::HoldAppDescriptor(SQLHANDLE in_handle)
{
    LogEntrance("GetAppDescriptor");
    return m_appDescriptorHandleMap.Hold(in_handle);
}

HandleHold<Descriptor> Driver::HoldDescriptor(SQLHANDLE in_handle)
{
    LogEntrance("GetDescriptor");
    HandleHold<Descriptor> descriptor = m_implDescriptorHandleMap.Hold(in_handle);
    if (descriptor)
    {
        return descriptor;
    }
    return m_appDescriptorHandleMap.Hold(in_handle);
}

namespace
{

// In_step(map, handle, descriptor) for each implicit descriptor of the statement, in the map that holds it.
template <typename Step>
void ForEachImplicitDescriptor(Statement& io_statement, ImplDescriptorHandleMap& io_implMap,
                               AppDescriptorHandleMap& io_appMap, Step in_step)
{
    in_step(io_implMap, *static_cast<Descriptor*>(io_statement.GetIPD()));
    in_step(io_implMap, *static_cast<Descriptor*>(io_statement.GetIRD()));
    in_step(io_appMap, *io_statement.GetImplicitAPD());
    in_step(io_appMap, *io_statement.GetImplicitARD());
}

}  // namespace

// The implicit descriptors live and die with their statement; a call on one
// of them may use the statement, so they leave the lookups with it.
void Driver::WithdrawStatement(Statement& io_statement)
{
    m_statementHandleMap.Withdraw(io_statement.GetHandle(), io_statement);
    ForEachImplicitDescriptor(io_statement, m_implDescriptorHandleMap, m_appDescriptorHandleMap,
                              [](auto& io_map, auto& io_descriptor)
                              { io_map.Withdraw(io_descriptor.GetHandle(), io_descriptor); });
}

bool Driver::WithdrawHeldStatement(Statement& io_statement)
{
    if (!m_statementHandleMap.WithdrawHeld(io_statement.GetHandle(), io_statement))
    {
        return false;
    }
    ForEachImplicitDescriptor(io_statement, m_implDescriptorHandleMap, m_appDescriptorHandleMap,
                              [](auto& io_map, auto& io_descriptor)
                              { io_map.Withdraw(io_descriptor.GetHandle(), io_descriptor); });
    return true;
}

void Driver::RestoreStatement(Statement& io_statement)
{
    ForEachImplicitDescriptor(io_statement, m_implDescriptorHandleMap, m_appDescriptorHandleMap,
                              [](auto& io_map, auto& io_descriptor)
                              { io_map.Restore(io_descriptor.GetHandle(), io_descriptor); });
    m_statementHandleMap.Restore(io_statement.GetHandle(), io_statement);
}

void Driver::WithdrawConnection(Connection& io_connection)
{
    m_connectionHandleMap.Withdraw(io_connection.GetHandle(), io_connection);
}

bool Driver::WithdrawHeldConnection(Connection& io_connection)
{
    return m_connectionHandleMap.WithdrawHeld(io_connection.GetHandle(), io_connection);
}

void Driver::RestoreConnection(Connection& io_connection)
{
    m_connectionHandleMap.Restore(io_connection.GetHandle(), io_connection);
}

void Driver::WithdrawAppDescriptor(AppDescriptor& io_descriptor)
{
    m_appDescriptorHandleMap.Withdraw(io_descriptor.GetHandle(), io_descriptor);
}

bool Driver::WithdrawHeldAppDescriptor(AppDescriptor& io_descriptor)
{
    return m_appDescriptorHandleMap.WithdrawHeld(io_descriptor.GetHandle(), io_descriptor);
}

void Driver::RestoreAppDescriptor(AppDescriptor& io_descriptor)
{
    m_appDescriptorHandleMap.Restore(io_descriptor.GetHandle(), io_descriptor);
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    HandleHold<Environment> environment = HoldEnvironment(in_handle);
    if (!environment || !WithdrawHeldEnvironment(in_handle, *environment))
    {
        return SQL_INVALID_HANDLE;
    }
    return FreeEnvironment(in_handle, environment.Release(), io_driver);
}

bool Driver::WithdrawHeldEnvironment(SQLHANDLE in_handle, Environment& io_environment)
{
    return m_environmentHandleMap.WithdrawHeld(in_handle, io_environment);
}

}  // namespace ODBC
}  // namespace Orlek
