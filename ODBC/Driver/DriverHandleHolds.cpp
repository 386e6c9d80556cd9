// The driver's held lookups, a teardown's marks, and the withdrawal of objects before their destruction.
#include "ODBC/Driver/Driver.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

HandleHold<Descriptor> Driver::GetDescriptor(SQLHANDLE in_handle, HoldKind in_kind)
{
    HandleHold<Descriptor> descriptor = ImplDescriptorHandleMap::MapDescriptorHandle(in_handle, in_kind);
    if (descriptor.Get())
    {
        return descriptor;
    }
    return AppDescriptorHandleMap::MapDescriptorHandle(in_handle, in_kind);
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

namespace
{

void AddStatementHandles(Statement& io_statement, std::vector<TeardownMarks::Handle>& io_handles)
{
    io_handles.push_back({io_statement.GetHandle(), HandleType::STATEMENT, TeardownMarks::Fate::DELETE});
    ForEachImplicitDescriptor(io_statement,
                              [&](HandleType in_type, void* in_handle) {
                                  io_handles.push_back({in_handle, in_type, TeardownMarks::Fate::DELETE});
                              });
}

}  // namespace

namespace
{

bool IsAnyRunning(const std::vector<Statement*>& in_statements)
{
    return std::any_of(in_statements.begin(), in_statements.end(),
                       [](Statement* in_statement) { return in_statement->HasRunningTask(); });
}

// An asynchronous run holds no handle, yet it holds its statement's lock and its connection's, which
// short calls wait for: a statement whose run goes refuses the teardown at once, instead of letting it
// wait for such a short call. It is looked for before the marks too, as a mark refuses the run's polls
// (HY010) while it stands, and a poller that takes that answer for the run's end leaves the run to
// nobody; and again once they stand (no new run can start).
bool MarkUnlessRunning(TeardownMarks& io_marks, const std::vector<TeardownMarks::Handle>& in_handles,
                       const std::vector<Statement*>& in_statements)
{
    if (IsAnyRunning(in_statements))
    {
        return false;
    }
    const std::size_t first = io_marks.Count();
    if (!io_marks.MarkAll(in_handles))
    {
        return false;
    }
    if (IsAnyRunning(in_statements))
    {
        io_marks.LiftFrom(first);
        return false;
    }
    return true;
}

}  // namespace

bool Driver::MarkStatement(TeardownMarks& io_marks, Statement& io_statement)
{
    std::vector<TeardownMarks::Handle> handles;
    AddStatementHandles(io_statement, handles);
    return MarkUnlessRunning(io_marks, handles, {&io_statement});
}

// What io_marks already marks is left out.
bool Driver::MarkStatementsOf(TeardownMarks& io_marks, Connection& io_connection, bool in_withDescriptors)
{
    std::vector<TeardownMarks::Handle> handles;
    std::vector<Statement*> statements;
    io_connection.ForEachStatement(
        [&](Statement& io_statement)
        {
            if (!io_marks.IsMarked(io_statement.GetHandle()))
            {
                AddStatementHandles(io_statement, handles);
                statements.push_back(&io_statement);
            }
            return true;
        });
    if (in_withDescriptors)
    {
        io_connection.ForEachExplicitAppDescriptor(
            [&](AppDescriptor& io_descriptor)
            {
                if (!io_marks.IsMarked(io_descriptor.GetHandle()))
                {
                    handles.push_back(
                        {io_descriptor.GetHandle(), HandleType::APP_DESCRIPTOR, TeardownMarks::Fate::DELETE});
                }
                return true;
            });
    }
    return MarkUnlessRunning(io_marks, handles, statements);
}

bool Driver::MarkUsersOf(TeardownMarks& io_marks, Connection& io_connection, const Descriptor& in_descriptor)
{
    std::vector<TeardownMarks::Handle> handles;
    std::vector<Statement*> statements;
    io_connection.ForEachStatement(
        [&](Statement& io_statement)
        {
            if ((io_statement.GetARD() == &in_descriptor) || (io_statement.GetAPD() == &in_descriptor))
            {
                handles.push_back({io_statement.GetHandle(), HandleType::STATEMENT, TeardownMarks::Fate::RESET});
                statements.push_back(&io_statement);
            }
            return true;
        });
    return MarkUnlessRunning(io_marks, handles, statements);
}

// The statements are marked before the first wait: a statement's long call may hold the connection's
// lock that a call under way on the connection waits for, and its mark refuses the teardown at once.
// An allocation under way when the connection was marked adds its statement or descriptor before the
// wait ends, and no other comes after: the second pass marks what the first could not see.
bool Driver::MarkConnectionAndItsStatements(TeardownMarks& io_marks, Connection& io_connection,
                                            bool in_withDescriptors)
{
    return MarkStatementsOf(io_marks, io_connection, in_withDescriptors) && io_marks.AwaitCallsUnderWay() &&
           MarkStatementsOf(io_marks, io_connection, in_withDescriptors) && io_marks.AwaitCallsUnderWay();
}

bool Driver::WithdrawStatement(Statement& io_statement)
{
    bool isFree = StatementHandleMap::Withdraw(io_statement.GetHandle());
    ForEachImplicitDescriptor(io_statement, [&isFree](HandleType in_type, void* in_handle)
                              { isFree = HandleSlots::Withdraw(HandleSlots::Find(in_handle), in_type) && isFree; });
    return isFree;
}

bool Driver::WithdrawConnection(Connection& io_connection)
{
    return ConnectionHandleMap::Withdraw(io_connection.GetHandle());
}

bool Driver::WithdrawAppDescriptor(AppDescriptor& io_descriptor)
{
    return AppDescriptorHandleMap::Withdraw(io_descriptor.GetHandle());
}

bool Driver::WithdrawEnvironment(SQLHANDLE in_handle)
{
    return EnvironmentHandleMap::Withdraw(in_handle);
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    Environment* environment = nullptr;
    TeardownMarks marks;
    {
        HandleHold<Environment> held = GetEnvironment(in_handle, HoldKind::SHORT_CALL);
        if (!held || !marks.Mark(in_handle, HandleType::ENVIRONMENT, TeardownMarks::Fate::DELETE))
        {
            return SQL_INVALID_HANDLE;
        }
        environment = held.Get();
    }
    if (!marks.AwaitCallsUnderWay() || !marks.SealDeleted())
    {
        return SQL_ERROR;
    }
    return FreeEnvironment(in_handle, environment, io_driver);
}

}  // namespace ODBC
}  // namespace Orlek
