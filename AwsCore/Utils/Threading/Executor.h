#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace Aws
{
namespace Utils
{
namespace Threading
{
// Runs submitted tasks, each once, on threads of its own choosing.
class Executor
{
public:
    virtual ~Executor() = default;

    // False when the executor refuses the task; the task is then destroyed without running.
    template <class Fn, class... Args>
    bool Submit(Fn&& in_fn, Args&&... in_args)
    {
        std::function<void()> task = std::bind(std::forward<Fn>(in_fn), std::forward<Args>(in_args)...);
        return SubmitToThread(std::move(task));
    }

protected:
    virtual bool SubmitToThread(std::function<void()>&& in_task) = 0;
};

// One new thread per task. The destructor waits until every thread it started has ended, its last steps
// included (except the thread that destroys it, when that happens on one of its own threads).
class DefaultExecutor : public Executor
{
public:
    DefaultExecutor();
    DefaultExecutor(const DefaultExecutor&) = delete;
    DefaultExecutor& operator=(const DefaultExecutor&) = delete;
    ~DefaultExecutor() override;

protected:
    bool SubmitToThread(std::function<void()>&& in_task) override;

private:
    struct State;
    // Shared with the running tasks: a task that destroys its executor outlives it.
    std::shared_ptr<State> m_state;
};
}  // namespace Threading
}  // namespace Utils
}  // namespace Aws
