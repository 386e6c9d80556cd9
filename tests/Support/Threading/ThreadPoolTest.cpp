#include "SanitizerBuild.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SupportExceptions.h"
#include "Support/Thread.h"
#include "Support/ThreadPool.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Orlek::Support;

#ifdef DIVERO_TEST_TSAN
// A forked child starts a worker after a fork of a process with threads, which ThreadSanitizer refuses by
// default although the C library supports it.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

namespace
{
std::atomic<int> s_startEvents(0);
std::atomic<int> s_endEvents(0);

void CountThreadEvents(ThreadEventID in_event, void* in_argument)
{
    EXPECT_EQ(nullptr, in_argument);
    if (THREAD_EVENT_START == in_event)
    {
        ++s_startEvents;
    }
    else if (THREAD_EVENT_END == in_event)
    {
        ++s_endEvents;
    }
}

// Records the thread it ran on; optionally waits until a number of
// tasks of its group run at the same time.
class RecordingTask : public ITask
{
public:
    RecordingTask() : m_ran(false), m_threadId(0) {}

    void Run() override
    {
        m_threadId = Thread::GetThreadId();
        if (m_rendezvous)
        {
            m_rendezvous();
        }
        m_ran = true;
    }

    std::function<void()> m_rendezvous;
    std::atomic<bool> m_ran;
    std::atomic<std::uint32_t> m_threadId;
};

template <typename Predicate>
bool WaitFor(Predicate in_predicate, int in_milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(in_milliseconds);
    while (!in_predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The pool installed as the process singleton, as the start-up installs it.
class ThreadPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_startEvents = 0;
        s_endEvents = 0;
        m_pool = new ThreadPool();
        m_pool->SetThreadEventHandler(CountThreadEvents);
        SingletonWrapperT<ThreadPool>::SetInstance(m_pool);
        m_pool->Start();
    }

    void TearDown() override
    {
        if (!m_pool->IsStopped())
        {
            m_pool->Stop();
        }
        // Workers report their end after they left the pool.
        WaitFor([] { return s_startEvents.load() == s_endEvents.load(); });
        SingletonWrapperT<ThreadPool>::Destroy();
    }

    ThreadPool* m_pool;
};
}  // namespace

TEST_F(ThreadPoolTest, SimultaneousLongTasksRunOnAsManyWorkers)
{
    const int TASKS = 4;
    std::mutex mutex;
    std::condition_variable allThere;
    int arrived = 0;
    bool allMet = true;

    std::vector<RecordingTask> tasks(TASKS);
    for (RecordingTask& task : tasks)
    {
        task.m_rendezvous = [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++arrived;
            allThere.notify_all();
            if (!allThere.wait_for(lock, std::chrono::seconds(5), [&] { return TASKS == arrived; }))
            {
                allMet = false;
            }
        };
        m_pool->PostTask(&task);
    }
    m_pool->Stop();

    EXPECT_TRUE(allMet) << "every task must run at the same time as the others";
    std::set<std::uint32_t> threads;
    for (RecordingTask& task : tasks)
    {
        EXPECT_TRUE(task.m_ran.load());
        threads.insert(task.m_threadId.load());
    }
    EXPECT_EQ(static_cast<std::size_t>(TASKS), threads.size());
    EXPECT_TRUE(WaitFor([] { return TASKS == s_endEvents.load(); }));
    EXPECT_EQ(TASKS, s_startEvents.load());
}

TEST_F(ThreadPoolTest, IdleWorkerTakesTheNextTask)
{
    RecordingTask first;
    m_pool->PostTask(&first);
    ASSERT_TRUE(WaitFor([&] { return first.m_ran.load(); }));
    // Let the worker return to waiting for work.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));

    RecordingTask second;
    m_pool->PostTask(&second);
    ASSERT_TRUE(WaitFor([&] { return second.m_ran.load(); }));
    EXPECT_EQ(first.m_threadId.load(), second.m_threadId.load());
    EXPECT_EQ(1, s_startEvents.load());
}

TEST_F(ThreadPoolTest, StoppingRunsEveryQueuedTaskFirst)
{
    const int TASKS = 20;
    std::vector<RecordingTask> tasks(TASKS);
    for (RecordingTask& task : tasks)
    {
        m_pool->PostTask(&task);
    }
    m_pool->Stop();
    EXPECT_TRUE(m_pool->IsStopped());
    for (RecordingTask& task : tasks)
    {
        EXPECT_TRUE(task.m_ran.load());
    }

    // A stopped pool starts again.
    m_pool->Start();
    RecordingTask later;
    m_pool->PostTask(&later);
    m_pool->Stop();
    EXPECT_TRUE(later.m_ran.load());
}

