// The driver's held lookups, a teardown's marks, and the withdrawal of objects before their destruction.
#include "ODBC/Driver/Driver.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"
#include "Support/StepUtilities.h"

#include <unordered_set>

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

// A connection's statements (deleted), and with in_withDescriptors its explicit descriptors (deleted).
void PlanConnectionContents(Connection& io_connection, bool in_withDescriptors, const TeardownMarks& in_marked,
                            Driver::TeardownPlan& io_plan)
{
    io_connection.ForEachStatement(
        [&](Statement& io_statement)
        {
            if (!in_marked.IsMarked(io_statement.GetHandle()))
            {
                AddStatementHandles(io_statement, io_plan.m_handles);
                io_plan.m_statements.push_back(&io_statement);
            }
            return true;
        });
    if (in_withDescriptors)
    {
        io_connection.ForEachExplicitAppDescriptor(
            [&](AppDescriptor& io_descriptor)
            {
                if (!in_marked.IsMarked(io_descriptor.GetHandle()))
                {
                    io_plan.m_handles.push_back(
                        {io_descriptor.GetHandle(), HandleType::APP_DESCRIPTOR, TeardownMarks::Fate::DELETE});
                }
                return true;
            });
    }
}

bool HasTask(Statement& io_statement)
{
    Support::CriticalSectionLock lock(io_statement.GetTaskCondition());
    return nullptr != io_statement.GetTask();
}

// The teardown's own statement is held by its caller; the others are read under their connection's list,
// where a statement is alive: before the marks stand, a free of one of them on another thread may delete
// it.
bool IsAnyRunning(const Driver::Teardown& in_teardown, const Driver::TeardownPlan& in_plan)
{
    const auto isRunning = [&in_plan](Statement& io_statement)
    { return in_plan.m_isRefusedByAnyTask ? HasTask(io_statement) : io_statement.HasRunningTask(); };
    if (nullptr != in_teardown.m_statement)
    {
        return isRunning(*in_teardown.m_statement);
    }
    if (in_plan.m_statements.empty())
    {
        return false;
    }
    const std::unordered_set<const Statement*> planned(in_plan.m_statements.begin(), in_plan.m_statements.end());
    bool isAnyRunning = false;
    in_teardown.m_connection->ForEachStatement(
        [&](Statement& io_statement)
        {
            isAnyRunning = (0 != planned.count(&io_statement)) && isRunning(io_statement);
            return !isAnyRunning;
        });
    return isAnyRunning;
}

// An asynchronous run holds no handle, yet it holds its statement's lock and its connection's, which
// short calls wait for: a statement whose run goes refuses the teardown at once, instead of letting it
// wait for such a short call. It is looked for before the marks too, as a mark refuses the run's polls
// (HY010) while it stands, and a poller that takes that answer for the run's end leaves the run to
// nobody; and again once they stand, for a run that started in between (no new one starts then).
// in_step: the step point after the first look, for the first marks of a teardown.
bool MarkUnlessRunning(TeardownMarks& io_marks, const Driver::Teardown& in_teardown,
                       const Driver::TeardownPlan& in_plan, const char* in_step = nullptr)
{
    if (IsAnyRunning(in_teardown, in_plan))
    {
        return false;
    }
    Support::StepUtilities::SendStepMessage(in_step);
    const std::size_t first = io_marks.Count();
    if (!io_marks.MarkAll(in_plan.m_handles))
    {
        return false;
    }
    if (IsAnyRunning(in_teardown, in_plan))
    {
        io_marks.LiftFrom(first);
        return false;
    }
    return true;
}

}  // namespace

Driver::Teardown Driver::Teardown::OfStatement(TeardownKind in_kind, Statement& io_statement)
{
    return {in_kind, io_statement.GetHandle(), nullptr, io_statement.GetParentConnection(), &io_statement, nullptr};
}

Driver::Teardown Driver::Teardown::OfConnection(TeardownKind in_kind, Connection& io_connection)
{
    return {in_kind, io_connection.GetHandle(), nullptr, &io_connection, nullptr, nullptr};
}

Driver::Teardown Driver::Teardown::OfDescriptor(Connection& io_connection, const Descriptor& in_descriptor)
{
    return {TeardownKind::FREE_DESCRIPTOR, in_descriptor.GetHandle(), nullptr, &io_connection, nullptr,
            &in_descriptor};
}

