#include "AwsCore/Utils/Threading/Executor.h"
#include "Support/Mutex.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Utils
{
namespace Threading
{
struct DefaultExecutor::State
{
    Orlek::Support::Mutex lock{Orlek::Support::LockRank::AWS_EXECUTOR};
    Orlek::Support::MutexCondition finished;
    std::size_t running = 0;
    // Started and not yet joined.
    std::map<std::thread::id, std::thread> threads;
    // Threads whose task is over; joined by the next submission or the destructor.
    std::vector<std::thread::id> ended;

    // Only a thread that destroyed its own executor, and was recorded after that, is
    // left here when the last task lets go of the state: it is ending already.
    ~State()
    {
        for (auto& entry : threads)
        {
            entry.second.detach();
        }
    }

    // Joins the threads whose task is over, so that their stacks do not pile up.
    void JoinEnded();
};

namespace
{
// The executor state whose task runs on this thread, if any.
thread_local const void* t_currentExecutorState = nullptr;
}  // namespace

void DefaultExecutor::State::JoinEnded()
{
    std::vector<std::thread> joinable;
    {
        Orlek::Support::MutexGuard guard(lock);
        std::vector<std::thread::id> notYetKnown;
        for (const std::thread::id& id : ended)
        {
            const auto found = threads.find(id);
            if (found == threads.end())
            {
                // Its submission has not recorded it yet.
                notYetKnown.push_back(id);
                continue;
            }
            joinable.push_back(std::move(found->second));
            threads.erase(found);
        }
        ended.swap(notYetKnown);
    }
    for (std::thread& thread : joinable)
    {
        thread.join();
    }
}

DefaultExecutor::DefaultExecutor() : m_state(std::make_shared<State>()) {}

DefaultExecutor::~DefaultExecutor()
{
    const bool onOwnThread = t_currentExecutorState == m_state.get();
    std::map<std::thread::id, std::thread> threads;
    {
        Orlek::Support::MutexLock guard(m_state->lock);
        m_state->finished.wait(guard, [&] { return m_state->running <= (onOwnThread ? 1u : 0u); });
        threads.swap(m_state->threads);
    }
    // A thread's last steps (its thread-local destructors) may still run: wait for
    // them too, so that none meets the end of the process.
    for (auto& entry : threads)
    {
        if (entry.first == std::this_thread::get_id())
        {
            entry.second.detach();
        }
        else
        {
            entry.second.join();
        }
    }
}

bool DefaultExecutor::SubmitToThread(std::function<void()>&& in_task)
{
    m_state->JoinEnded();
    std::shared_ptr<State> state = m_state;
    {
        Orlek::Support::MutexGuard guard(state->lock);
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
        Orlek::Support::MutexGuard guard(state->lock);
        --state->running;
        state->ended.push_back(std::this_thread::get_id());
        state->finished.notify_all();
    };
    std::thread thread;
    try
    {
        thread = std::thread(std::move(body));
    }
    catch (const std::system_error&)
    {
        Orlek::Support::MutexGuard guard(state->lock);
        --state->running;
        state->finished.notify_all();
        return false;
    }
    Orlek::Support::MutexGuard guard(state->lock);
    try
    {
        const std::thread::id id = thread.get_id();
        state->threads.emplace(id, std::move(thread));
    }
    catch (...)
    {
        // Without room to keep it, the thread runs on unwatched, as every thread once did.
        if (thread.joinable())
        {
            thread.detach();
        }
    }
    return true;
}
}  // namespace Threading
}  // namespace Utils
}  // namespace Aws
