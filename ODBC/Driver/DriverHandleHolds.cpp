// The driver's held lookups, a teardown's marks, and the withdrawal of objects before their destruction.
#include "ODBC/Driver/Driver.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"

namespace Orlek
{
namespace ODBC
{

HandleHold<Environment> Driver::HoldEnvironment(SQLHANDLE in_handle, HoldKind in_kind)
{
    return EnvironmentHandleMap::Hold(in_handle, in_kind);
}

HandleHold<Connection> Driver::HoldConnection(SQLHANDLE in_handle, HoldKind in_kind)
{
    return ConnectionHandleMap::Hold(in_handle, in_kind);
}

HandleHold<Statement> Driver::HoldStatement(SQLHANDLE in_handle, HoldKind in_kind)
{
    return StatementHandleMap::Hold(in_handle, in_kind);
}

HandleHold<AppDescriptor> Driver::HoldAppDescriptor(SQLHANDLE in_handle, HoldKind in_kind)
{
    return AppDescriptorHandleMap::Hold(in_handle, in_kind);
}

HandleHold<Descriptor> Driver::HoldDescriptor(SQLHANDLE in_handle, HoldKind in_kind)
{
    HandleHold<Descriptor> descriptor = ImplDescriptorHandleMap::Hold(in_handle, in_kind);
    if (descriptor.Get())
    {
        return descriptor;
    }
    return AppDescriptorHandleMap::Hold(in_handle, in_kind);
}

namespace
{

// The implicit descriptors live and die with their statement; a call on one of them may use the
// statement, so they are marked and withdrawn with it.
template <typename Step>
void ForEachImplicitDescriptor(Statement& io_statement, Step in_step)
{
    in_step(HandleType::IMPL_DESCRIPTOR, static_cast<Descriptor*>(io_statement.GetIPD())->GetHandle());
    in_step(HandleType::IMPL_DESCRIPTOR, static_cast<Descriptor*>(io_statement.GetIRD())->GetHandle());
    in_step(HandleType::APP_DESCRIPTOR, io_statement.GetImplicitAPD()->GetHandle());
    in_step(HandleType::APP_DESCRIPTOR, io_statement.GetImplicitARD()->GetHandle());
}

}  // namespace

bool Driver::MarkStatement(TeardownMarks& io_marks, Statement& io_statement)
{
    if (!io_marks.Mark(io_statement.GetHandle(), HandleType::STATEMENT))
    {
        return false;
    }
    bool isMarked = true;
    ForEachImplicitDescriptor(io_statement, [&](HandleType in_type, void* in_handle)
                              { isMarked = isMarked && io_marks.Mark(in_handle, in_type); });
    return isMarked;
}

bool Driver::MarkStatementsOf(TeardownMarks& io_marks, Connection& io_connection)
{
    return io_connection.ForEachStatement([&](Statement& io_statement)
                                          { return MarkStatement(io_marks, io_statement); });
}

void Driver::WithdrawStatement(Statement& io_statement)
{
    StatementHandleMap::Withdraw(io_statement.GetHandle());
    ForEachImplicitDescriptor(io_statement, [](HandleType in_type, void* in_handle)
                              { HandleSlots::Withdraw(HandleSlots::Get().Find(in_handle), in_type); });
}

void Driver::WithdrawConnection(Connection& io_connection)
{
    ConnectionHandleMap::Withdraw(io_connection.GetHandle());
}

void Driver::WithdrawAppDescriptor(AppDescriptor& io_descriptor)
{
    AppDescriptorHandleMap::Withdraw(io_descriptor.GetHandle());
}

void Driver::WithdrawEnvironment(SQLHANDLE in_handle)
{
    EnvironmentHandleMap::Withdraw(in_handle);
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    Environment* environment = nullptr;
    TeardownMarks marks;
    {
        HandleHold<Environment> held = HoldEnvironment(in_handle, HoldKind::SHORT_CALL);
        if (!held || !marks.Mark(in_handle, HandleType::ENVIRONMENT))
        {
            return SQL_INVALID_HANDLE;
        }
        environment = held.Get();
    }
    if (!marks.AwaitCallsUnderWay())
    {
        return SQL_ERROR;
    }
    return FreeEnvironment(in_handle, environment, io_driver);
}

}  // namespace ODBC
}  // namespace Orlek
