// The pending task of a connection or statement.
#include "ODBC/Connection/ODBCTaskContainer.h"

#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

IODBCTask* ODBCTaskContainer::SetTask(IODBCTask* in_task)
{
    Support::AutoPtr<IODBCTask> newTask(in_task);
    if (IsExecutingSynchronously())
    {
        ::orlek_abort("SetTask", __FILE__, __LINE__, "Assertion Failed: %s", "!IsExecutingSynchronously()");
    }
    if (m_task.IsNull() && !newTask.IsNull())
    {
        OnTaskStarted();
    }
    else if (!m_task.IsNull() && newTask.IsNull())
    {
        OnTaskFinished();
    }
    m_task.Attach(newTask.Detach());
    UpdateIdleLocked();
    return m_task.Get();
}

bool ODBCTaskContainer::HasRunningTask()
{
    Support::CriticalSectionLock lock(m_taskCondition);
    return !m_task.IsNull() && !m_task->IsDone();
}

bool ODBCTaskContainer::IsRunningItsTaskLocking()
{
    Support::CriticalSectionLock lock(m_taskCondition);
    return !m_task.IsNull() && (m_task.Get() == IODBCTask::Running());
}

bool ODBCTaskContainer::IsBesideTaskLocking()
{
    Support::CriticalSectionLock lock(m_taskCondition);
    return !m_task.IsNull() && (m_task.Get() != IODBCTask::Running());
}

bool ODBCTaskContainer::IsBesideRunLocking()
{
    // A test host holds the look here, the word read, while a poll takes the task's end.
    Support::StepUtilities::SendStepMessage("LookingForRun_TaskLock");
    Support::CriticalSectionLock lock(m_taskCondition);
    if (!m_task.IsNull())
    {
        return m_task.Get() != IODBCTask::Running();
    }
    return IsOtherThreadsRun(m_runWord.load(std::memory_order_acquire));
}

void ODBCTaskContainer::UpdateIdleLocked()
{
    if (m_isAsyncEnabled || !m_task.IsNull())
    {
        m_runWord.fetch_or(NOT_IDLE);
    }
    else
    {
        m_runWord.fetch_and(~NOT_IDLE);
    }
}

// Under the task lock. A turn that meets no other call writes nothing but the two counts of its own handle.
ODBCTaskContainer::RunTurn::RunTurn(ODBCTaskContainer& io_container)
    : m_container(io_container), m_number(io_container.m_turnsGiven++)
{
}

ODBCTaskContainer::RunTurn::~RunTurn()
{
    if (m_isGivenUp)
    {
        return;
    }
    // For a test host: a call that waited has claimed the handle (or taken a task's end), ahead of the calls
    // queued after it.
    Support::StepUtilities::SendStepMessage(m_hasWaited ? "Took_Run" : nullptr);
    ++m_container.m_turnsEnded;
    // The turns given up behind this one end with it.
    std::vector<std::uint32_t>& givenUp = m_container.m_givenUpTurns;
    for (auto next = std::find(givenUp.begin(), givenUp.end(), m_container.m_turnsEnded); next != givenUp.end();
         next = std::find(givenUp.begin(), givenUp.end(), m_container.m_turnsEnded))
    {
        givenUp.erase(next);
        ++m_container.m_turnsEnded;
    }
    if (m_container.m_turnsEnded != m_container.m_turnsGiven)
    {
        m_container.m_taskCondition.NotifyAll();
    }
    else if (0 != (m_container.m_runWord.load(std::memory_order_relaxed) & RUN_AWAITED))
    {
        m_container.m_runWord.fetch_and(~RUN_AWAITED, std::memory_order_acq_rel);
    }
}

// The mark is set in the same step that sees the run still going, or a turn before this one: a run's end
// cannot miss the waiter (it takes the task lock to wake it, which Wait releases only once waiting), and
// until the last turn ended no call claims the handle without the lock (the word is not idle): the thread
// whose run ends queues behind the waiter.
bool ODBCTaskContainer::WaitForSynchronousRunLocked(RunTurn& io_turn, const WaitDeadline* in_deadline,
                                                    Support::CriticalSection::Reservation* io_lockReservation)
{
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while ((0 != (m_runWord.load() & SYNCHRONOUS_RUN)) || (io_turn.m_number != m_turnsEnded))
    {
        if (!io_turn.m_hasWaited)
        {
            io_turn.m_hasWaited = true;
            // Before the call is seen waiting: a thread that sees it queues for the lock behind it.
            if (nullptr != io_lockReservation)
            {
                io_lockReservation->Take();
            }
            m_runWord.fetch_or(RUN_AWAITED, std::memory_order_acq_rel);
            // Looked at again: a run that ended before the mark stood woke nobody.
            if ((0 == (m_runWord.load() & SYNCHRONOUS_RUN)) && (io_turn.m_number == m_turnsEnded))
            {
                break;
            }
            ORLEK_TRACE(2, "%s", "Waiting for synchronous operation to finish...");
            // A test host may hold the queued call here: not under the task lock, which the run's end takes.
            // The deadline is read here too: it may take the statement's attribute lock.
            m_taskCondition.Leave();
            Support::StepUtilities::SendStepMessage("Queued_Run");
            if (nullptr != in_deadline)
            {
                try
                {
                    deadline = (*in_deadline)();
                }
                catch (...)
                {
                    m_taskCondition.Enter();
                    throw;
                }
            }
            m_taskCondition.Enter();
            continue;
        }
        if (!deadline)
        {
            m_taskCondition.Wait();
            continue;
        }
        const std::chrono::steady_clock::duration left = *deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
        {
            // The first in the queue ends its turn as it goes; one behind it leaves its number to the turn
            // before it.
            if (io_turn.m_number != m_turnsEnded)
            {
                io_turn.m_isGivenUp = true;
                m_givenUpTurns.push_back(io_turn.m_number);
            }
            return false;
        }
        m_taskCondition.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                std::chrono::milliseconds(1));
    }
    return true;
}

bool ODBCTaskContainer::IsRunOfCaller(const void* in_container)
{
    const ODBCTaskContainer& container = *static_cast<const ODBCTaskContainer*>(in_container);
    return (0 != (container.m_runWord.load(std::memory_order_acquire) & SYNCHRONOUS_RUN)) &&
           (container.m_runner.load(std::memory_order_relaxed) == std::this_thread::get_id());
}

bool ODBCTaskContainer::StartSynchronousRunLocked(bool in_isClearOwed)
{
    const unsigned claim = in_isClearOwed ? (SYNCHRONOUS_RUN | CLEAR_OWED) : SYNCHRONOUS_RUN;
    unsigned word = m_runWord.load();
    while (0 == (word & SYNCHRONOUS_RUN))
    {
        if (m_runWord.compare_exchange_weak(word, word | claim, std::memory_order_acq_rel))
        {
            m_runner.store(std::this_thread::get_id(), std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// The turns' mark stays: the queued calls claim the handle in their order.
void ODBCTaskContainer::EndSynchronousRunLocked()
{
    m_runWord.fetch_and(~(SYNCHRONOUS_RUN | CLEAR_OWED), std::memory_order_acq_rel);
    m_taskCondition.NotifyAll();
}

void ODBCTaskContainer::EndQuickRunAwaited()
{
    const unsigned word = m_runWord.fetch_and(~(SYNCHRONOUS_RUN | CLEAR_OWED), std::memory_order_acq_rel);
    if (0 != (word & RUN_AWAITED))
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        m_taskCondition.NotifyAll();
    }
}

}  // namespace ODBC
}  // namespace Orlek
