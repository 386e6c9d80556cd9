#include "Support/ThreadPool.h"

#include "DiscardedExceptionTrace.h"
#include "Support/ConditionVariable.h"
#include "Support/OrlekAbort.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Thread.h"

#include <pthread.h>

namespace Orlek
{
namespace Support
{
namespace
{
// The pool whose locks the forking thread holds, from BeforeFork to the handler that runs after the fork.
ThreadPool* s_forkingPool = nullptr;
}  // namespace

ThreadPool::ThreadPool()
    : m_workerCount(0),
      m_idleCount(0),
      m_condition(new ConditionVariable(LockRank::THREAD_POOL_WORK)),
      m_startCount(0),
      m_isStopping(false),
      m_eventHandler(nullptr)
{
    // Once per load of the library: the C library drops the handlers of a library as it is unloaded.
    static const int s_registered = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    ORLEK_ASSERT(0 == s_registered);
}

void ThreadPool::BeforeFork()
{
    if (!SingletonWrapperT<ThreadPool>::HasInstance())
    {
        return;
    }
    ThreadPool* pool = SingletonWrapperT<ThreadPool>::GetInstance();
    pool->m_poolLock.Enter();
    pool->m_condition->Enter();
    s_forkingPool = pool;
}

void ThreadPool::AfterForkInParent()
{
    ThreadPool* pool = s_forkingPool;
    if (nullptr == pool)
    {
        return;
    }
    s_forkingPool = nullptr;
    pool->m_condition->Leave();
    pool->m_poolLock.Leave();
}

void ThreadPool::AfterForkInChild()
{
    ThreadPool* pool = s_forkingPool;
    if (nullptr == pool)
    {
        return;
    }
    s_forkingPool = nullptr;
    pool->m_condition->ResetInForkedChild();
    pool->m_poolLock.ResetInForkedChild();
    // The queued tasks are the parent's runs: the parent's workers run them there, and running them here
    // too would send each request twice. Their handles stay pending in the child.
    pool->m_tasks.clear();
    pool->m_workerCount = 0;
    pool->m_idleCount = 0;
    pool->m_isStopping = false;
}

ThreadPool::~ThreadPool()
{
    delete m_condition;
}

void ThreadPool::PostTask(ITask* in_task)
{
    ORLEK_ASSERT(NULL != in_task);
    CriticalSectionLock lock(*m_condition);
    m_tasks.push_back(in_task);
    if (0 != m_idleCount)
    {
        m_condition->Notify();
        return;
    }
    try
    {
        Thread::StartDetachedThread(RunTaskThreadFunction, this);
    }
    catch (...)
    {
        // No worker will take it: the poster learns of the failure and must
        // not find the task running later. Still under the lock, so it is
        // still the last one.
        m_tasks.pop_back();
        throw;
    }
    ++m_workerCount;
}

void ThreadPool::Start()
{
    CriticalSectionLock lock(m_poolLock);
    ++m_startCount;
}

void ThreadPool::Stop()
{
    CriticalSectionLock lock(m_poolLock);
    ORLEK_ASSERT(m_startCount);
    // The count reaches zero only once the workers are gone, so that no
    // reader of IsStopped sees a pool stopped while it is still stopping.
    if (1 == m_startCount)
    {
        StopThreads();
    }
    --m_startCount;
}

bool ThreadPool::IsStopped() const
{
    if (0 != m_startCount)
    {
        return false;
    }
    CriticalSectionLock lock(*m_condition);
    return !m_isStopping;
}

ITask* ThreadPool::GetNextTask()
{
    CriticalSectionLock lock(*m_condition);
    ++m_idleCount;
    ITask* task = nullptr;
    while (m_tasks.empty())
    {
        if (m_isStopping)
        {
            --m_workerCount;
            --m_idleCount;
            return nullptr;
        }
        m_condition->Wait();
    }
    task = m_tasks.front();
    ORLEK_ASSERT(NULL != task);
    m_tasks.pop_front();
    --m_idleCount;
    return task;
}

void ThreadPool::RunTaskThreadFunction(void* in_pool)
{
    ThreadPool* pool = static_cast<ThreadPool*>(in_pool);
    AutoThreadEventHandler eventHandler;
    for (ITask* task = pool->GetNextTask(); nullptr != task; task = pool->GetNextTask())
    {
        try
        {
            task->Run();
        }
        catch (...)
        {
            // A task that fails must not take its worker with it: the worker
            // would never leave the worker count, and stopping would wait
            // for it forever.
            TraceDiscardedException(__func__, __FILE__, __LINE__);
        }
    }
}

void ThreadPool::StopThreads()
{
    {
        CriticalSectionLock lock(*m_condition);
        m_isStopping = true;
        m_condition->NotifyAll();
    }
    // Workers drain the queue and end; the lock is released between reads
    // so that they can.
    for (;;)
    {
        CriticalSectionLock lock(*m_condition);
        if (0 == m_workerCount)
        {
            break;
        }
    }
    CriticalSectionLock lock(*m_condition);
    m_isStopping = false;
}

AutoThreadEventHandler::AutoThreadEventHandler()
    : m_handler(SingletonWrapperT<ThreadPool>::GetInstance()->GetThreadEventHandler())
{
    if (nullptr != m_handler)
    {
        m_handler(THREAD_EVENT_START, nullptr);
    }
}

AutoThreadEventHandler::~AutoThreadEventHandler()
{
    if (nullptr != m_handler)
    {
        m_handler(THREAD_EVENT_END, nullptr);
    }
}
}  // namespace Support
}  // namespace Orlek