TEST_F(ThreadPoolTest, StartAndStopAreCounted)
{
    m_pool->Start();
    m_pool->Stop();
    EXPECT_FALSE(m_pool->IsStopped());
    m_pool->Stop();
    EXPECT_TRUE(m_pool->IsStopped());
}

// Under ThreadSanitizer this also shows that asking races with no start or stop.
TEST_F(ThreadPoolTest, IsStoppedMayBeAskedWhileOtherThreadsStartAndStop)
{
    std::atomic<bool> stoppedSeen(false);
    std::thread starter(
        [this]()
        {
            for (int i = 0; i < 2000; ++i)
            {
                m_pool->Start();
                m_pool->Stop();
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        stoppedSeen = stoppedSeen || m_pool->IsStopped();
    }
    starter.join();
    EXPECT_FALSE(stoppedSeen.load()) << "the fixture's start holds the pool open";

    // While the last stop waits for a worker, the pool is not stopped yet.
    std::atomic<bool> release(false);
    RecordingTask blocking;
    blocking.m_rendezvous = [&release] { WaitFor([&release] { return release.load(); }); };
    m_pool->PostTask(&blocking);
    std::thread stopper([this]() { m_pool->Stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(m_pool->IsStopped());
    release = true;
    stopper.join();
    EXPECT_TRUE(m_pool->IsStopped());
    EXPECT_TRUE(blocking.m_ran.load());
}

TEST_F(ThreadPoolTest, TaskIsWithdrawnWhenNoWorkerCanStart)
{
    // New threads ask for a stack larger than the address space, so no thread
    // can start (not even from the cache of stacks of ended threads).
    pthread_attr_t saved;
    ASSERT_EQ(0, pthread_getattr_default_np(&saved));
    pthread_attr_t huge;
    ASSERT_EQ(0, pthread_attr_init(&huge));
    ASSERT_EQ(0, pthread_attr_setstacksize(&huge, static_cast<size_t>(1) << 50));
    ASSERT_EQ(0, pthread_setattr_default_np(&huge));
    pthread_attr_destroy(&huge);

    RecordingTask orphan;
    bool threw = false;
    try
    {
        m_pool->PostTask(&orphan);
    }
    catch (const ProductException& e)
    {
        threw = ("ThreadCreationFailed" == e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8));
    }
    catch (...)
    {
    }
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&saved);

    // The next worker finds only the new task: the failed one was taken back.
    RecordingTask next;
    m_pool->PostTask(&next);
    m_pool->Stop();
    EXPECT_TRUE(threw) << "starting the worker must fail with ThreadCreationFailed";
    EXPECT_TRUE(next.m_ran.load());
    EXPECT_FALSE(orphan.m_ran.load());
}

TEST_F(ThreadPoolTest, FailingTaskKeepsItsWorker)
{
    class FailingTask : public ITask
    {
    public:
        void Run() override
        {
            m_ran = true;
            throw std::runtime_error("task failed");
        }
        std::atomic<bool> m_ran{false};
    };

    FailingTask failing;
    m_pool->PostTask(&failing);
    ASSERT_TRUE(WaitFor([&] { return failing.m_ran.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));

    // The same worker takes the next task, and stopping still returns.
    RecordingTask next;
    m_pool->PostTask(&next);
    m_pool->Stop();
    EXPECT_TRUE(next.m_ran.load());
    EXPECT_TRUE(m_pool->IsStopped());
    EXPECT_EQ(1, s_startEvents.load());
}

TEST_F(ThreadPoolTest, AForkedChildStartsItsOwnWorkerAndStops)
{
    // The parent's worker ran a task and waits idle for the next one as the process forks.
    RecordingTask first;
    m_pool->PostTask(&first);
    ASSERT_TRUE(WaitFor([&] { return first.m_ran.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const pid_t pid = fork();
    ASSERT_LE(0, pid);
    if (0 == pid)
    {
        // No test framework in the child: its exit status says which step failed.
        RecordingTask childTask;
        m_pool->PostTask(&childTask);
        if (!WaitFor([&] { return childTask.m_ran.load(); }))
        {
            _exit(1);
        }
        m_pool->Stop();
        _exit(m_pool->IsStopped() ? 0 : 2);
    }
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return pid == waitpid(pid, &status, WNOHANG); }, 60000))
        << (kill(pid, SIGKILL), waitpid(pid, &status, 0), "the child still ran at the limit");
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the child's task never ran, 2: its pool did not stop";

    // The parent's pool goes on as before.
    RecordingTask next;
    m_pool->PostTask(&next);
    m_pool->Stop();
    EXPECT_TRUE(next.m_ran.load());
    EXPECT_EQ(1, s_startEvents.load());
}