Driver::Teardown Driver::Teardown::OfEnvironment(TeardownKind in_kind, void* in_handle,
                                                Environment& io_environment)
{
    return {in_kind, in_handle, &io_environment, nullptr, nullptr, nullptr};
}

Driver::TeardownPlan Driver::PlanTeardown(const Teardown& in_teardown, const TeardownMarks& in_marked)
{
    TeardownPlan plan;
    const auto add = [&](void* in_handle, HandleType in_type, TeardownMarks::Fate in_fate)
    {
        if (!in_marked.IsMarked(in_handle))
        {
            plan.m_handles.push_back({in_handle, in_type, in_fate});
        }
    };
    switch (in_teardown.m_kind)
    {
        case TeardownKind::FREE_STATEMENT:
            if (!in_marked.IsMarked(in_teardown.m_handle))
            {
                AddStatementHandles(*in_teardown.m_statement, plan.m_handles);
            }
            plan.m_statements.push_back(in_teardown.m_statement);
            // Another statement sharing its explicit ARD or APD is no part of it: a binding call of this
            // statement that waits for that descriptor while the other one runs gives way to the free
            // (TeardownYield), so the teardown does not wait for that run.
            break;
        case TeardownKind::CLOSE_CURSOR:
            add(in_teardown.m_handle, HandleType::STATEMENT, TeardownMarks::Fate::RESET);
            plan.m_statements.push_back(in_teardown.m_statement);
            plan.m_isRefusedByAnyTask = true;
            break;
        case TeardownKind::DISCONNECT:
            add(in_teardown.m_handle, HandleType::CONNECTION, TeardownMarks::Fate::RESET);
            PlanConnectionContents(*in_teardown.m_connection, false, in_marked, plan);
            // The connection refuses its disconnect while a statement has a task, also one that has ended
            // and awaits its poll: looked for before the marks, which would refuse that poll.
            plan.m_isRefusedByAnyTask = true;
            break;
        case TeardownKind::FREE_CONNECTION:
            add(in_teardown.m_handle, HandleType::CONNECTION, TeardownMarks::Fate::DELETE);
            PlanConnectionContents(*in_teardown.m_connection, true, in_marked, plan);
            break;
        case TeardownKind::FREE_DESCRIPTOR:
            add(in_teardown.m_handle, HandleType::APP_DESCRIPTOR, TeardownMarks::Fate::DELETE);
            in_teardown.m_connection->ForEachStatement(
                [&](Statement& io_statement)
                {
                    if ((io_statement.GetARD() == in_teardown.m_descriptor) ||
                        (io_statement.GetAPD() == in_teardown.m_descriptor))
                    {
                        // Detached: its binding call waiting for another shared descriptor refuses the
                        // free, as the application tore nothing of the statement down.
                        add(io_statement.GetHandle(), HandleType::STATEMENT, TeardownMarks::Fate::DETACH);
                        plan.m_statements.push_back(&io_statement);
                    }
                    return true;
                });
            // The statements stay: one whose ended run awaits its poll keeps it, and a poll the marks
            // refused would have left it to nobody.
            plan.m_isRefusedByAnyTask = true;
            break;
        case TeardownKind::FREE_ENVIRONMENT:
            add(in_teardown.m_handle, HandleType::ENVIRONMENT, TeardownMarks::Fate::DELETE);
            break;
        case TeardownKind::FREE_ENVIRONMENT_AND_CONTENTS:
            add(in_teardown.m_handle, HandleType::ENVIRONMENT, TeardownMarks::Fate::DELETE);
            in_teardown.m_environment->ForEachConnection(
                [&](Connection& io_connection)
                {
                    add(io_connection.GetHandle(), HandleType::CONNECTION, TeardownMarks::Fate::DELETE);
                    TeardownPlan contents;
                    PlanConnectionContents(io_connection, true, in_marked, contents);
                    plan.m_handles.insert(plan.m_handles.end(), contents.m_handles.begin(),
                                          contents.m_handles.end());
                    return true;
                });
            break;
    }
    return plan;
}

