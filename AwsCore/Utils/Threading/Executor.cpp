#include "AwsCore/Utils/Threading/Executor.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Utils
{
namespace Threading
{
struct DefaultExecutor::State
{
    std::mutex lock;
    std::condition_variable finished;
    std::size_t running = 0;
};

namespace
{
// The executor state whose task runs on this thread, if any.
thread_local const void* t_currentExecutorState = nullptr;
}  // namespace

DefaultExecutor::DefaultExecutor() : m_state(std::make_shared<State>()) {}

DefaultExecutor::~DefaultExecutor()
{
    const std::size_t self = t_currentExecutorState == m_state.get() ? 1 : 0;
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->finished.wait(guard, [&] { return m_state->running <= self; });
}

bool DefaultExecutor::SubmitToThread(std::function<void()>&& in_task)
{
    std::shared_ptr<State> state = m_state;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        ++state->running;
    }
    auto body = [state, task = std::move(in_task)]() mutable
    {
        t_currentExecutorState = state.get();
        try
        {
            task();
        }
        catch (const std::exception& e)
        {
            AWSCORE_LOG(Logging::LogLevel::Error, "DefaultExecutor",
                        "A task ended with an exception: " << e.what());
        }
        catch (...)
        {
            AWSCORE_LOG(Logging::LogLevel::Error, "DefaultExecutor",
                        "A task ended with an unknown exception");
        }
        try
        {
            // Release the task's captures before a waiting destructor may go on.
            task = nullptr;
        }
        catch (...)
        {
        }
        t_currentExecutorState = nullptr;
        std::lock_guard<std::mutex> guard(state->lock);
        --state->running;
        state->finished.notify_all();
    };
    try
    {
        std::thread(std::move(body)).detach();
    }
    catch (const std::system_error&)
    {
        std::lock_guard<std::mutex> guard(state->lock);
        --state->running;
        state->finished.notify_all();
        return false;
    }
    return true;
}
}  // namespace Threading
}  // namespace Utils
}  // namespace Aws
