// The task dispatcher: runs a function on the calling thread, or as a task on the pool, and collects it.
#pragma once

#include "ODBC/CInterface/CallFrame.h"
#include "ODBC/Connection/ODBCTaskContainer.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Task/AsyncConfig.h"
#include "Support/AutoPtr.h"
#include "Support/CallStart.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/SingletonWrapperT.h"
#include "Support/StepUtilities.h"
#include "Support/ThreadPool.h"
#include "Support/Trace.h"

#include <sql.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <type_traits>

namespace Orlek
{
namespace ODBC
{

class Connection;

namespace Dispatch
{

// The clear a synchronous run owes from its claim, unless the first call met beside it paid it
// (DiagManager.h).
template <typename HandleT>
void ClearEndedCallsRecords(HandleT& io_handle)
{
    if constexpr (std::is_same<HandleT, Connection>::value)
    {
        Support::StepUtilities::SendStepMessage("Claimed_Run");
    }
    ODBCTaskContainer& container = io_handle;
    if (container.TakeOwedClearAsRun())
    {
        io_handle.GetDiagManager().Clear();
    }
}

// The pending task is the caller's function: its result once it is done.
template <typename TaskT, typename HandleT>
SQLRETURN Collect(HandleT& io_handle, ODBCTaskContainer& io_container, IODBCTask& io_pending,
                  typename TaskT::TaskParameters& io_parameters)
{
    if (io_pending.GetODBCFunctionID() != TaskT::FUNCTION_ID)
    {
        // Another function's task runs on: refused beside it (DiagManager.h).
        Support::ErrorException refusal(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr"));
        io_handle.GetDiagManager().PostErrorAside(refusal);
        return SQL_ERROR;
    }
    if (!io_pending.IsDone())
    {
        return SQL_STILL_EXECUTING;
    }
    SQLRETURN result = io_pending.GetResult();
    if constexpr (AsyncConfig::MayRunAsTask(TaskT::ASYNC_INDEX))
    {
        // The other form of the same function (ANSI or wide) reports the stored result.
        if (TaskT* own = dynamic_cast<TaskT*>(&io_pending))
        {
            result = own->GetResults(io_parameters);
        }
    }
    // The task's records are this call's answer, kept until it returns (DiagManager.h).
    io_handle.GetDiagManager().AdoptOrphanedRecords();
    io_container.SetTask(nullptr);
    return result;
}

template <typename TaskT, typename HandleT>
SQLRETURN StartTask(HandleT& io_handle, typename TaskT::TaskParameters& io_parameters)
{
    ODBCTaskContainer& container = io_handle;
    io_handle.GetDiagManager().Clear();
    IODBCTask* task = container.SetTask(new TaskT(&io_handle, io_parameters));
    // Again once every later call sees the task (DiagManager.h): the fence pairs with the one after a
    // failing call's post, which then finds the task and puts its record aside.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    io_handle.GetDiagManager().ClearAllButAside();
    try
    {
        Support::SingletonWrapperT<Support::ThreadPool>::GetInstance()->PostTask(task);
    }
    catch (...)
    {
        // A task without a worker would answer SQL_STILL_EXECUTING for ever.
        container.SetTask(nullptr);
        throw;
    }
    return SQL_STILL_EXECUTING;
}

// The run a call claims on the calling thread ends in io_runEnd, once the call's frame is done.
template <typename TaskT, typename HandleT>
SQLRETURN Dispatch(HandleT& io_handle, typename TaskT::TaskParameters& io_parameters, RunEnd& io_runEnd)
{
    ODBCTaskContainer& container = io_handle;
    // No task, no asynchronous execution and no other run: the call runs at once, as below.
    if (container.TryStartQuickRun())
    {
        io_runEnd.OweQuickRun(container);
        ClearEndedCallsRecords(io_handle);
        return TaskT::DoSynchronously(io_handle, io_parameters);
    }
    // The end of a run this call took from its task.
    std::optional<SQLRETURN> takenEnd;
    // The query timeout bounds the whole call, its wait behind another thread's run on the statement too.
    std::optional<ODBCTaskContainer::WaitDeadline> deadline;
    if constexpr (MayRunQuery(TaskT::FUNCTION_ID))
    {
        deadline.emplace([&io_handle]() { return io_handle.QueryWaitDeadline(); });
    }
    // A connection's call enters the connection's lock first thing once it has the connection's run; a
    // statement's execution takes that lock without the connection's run. A call that waits for the run keeps
    // its place at the lock from the start of its wait, so that an execution that comes meanwhile does not
    // go ahead of it (the same thread's executions back to back would pass it again and again); only the
    // run it waits for enters ahead. Unused where the call does not wait, or leaves without entering.
    std::optional<Support::CriticalSection::Reservation> lockReservation;
    if constexpr (std::is_same<HandleT, Connection>::value)
    {
        lockReservation.emplace(io_handle.GetCriticalSection(), &ODBCTaskContainer::IsRunOfCaller, &container);
    }
    {
        Support::CriticalSectionLock lock(container.GetTaskCondition());
        ODBCTaskContainer::RunTurn turn(container);
        do
        {
            if (!container.WaitForSynchronousRunLocked(turn, deadline ? &*deadline : nullptr,
                                                       lockReservation ? &*lockReservation : nullptr))
            {
                if constexpr (MayRunQuery(TaskT::FUNCTION_ID))
                {
                    return io_handle.PostWaitTimedOutAside();
                }
            }
            // Looked at after every wait: the wait leaves the lock, and another thread's call may have
            // posted a task meanwhile, which a new task must never replace while the pool runs it.
            if (IODBCTask* pending = container.GetTask())
            {
                const SQLRETURN result = Collect<TaskT>(io_handle, container, *pending, io_parameters);
                // The poll that took the run's end holds the handle as a run of its own, owing no clear,
                // until its frame is done (DiagManager.h). No other run can be claimed while a task was
                // pending.
                if ((nullptr != container.GetTask()) || !container.StartSynchronousRunLocked(false))
                {
                    return result;
                }
                takenEnd = result;
                break;
            }
            if constexpr (AsyncConfig::MayRunAsTask(TaskT::ASYNC_INDEX))
            {
                if (container.IsAsyncEnabledLocked() && AsyncConfig::RunsAsTaskUnderManager(TaskT::ASYNC_INDEX))
                {
                    return StartTask<TaskT>(io_handle, io_parameters);
                }
            }
        } while (!container.StartSynchronousRunLocked());
        io_runEnd.OweSynchronousRun(container);
    }
    if (takenEnd)
    {
        Support::StepUtilities::SendStepMessage("TookEnd_Task");
        return *takenEnd;
    }
    ClearEndedCallsRecords(io_handle);
    return TaskT::DoSynchronously(io_handle, io_parameters);
}

}  // namespace Dispatch

// The dispatched frame of the exports whose function has a task class. A function that may run a query
// marks its call's start, from which the query timeout counts, on the calling thread and in a task it posts.
template <typename TaskT>
SQLRETURN DoTask(const char* in_functionName, SQLHANDLE in_handle, typename TaskT::TaskParameters& io_parameters)
{
    using HandleT = typename TaskT::HandleType;
    return DispatchFrame<HandleT>(in_functionName, TaskT::FUNCTION_ID, in_handle,
                                  [&](HandleT& io_handle, RunEnd& io_runEnd)
                                  {
                                      if constexpr (MayRunQuery(TaskT::FUNCTION_ID))
                                      {
                                          const Support::CallStartScope callStart(std::chrono::steady_clock::now());
                                          return Dispatch::Dispatch<TaskT>(io_handle, io_parameters, io_runEnd);
                                      }
                                      else
                                      {
                                          return Dispatch::Dispatch<TaskT>(io_handle, io_parameters, io_runEnd);
                                      }
                                  });
}

}  // namespace ODBC
}  // namespace Orlek