// The plan is marked before the first wait: a statement's long call may hold the connection's lock that
// a call under way on the connection waits for, and its mark refuses the teardown at once. The handle's
// own mark comes first, so that a long call on it (or another teardown of it) is told apart. An
// allocation (or an adoption of the descriptor) under way when the first marks were placed holds the
// parent (the descriptor) and so ends before the wait does, and no other comes after: the second pass
// marks what the first could not see.
Driver::TeardownMarking Driver::MarkTeardown(TeardownMarks& io_marks, const Teardown& in_teardown)
{
    const char* const LOOKED_FOR_RUNS = "LookedForRuns_Teardown";
    const TeardownPlan plan = PlanTeardown(in_teardown, io_marks);
    if (TeardownKind::FREE_STATEMENT == in_teardown.m_kind)
    {
        if (!MarkUnlessRunning(io_marks, in_teardown, plan, LOOKED_FOR_RUNS))
        {
            return TeardownMarking::HANDLE_REFUSED;
        }
    }
    else
    {
        // A plan of statements the teardown does not hold: of its connection, or of its descriptor.
        Support::StepUtilities::SendStepMessage((nullptr == in_teardown.m_statement) ? "Planned_Teardown" : nullptr);
        if (plan.m_isRefusedByAnyTask && IsAnyRunning(in_teardown, plan))
        {
            return TeardownMarking::REFUSED;
        }
        if (plan.m_handles.empty() || !io_marks.MarkAll({plan.m_handles.front()}))
        {
            return TeardownMarking::HANDLE_REFUSED;
        }
        if (!MarkUnlessRunning(io_marks, in_teardown, PlanTeardown(in_teardown, io_marks), LOOKED_FOR_RUNS))
        {
            return TeardownMarking::REFUSED;
        }
    }
    if (!io_marks.AwaitCallsUnderWay() ||
        !MarkUnlessRunning(io_marks, in_teardown, PlanTeardown(in_teardown, io_marks)) ||
        !io_marks.AwaitCallsUnderWay())
    {
        return TeardownMarking::REFUSED;
    }
    return TeardownMarking::MARKED;
}

bool Driver::WithdrawStatement(Statement& io_statement)
{
    TeardownMarks::CheckDeletion(io_statement.GetHandle(), "statement");
    ForEachImplicitDescriptor(io_statement, [](HandleType, void* in_handle)
                              { TeardownMarks::CheckDeletion(in_handle, "statement's implicit descriptor"); });
    bool isFree = StatementHandleMap::Withdraw(io_statement.GetHandle());
    ForEachImplicitDescriptor(io_statement, [&isFree](HandleType in_type, void* in_handle)
                              { isFree = HandleSlots::Withdraw(HandleSlots::Find(in_handle), in_type) && isFree; });
    return isFree;
}

bool Driver::WithdrawConnection(Connection& io_connection)
{
    TeardownMarks::CheckDeletion(io_connection.GetHandle(), "connection");
    return ConnectionHandleMap::Withdraw(io_connection.GetHandle());
}

bool Driver::WithdrawAppDescriptor(AppDescriptor& io_descriptor)
{
    TeardownMarks::CheckDeletion(io_descriptor.GetHandle(), "explicit descriptor");
    return AppDescriptorHandleMap::Withdraw(io_descriptor.GetHandle());
}

bool Driver::WithdrawEnvironment(SQLHANDLE in_handle)
{
    TeardownMarks::CheckDeletion(in_handle, "environment");
    return EnvironmentHandleMap::Withdraw(in_handle);
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle, Support::AutoPtr<Driver>& io_driver)
{
    Environment* environment = nullptr;
    TeardownMarks marks;
    {
        HandleHold<Environment> held = GetEnvironment(in_handle, HoldKind::SHORT_CALL);
        if (!held)
        {
            return SQL_INVALID_HANDLE;
        }
        environment = held.Get();
        const FrameSlotScope ownHold(held.GetSlot());
        const Teardown teardown =
            Teardown::OfEnvironment(TeardownKind::FREE_ENVIRONMENT_AND_CONTENTS, in_handle, *environment);
        if (TeardownMarking::MARKED != MarkTeardown(marks, teardown))
        {
            return SQL_ERROR;
        }
    }
    if (!marks.SealDeleted())
    {
        return SQL_ERROR;
    }
    return FreeEnvironment(in_handle, environment, io_driver);
}

}  // namespace ODBC
}  // namespace Orlek
