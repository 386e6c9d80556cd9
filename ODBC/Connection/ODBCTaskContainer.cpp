// The pending task of a connection or statement.
#include "ODBC/Connection/ODBCTaskContainer.h"

#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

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

void ODBCTaskContainer::WaitForSynchronousRunLocked()
{
    unsigned word = m_runWord.load();
    while (0 != (word & SYNCHRONOUS_RUN))
    {
        // The mark is set in the same step that sees the run still going, so its end cannot miss
        // this waiter: it takes the task lock to wake it, which Wait releases only once waiting.
        if ((0 != (word & RUN_AWAITED)) || m_runWord.compare_exchange_weak(word, word | RUN_AWAITED))
        {
            ORLEK_TRACE(2, "%s", "Waiting for synchronous operation to finish...");
            m_taskCondition.Wait();
            word = m_runWord.load();
        }
    }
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

void ODBCTaskContainer::EndSynchronousRunLocked()
{
    m_runWord.fetch_and(~(SYNCHRONOUS_RUN | RUN_AWAITED | CLEAR_OWED), std::memory_order_acq_rel);
    m_taskCondition.NotifyAll();
}

void ODBCTaskContainer::EndQuickRunAwaited()
{
    const unsigned word =
        m_runWord.fetch_and(~(SYNCHRONOUS_RUN | RUN_AWAITED | CLEAR_OWED), std::memory_order_acq_rel);
    if (0 != (word & RUN_AWAITED))
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        m_taskCondition.NotifyAll();
    }
}

}  // namespace ODBC
}  // namespace Orlek
