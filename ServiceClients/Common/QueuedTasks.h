// The tasks that a service client's Callable and Async forms queue on its
// executor. Such a task points at its client, so the client waits for them
// before it goes away.
#pragma once

#include <functional>
#include <memory>

namespace Aws
{
namespace Utils
{
namespace Threading
{
class Executor;
}
}  // namespace Utils

namespace ServiceClients
{
class QueuedTaskCounter;

class QueuedTasks
{
public:
    QueuedTasks();
    QueuedTasks(const QueuedTasks&) = delete;
    QueuedTasks& operator=(const QueuedTasks&) = delete;
    ~QueuedTasks();

    // Queues the task; it counts as pending until it has run or the executor has dropped it.
    // An exception that leaves the task is caught, so it never ends the executor's thread.
    // Without an executor the task is dropped.
    void Submit(const std::shared_ptr<Aws::Utils::Threading::Executor>& in_executor,
                std::function<void()> in_task);

    // Waits until no task is pending, apart from the one that the calling thread is running.
    void WaitForAll();

private:
    std::shared_ptr<QueuedTaskCounter> m_counter;
};
}  // namespace ServiceClients
}  // namespace Aws
