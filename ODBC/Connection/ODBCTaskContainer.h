// What a connection or statement holds for the task dispatcher.
#pragma once

#include "ODBC/Connection/IODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/ConditionVariable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace Orlek
{
namespace ODBC
{

// The pending task of one handle and the flags the dispatcher reads; the
// condition variable's lock (the handle's task lock) guards the task and the
// asynchronous flag. Whether a call runs synchronously lives in the run word,
// so that a call on an idle handle (no task, no asynchronous execution, no
// other run) can claim and release it without the task lock.
// Destroyed only as part of its owner, never through this base.
class ODBCTaskContainer
{
public:
    ODBCTaskContainer() : m_isAsyncEnabled(false), m_runWord(0) {}

    ODBCTaskContainer(const ODBCTaskContainer&) = delete;
    ODBCTaskContainer& operator=(const ODBCTaskContainer&) = delete;

    virtual void OnTaskStarted() {}
    virtual void OnTaskFinished() {}

    // Set under the task lock by the owner's attribute handling.
    void SetAsyncEnabled(bool in_isEnabled)
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        m_isAsyncEnabled = in_isEnabled;
        UpdateIdleLocked();
    }

    // The same, in one step with the look for a pending task: refused (false, nothing changed) while one
    // is pending, whose poll must find asynchronous execution as the task was posted, and which a cancel
    // of a synchronous statement would take the records of.
    bool SetAsyncEnabledUnlessTaskPending(bool in_isEnabled)
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        if (!m_task.IsNull())
        {
            return false;
        }
        m_isAsyncEnabled = in_isEnabled;
        UpdateIdleLocked();
        return true;
    }

    bool IsAsyncEnabled()
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        return m_isAsyncEnabled;
    }

    // The dispatcher's side; the caller holds the task lock for all of them.
    Support::ConditionVariable& GetTaskCondition() { return m_taskCondition; }
    IODBCTask* GetTask() { return m_task.Get(); }
    bool IsAsyncEnabledLocked() const { return m_isAsyncEnabled; }
    bool IsExecutingSynchronously() const { return 0 != (m_runWord.load() & SYNCHRONOUS_RUN); }
    // A call's place among those that found the handle taken (RunTurn): the runs are claimed in the order
    // of their turns, so that a call waiting for another thread's run gets the handle when that run ends,
    // before the same thread's next call does.
    class RunTurn;
    // When a waiting call gives its turn up (its query timeout's end); none: it waits for its turn.
    using WaitDeadline = std::function<std::optional<std::chrono::steady_clock::time_point>()>;
    // Another thread's synchronous run holds the handle, or a call queued before in_turn has not had its
    // turn yet: waits for both, and true. in_deadline (may be null) is asked, without the task lock, once the
    // call has to wait: false when the deadline passed first, and the turn is given up, so that the calls
    // queued behind it keep their order. io_lockReservation (may be null): the lock the call enters once it
    // has the handle, reserved as the call starts to wait, so that a thread that takes that lock without the
    // handle's run (a statement's execution, for a connection's lock) cannot go ahead of it meanwhile.
    bool WaitForSynchronousRunLocked(RunTurn& io_turn, const WaitDeadline* in_deadline = nullptr,
                                     Support::CriticalSection::Reservation* io_lockReservation = nullptr);
    // For a reservation of the lock a run's holder enters (WaitForSynchronousRunLocked): whether the calling
    // thread holds in_container's synchronous run, which the reserving call waits for. Atomics only.
    static bool IsRunOfCaller(const void* in_container);
    // Claims the handle for a synchronous run; false when another thread's run came first. in_isClearOwed:
    // the run owes the clear of DiagManager.h (TakeOwedClear); the poll that takes a task's end owes none.
    bool StartSynchronousRunLocked(bool in_isClearOwed = true);
    // Ends the run and wakes the threads waiting for it.
    void EndSynchronousRunLocked();

    // Without the task lock: claims an idle handle for a synchronous run, or
    // answers false and leaves the call to the dispatcher's locked path (also while calls are queued for
    // their turn: the word is not idle then).
    bool TryStartQuickRun()
    {
        unsigned idle = 0;
        if (!m_runWord.compare_exchange_strong(idle, SYNCHRONOUS_RUN | CLEAR_OWED, std::memory_order_acq_rel))
        {
            return false;
        }
        m_runner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    // Ends a run TryStartQuickRun claimed; takes the task lock only to wake waiters.
    // With no waiter and no task or asynchronous flag arrived meanwhile, one compare-and-swap, inline: the
    // run paid its owed clear, or a call beside it did, before it ends.
    void EndQuickRun()
    {
        unsigned running = SYNCHRONOUS_RUN;
        if (!m_runWord.compare_exchange_strong(running, 0, std::memory_order_acq_rel))
        {
            EndQuickRunAwaited();
        }
    }
    void EndQuickRunAwaited();

    // Makes in_task (null for none) the pending task and deletes the old one.
    // The hooks run when a task arrives where none was, or leaves without a
    // successor; when a hook throws, in_task is deleted and the old task
    // stays. Never called while a synchronous call runs on the handle.
    IODBCTask* SetTask(IODBCTask* in_task);
    // Whether a task is pending whose run has not stored its result yet: its
    // worker may still touch the handle. Takes the task lock.
    bool HasRunningTask();
    // Whether the calling thread runs the handle's pending task. One load when the handle is idle and
    // asynchronous execution is off.
    bool IsRunningItsTask()
    {
        return (0 != (m_runWord.load(std::memory_order_acquire) & NOT_IDLE)) && IsRunningItsTaskLocking();
    }
    // Whether another call runs on the handle: a task pending (running, or ended with its end not yet
    // taken by a poll) that the calling thread is not running, or another thread's synchronous run: this
    // call then posts aside (DiagManager.h). One load when the handle is idle and asynchronous execution is off.
    bool IsBesideRun()
    {
        const unsigned word = m_runWord.load(std::memory_order_acquire);
        if (IsOtherThreadsRun(word))
        {
            return true;
        }
        return (0 != (word & NOT_IDLE)) && IsBesideRunLocking();
    }

    // Whether the calling call pays the clear a synchronous run owes from its claim (DiagManager.h): true
    // for exactly one caller, the run's own clear or the first call met beside the run before it.
    bool TakeOwedClear()
    {
        return (0 != (m_runWord.load(std::memory_order_acquire) & CLEAR_OWED)) && TakeOwedClearAsRun();
    }
    // TakeOwedClear for the run itself, which finds the clear owed nearly always: one locked bit reset,
    // without the look first (every fetch pays it).
    bool TakeOwedClearAsRun()
    {
        return 0 != (m_runWord.fetch_and(~CLEAR_OWED, std::memory_order_acq_rel) & CLEAR_OWED);
    }

    // Whether a task is pending (running, or ended with its end not yet taken by a poll) that the calling
    // thread is not running. One load when the handle is idle and asynchronous execution is off.
    bool IsBesideTask()
    {
        return (0 != (m_runWord.load(std::memory_order_acquire) & NOT_IDLE)) && IsBesideTaskLocking();
    }

protected:
    ~ODBCTaskContainer() {}

    static constexpr unsigned SYNCHRONOUS_RUN = 1;
    // Calls hold turns (RunTurn) not yet ended: they wait on the task condition for a run's end or for
    // their turn, and a new call queues behind them.
    static constexpr unsigned RUN_AWAITED = 2;
    // A task is pending or asynchronous execution is on: every call takes the locked path.
    static constexpr unsigned NOT_IDLE = 4;
    // Raised with SYNCHRONOUS_RUN, as a run claims the handle; lowered by whichever pays the owed clear
    // (TakeOwedClear).
    static constexpr unsigned CLEAR_OWED = 8;

    bool IsOtherThreadsRun(unsigned in_word) const
    {
        return (0 != (in_word & SYNCHRONOUS_RUN)) &&
               (m_runner.load(std::memory_order_relaxed) != std::this_thread::get_id());
    }

    // Under the task lock, after the task or the asynchronous flag changed.
    void UpdateIdleLocked();
    bool IsBesideTaskLocking();
    // IsBesideRun's look under the task lock: for a pending task, and again for another thread's run, as
    // the poll that takes a task's end claims its own run in the same hold of the lock, which the word read
    // before the wait for it does not show.
    bool IsBesideRunLocking();
    bool IsRunningItsTaskLocking();

    Support::ConditionVariable m_taskCondition{Support::LockRank::TASK_CONDITION};
    Support::AutoPtr<IODBCTask> m_task;
    bool m_isAsyncEnabled;
    std::atomic<unsigned> m_runWord;
    // The thread of the last synchronous run, stored just after the run claims the word: for that moment a
    // thread that ran the run before takes the new run for its own, and posts as if no run were there.
    std::atomic<std::thread::id> m_runner{};
    // Under the task lock: the turns given and those ended, in order.
    std::uint32_t m_turnsGiven = 0;
    std::uint32_t m_turnsEnded = 0;
    // Under the task lock: turns given up before they came, ended as the turn before them ends.
    std::vector<std::uint32_t> m_givenUpTurns;
};

// Held, under the task lock, by a call of the dispatcher's locked path from its first look at the handle
// until it claimed a run, took a task's end, posted a task or failed: the turn ends with the scope.
class ODBCTaskContainer::RunTurn
{
public:
    explicit RunTurn(ODBCTaskContainer& io_container);
    ~RunTurn();

    RunTurn(const RunTurn&) = delete;
    RunTurn& operator=(const RunTurn&) = delete;

private:
    friend class ODBCTaskContainer;
    ODBCTaskContainer& m_container;
    const std::uint32_t m_number;
    bool m_hasWaited = false;
    // Given up before its turn came: the turn before it ends it.
    bool m_isGivenUp = false;
};

}  // namespace ODBC
}  // namespace Orlek
