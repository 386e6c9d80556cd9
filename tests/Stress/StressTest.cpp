// Many threads at once on the pool, the logger, the executor and the queues;
// these tests exist for the ThreadSanitizer build (label tsan), where any
// unsynchronised access among them is a failure.
#include "AwsCore/Utils/Threading/Executor.h"
#include "DSI/DSIFileLogger.h"
#include "Support/BoundedSynchronousQueue.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SynchronousQueue.h"
#include "Support/ThreadPool.h"
#include "fakes/DSI/ScopedDriverSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

using namespace Orlek::Support;

namespace
{
// Runs several threads at once against one shared pool, logger, executor or queue, then compares
// exact totals, so that lost or repeated work shows as a wrong number. OnThreads drives the tests
// and returns after joining the threads it started, so what follows it reads settled per-thread
// results. WaitFor covers conditions that other threads bring about later. The worker counters are
// shared by the whole process and have to be reset before a pool starts.
const int THREADS = 4;

// Runs the body on THREADS threads at once (with the thread's number) and waits for them.
void OnThreads(const std::function<void(int)>& in_body, int in_count = THREADS)
{
    // Each thread gets its own copy of the function object, but lambdas that capture by reference
    // still share the caller's locals. The joins below keep those locals alive long enough.
    std::vector<std::thread> threads;
    for (int i = 0; i < in_count; ++i)
    {
        threads.emplace_back(in_body, i);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

// These are globals because the pool's handler is a plain function and CountWorkers ignores its
// context pointer.
std::atomic<int> s_workerStarts(0);
std::atomic<int> s_workerEnds(0);

// Any event other than THREAD_EVENT_START selects the end counter, but one that compares above
// THREAD_EVENT_END adds zero. The result therefore depends on the order of the enumerators.
void CountWorkers(ThreadEventID in_event, void*)
{
    (THREAD_EVENT_START == in_event ? s_workerStarts : s_workerEnds) += (in_event <= THREAD_EVENT_END) ? 1 : 0;
}

class CountingTask : public ITask
{
public:
    explicit CountingTask(std::atomic<int>& io_count) : m_count(io_count) {}
    void Run() override { ++m_count; }

private:
    // A reference, so the copies made when a vector is filled from one task all count into the
    // same atomic, which must outlive them.
    std::atomic<int>& m_count;
};

// Polls every millisecond for at most ten seconds. The predicate is asked once more after the
// loop, so a condition that came true during the last sleep still counts.
template <typename Predicate>
bool WaitFor(Predicate in_predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!in_predicate() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return in_predicate();
}
}  // namespace

TEST(Stress, PoolRunsTasksPostedFromManyThreadsWhileItIsWatched)
{
    const int TASKS_PER_THREAD = 200;
    s_workerStarts = 0;
    s_workerEnds = 0;
    ThreadPool* pool = new ThreadPool();
    // Installed before Start, so that no worker can begin uncounted.
    pool->SetThreadEventHandler(CountWorkers);
    SingletonWrapperT<ThreadPool>::SetInstance(pool);
    pool->Start();

    std::atomic<int> ran(0);
    std::atomic<int> looks(0);
    // Sized once and never grown, because the pool is given pointers to the elements. The vector
    // has to outlive Stop.
    std::vector<CountingTask> tasks(THREADS * TASKS_PER_THREAD, CountingTask(ran));
    // Watches the pool until it sees it stopped, so that its reads meet Stop's writes.
    std::thread watcher([&] {
        while (!pool->IsStopped())
        {
            ++looks;
        }
    });
    OnThreads([&](int in_thread) {
        for (int i = 0; i < TASKS_PER_THREAD; ++i)
        {
            // Each thread posts its own slice of the 800 tasks; thread 2 posts 400 to 599.
            pool->PostTask(&tasks[in_thread * TASKS_PER_THREAD + i]);
        }
    });
    // Without this wait the pool could stop before the watcher was first scheduled, and no read
    // would overlap the running pool.
    EXPECT_TRUE(WaitFor([&] { return looks.load() > 0; }));
    // Stop has to come before the join, since the watcher's loop ends only when IsStopped returns
    // true.
    pool->Stop();
    watcher.join();

    EXPECT_TRUE(pool->IsStopped());
    // There is no wait here: tasks queued before Stop must have run by the time it returns.
    EXPECT_EQ(THREADS * TASKS_PER_THREAD, ran.load());
    // End events may still arrive after Stop has returned, so this check waits for them before the
    // pool is destroyed.
    EXPECT_TRUE(WaitFor([] { return s_workerStarts.load() == s_workerEnds.load(); }));
    SingletonWrapperT<ThreadPool>::Destroy();
}

TEST(Stress, LoggerKeepsEveryLineWholeWhileItsLevelChanges)
{
    const int LINES_PER_THREAD = 300;
    Orlek::DSI::Fake::TemporaryFolder logs;
    Orlek::DSI::Fake::ScopedDriverSettings settings({{"LogLevel", "LOG_INFO"}, {"LogPath", logs.GetPath()}});
    {
        Orlek::DSI::DSIFileLogger logger("stress.log");
        std::atomic<bool> logging(true);
        std::atomic<int> changes(0);
        std::thread levels([&] {
            while (logging)
            {
                // Both levels must let INFO lines through, so the expected total holds whichever
                // one is in force.
                logger.SetLogLevel(LOG_TRACE);
                logger.SetLogLevel(LOG_INFO);
                ++changes;
            }
        });
        OnThreads([&](int in_thread) {
            // Every line is written while the level keeps changing.
            EXPECT_TRUE(WaitFor([&] { return changes.load() > 0; }));
            for (int i = 0; i < LINES_PER_THREAD; ++i)
            {
                logger.LogInfo("Stress", "Thread", "Log", "line %d of thread %d", i, in_thread);
                (void)logger.GetLogLevel();
            }
        });
        logging = false;
        levels.join();
    }
    // The file is read after the logger's block has closed, so its destructor has already run.
    std::istringstream text(logs.ReadFile("stress.log"));
    int lines = 0;
    for (std::string line; std::getline(text, line); ++lines)
    {
        EXPECT_NE(std::string::npos, line.find(" INFO  ")) << line;
        EXPECT_NE(std::string::npos, line.find("Thread::Log: line ")) << line;
    }
    // 4 threads times 300 lines is 1200. Two lines run together would lower the count, and a
    // broken one would miss a marker.
    EXPECT_EQ(THREADS * LINES_PER_THREAD, lines);
}

TEST(Stress, ExecutorRunsEveryTaskSubmittedFromManyThreads)
{
    const int TASKS_PER_THREAD = 50;
    std::atomic<int> ran(0);
    {
        // The inner block destroys the executor before the count is read, so the destructor must
        // wait for all 200 tasks. The counter is declared outside because the tasks hold a
        // reference to it.
        Aws::Utils::Threading::DefaultExecutor executor;
        OnThreads([&](int) {
            for (int i = 0; i < TASKS_PER_THREAD; ++i)
            {
                EXPECT_TRUE(executor.Submit([&ran] { ++ran; }));
            }
        });
    }
    EXPECT_EQ(THREADS * TASKS_PER_THREAD, ran.load());
}

// Threads 0 to 3 produce and 4 to 7 consume. Each consumer takes exactly as many items as one
// producer adds, so the totals match and no Dequeue is left waiting on an empty queue.
template <typename Queue>
void ExpectEveryItemOnce(Queue& io_queue)
{
    const int ITEMS_PER_PRODUCER = 2000;
    // One slot for each consumer, so no two threads write the same element and no lock is needed.
    std::vector<long long> sums(THREADS, 0);
    OnThreads(
        [&](int in_thread) {
            if (in_thread < THREADS)
            {
                for (int i = 1; i <= ITEMS_PER_PRODUCER; ++i)
                {
                    io_queue.Enqueue(i);
                }
                return;
            }
            const int consumer = in_thread - THREADS;
            for (int i = 0; i < ITEMS_PER_PRODUCER; ++i)
            {
                int item = 0;
                io_queue.Dequeue(item);
                sums[consumer] += item;
            }
        },
        2 * THREADS);
    // The sum 1 + ... + 2000 is 2001000 for each producer, 8004000 for all four.
    const long long perProducer = static_cast<long long>(ITEMS_PER_PRODUCER) * (ITEMS_PER_PRODUCER + 1) / 2;
    EXPECT_EQ(THREADS * perProducer, std::accumulate(sums.begin(), sums.end(), 0LL));
    EXPECT_EQ(0u, io_queue.GetSize());
}

TEST(Stress, QueuesHandEveryItemToExactlyOneConsumer)
{
    SynchronousQueue<int> unbounded;
    ExpectEveryItemOnce(unbounded);
    // A bound of 3 is far below the 8000 items, so producers can meet a full queue and must still
    // lose nothing.
    BoundedSynchronousQueue<int> bounded(3);
    ExpectEveryItemOnce(bounded);
}
