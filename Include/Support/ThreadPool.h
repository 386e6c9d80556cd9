#pragma once

#include "Support/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace Orlek
{
namespace Support
{
class ConditionVariable;

// A unit of work for the pool. The poster keeps ownership; Run must not
// let an exception escape.
class ITask
{
public:
    virtual ~ITask() {}

    virtual void Run() = 0;
};

enum ThreadEventID : std::int32_t
{
    THREAD_EVENT_START = 0,
    THREAD_EVENT_END = 1,
    THREAD_EVENT_ENV_FUNCTION_START = 2,
    THREAD_EVENT_CONN_FUNCTION_START = 3,
    THREAD_EVENT_STMT_FUNCTION_START = 4,
    THREAD_EVENT_FUNCTION_END = 5
};

typedef void (*ThreadEventHandler)(ThreadEventID, void*);

// The process-wide FIFO pool. A worker is started whenever a task arrives
// and no worker is idle; workers wait for more work until the pool stops.
//
// The child of a fork starts with none of the parent's workers: the installed
// pool is made empty there (no worker, no queued task, none idle), so that its
// first task starts a worker as in a new process, and the parent's queued runs
// are left to the parent.
class ThreadPool
{
public:
    ThreadPool();

    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Returns once the task is queued. When no worker can be started the
    // task is taken out of the queue again before the failure propagates.
    void PostTask(ITask* in_task);

    void Start();

    // The last Stop waits until the workers have ended.
    void Stop();

    // True once the last Stop has finished; safe from any thread.
    bool IsStopped() const;

    void SetThreadEventHandler(ThreadEventHandler in_handler) { m_eventHandler = in_handler; }

    ThreadEventHandler GetThreadEventHandler() const { return m_eventHandler; }

    // Worker side: the next task, or null when the pool stops with an empty queue.
    ITask* GetNextTask();

    static void RunTaskThreadFunction(void* in_pool);

private:
    void StopThreads();

    // The fork handlers of the installed pool: the forking thread holds both locks across the fork, so
    // that the child copies a pool no other thread was changing.
    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    std::deque<ITask*> m_tasks;
    std::uint32_t m_workerCount;
    std::uint32_t m_idleCount;
    ConditionVariable* m_condition;
    CriticalSection m_poolLock{LockRank::THREAD_POOL};
    // Changed under m_poolLock; read by IsStopped without it.
    std::atomic<std::uint32_t> m_startCount;
    bool m_isStopping;
    ThreadEventHandler m_eventHandler;
};

// Reports a pool worker's start and end to the pool's thread-event callback.
class AutoThreadEventHandler
{
public:
    AutoThreadEventHandler();

    ~AutoThreadEventHandler();

    AutoThreadEventHandler(const AutoThreadEventHandler&) = delete;
    AutoThreadEventHandler& operator=(const AutoThreadEventHandler&) = delete;

private:
    ThreadEventHandler m_handler;
};
}  // namespace Support
}  // namespace Orlek
