/*
 * Counts the tasks handed to an executor and lets their owner block until they are finished.
 * Submit gives each task a ticket that raises the shared count at once and lowers it once, after
 * the run or when the last copy of the task is destroyed. A thread-local pointer records whose
 * task the thread is running, so WaitForAll can leave that task out of its wait.
 */
#include "ServiceClients/Common/QueuedTasks.h"
#include "Support/Mutex.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "AwsCore/Utils/Threading/Executor.h"

namespace Aws
{
namespace ServiceClients
{
class QueuedTaskCounter
{
public:
    void Add()
    {
        Orlek::Support::MutexGuard lock(m_lock);
        ++m_count;
    }

    void Remove()
    {
        Orlek::Support::MutexGuard lock(m_lock);
        --m_count;
        // Every change wakes all waiters, since each may be waiting for a different limit and
        // tests its own again.
        m_changed.notify_all();
    }

    void WaitUntilAtMost(size_t in_count)
    {
        Orlek::Support::MutexLock lock(m_lock);
        m_changed.wait(lock, [&] { return m_count <= in_count; });
    }

private:
    Orlek::Support::Mutex m_lock{Orlek::Support::LockRank::QUEUED_TASKS};
    Orlek::Support::MutexCondition m_changed;
    size_t m_count = 0;
};

namespace
{
// The counter of the task that runs on this thread, so that a handler may destroy its own client.
thread_local const QueuedTaskCounter* t_runningCounter = nullptr;

// One task's share in the pending count, shared by every copy of the task.
class Ticket
{
public:
    explicit Ticket(std::shared_ptr<QueuedTaskCounter> in_counter) : m_counter(std::move(in_counter))
    {
        m_counter->Add();
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { Release(); }

    void Release()
    {
        // The exchange lets only the first call lower the count, so the release after the run and
        // the later destructor do not count twice.
        if (!m_released.exchange(true))
        {
            m_counter->Remove();
        }
    }

    const QueuedTaskCounter* Counter() const { return m_counter.get(); }

private:
    // Shared ownership keeps the counter alive when a running task destroys the QueuedTasks that
    // made it.
    std::shared_ptr<QueuedTaskCounter> m_counter;
    std::atomic<bool> m_released{false};
};
}  // namespace

QueuedTasks::QueuedTasks() : m_counter(std::make_shared<QueuedTaskCounter>()) {}

QueuedTasks::~QueuedTasks() = default;

void QueuedTasks::Submit(const std::shared_ptr<Aws::Utils::Threading::Executor>& in_executor,
                         std::function<void()> in_task)
{
    if (!in_executor)
    {
        return;
    }
    // The ticket exists before the executor sees the task, so a wait that starts right after
    // Submit already counts it.
    auto ticket = std::make_shared<Ticket>(m_counter);
    auto body = [task = std::move(in_task), ticket]()
    {
        // The earlier value is restored afterwards, which keeps the pointer right when a task runs
        // inside another on the same thread.
        const QueuedTaskCounter* previous = t_runningCounter;
        t_runningCounter = ticket->Counter();
        try
        {
            task();
        }
        catch (...)
        {
            // Nothing may leave the executor's thread.
        }
        t_runningCounter = previous;
        // Released here because the executor may hold a copy of the body for some time after the
        // run.
        ticket->Release();
    };
    in_executor->Submit(std::move(body));
}

void QueuedTasks::WaitForAll()
{
    // With three tasks pending, a call from inside one of them returns when the count reaches 1;
    // waiting for 0 would block on itself. A task of another counter does not qualify, so 0
    // applies.
    m_counter->WaitUntilAtMost(t_runningCounter == m_counter.get() ? 1 : 0);
}
}  // namespace ServiceClients
}  // namespace Aws
