/*
 * Checks threads, semaphores, condition variables and the recursive lock by running real threads
 * against them. A thread body waits on a gate semaphore that starts closed, so a test decides when
 * the body may end: Start, then Up, then Join. State shared between threads sits in atomic
 * counters, which a test reads after Join or polls until a deadline. Where something must not
 * happen, the test sleeps a little first to give a wrong wake-up or a second call time to show.
 */
#include "Support/ConditionVariable.h"
#include "Support/Semaphore.h"
#include "Support/SupportExceptions.h"
#include "Support/Thread.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Orlek::Support;

namespace
{
std::string KeyOf(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
}

// A body that runs until it is released, and may throw at the end.
class GateThread : public Thread
{
public:
    // The gate starts at 0, so a started body blocks until the test calls Up. Each run uses up one
    // Up, and a restarted thread needs another.
    explicit GateThread(INotifiable* in_notifiable = nullptr, bool in_throws = false)
        : Thread(in_notifiable), m_gate(0), m_throws(in_throws), m_runs(0), m_stopRequests(0)
    {
    }

    Semaphore m_gate;
    bool m_throws;
    std::atomic<int> m_runs;
    std::atomic<int> m_stopRequests;

protected:
    void DoExecute() override
    {
        m_gate.Down();
        // Counted before the throw, so a body that fails still shows as one run.
        ++m_runs;
        if (m_throws)
        {
            throw std::runtime_error("body failed");
        }
    }

    // Only counts the request and leaves the gate closed, so a test that calls Stop must still
    // call Up before Join.
    void DoStop() override { ++m_stopRequests; }
};

class CountingNotifiable : public INotifiable
{
public:
    CountingNotifiable() : m_count(0) {}
    void Notify() override { ++m_count; }
    std::atomic<int> m_count;
};

// Polls about every millisecond. The predicate is tested before the deadline, so it runs at least
// once even with a limit of 0. The steady clock keeps changes of the wall clock out of the limit.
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
}  // namespace

TEST(Thread, StartingARunningThreadThrowsThreadAlreadyStarted)
{
    GateThread thread;
    thread.Start();
    try
    {
        // The closed gate holds the first run inside its body, so this call is sure to meet a
        // running thread.
        thread.Start();
        FAIL() << "a second Start must throw";
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ("ThreadAlreadyStarted", KeyOf(e));
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(3, e.GetComponentId());
    }
    thread.m_gate.Up();
    thread.Join();
    // The refused Start must neither disturb the first run nor add a second one.
    EXPECT_EQ(1, thread.m_runs.load());
}

TEST(Thread, FinishedThreadNotifiesAndCanBeStartedAgain)
{
    CountingNotifiable notifiable;
    GateThread thread(&notifiable);
    thread.Start();
    thread.m_gate.Up();
    thread.Join();
    // Read without polling: the notification must have been given by the time Join returns.
    EXPECT_EQ(1, notifiable.m_count.load());

    thread.Start();
    thread.m_gate.Up();
    thread.Join();
    EXPECT_EQ(2, thread.m_runs.load());
    EXPECT_EQ(2, notifiable.m_count.load());
}

TEST(Thread, ThrowingBodyLeavesTheThreadJoinable)
{
    // An exception that leaves the function of a plain std::thread ends the process. Here the
    // body's exception must stay inside the thread, and Join must not rethrow it.
    GateThread thread(nullptr, true);
    thread.Start();
    thread.m_gate.Up();
    EXPECT_NO_THROW(thread.Join());
    EXPECT_EQ(1, thread.m_runs.load());
}

TEST(Thread, JoinWithoutStartReturnsAtOnce)
{
    GateThread thread;
    const auto start = std::chrono::steady_clock::now();
    thread.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(Thread, StopAsksTheBodyOnceAndOnlyWhileRunning)
{
    GateThread thread;
    // Before Start there is no body to ask, so the count stays 0. The two calls during the run
    // then add only one request between them.
    thread.Stop();
    EXPECT_EQ(0, thread.m_stopRequests.load());
    thread.Start();
    thread.Stop();
    thread.Stop();
    EXPECT_EQ(1, thread.m_stopRequests.load());
    thread.m_gate.Up();
    thread.Join();
}

TEST(Thread, DetachedThreadRunsTheFunctionOnceWithItsArgument)
{
    std::atomic<int> calls(0);
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the void argument. It is a local of this test, which therefore waits for the call
    // before it returns.
    Thread::StartDetachedThread([](void* in_counter) { ++*static_cast<std::atomic<int>*>(in_counter); },
                                &calls);
    ASSERT_TRUE(WaitFor([&] { return 1 == calls.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, calls.load());
}

TEST(Thread, ThreadIdIsTheKernelIdOfTheCallingThread)
{
    const std::uint32_t mine = Thread::GetThreadId();
    EXPECT_EQ(static_cast<std::uint32_t>(gettid()), mine);
    // Starts equal to this thread's id, so the last check also fails if the new thread never
    // stored its own. The join comes before the read, which keeps the two accesses apart.
    std::uint32_t other = mine;
    std::thread([&] { other = Thread::GetThreadId(); }).join();
    EXPECT_NE(mine, other);
}

TEST(Semaphore, CountsAndTimesOut)
{
    // Two calls of Down take the count from 2 to 0, and the next ones can only time out: at once
    // with a limit of 0, after at least 50 ms with 50.
    Semaphore two(2);
    EXPECT_TRUE(two.Down());
    EXPECT_TRUE(two.Down());

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(two.Down(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(two.Down(50));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));

    // Timed-out calls take nothing from the count, so a single Up is enough for the next Down.
    two.Up();
    EXPECT_TRUE(two.Down(50));
}

TEST(Semaphore, CountBeyondTheSystemLimitIsADiagnostic)
{
    try
    {
        // The value fits in an unsigned 32-bit integer but lies above 2147483647, the largest
        // value a POSIX semaphore holds on Linux.
        Semaphore tooLarge(4000000000u);
        FAIL() << "a count the system semaphore cannot hold must throw";
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ("ErrSemaphoreMaxValue", KeyOf(e));
    }
}

namespace
{
// Threads that wait on one monitor and count how many came out.
struct Monitor
{
    // Serves as both the lock and the condition. The two counters below never go down, so they are
    // totals: after three waiters were released, a fourth brings m_waiting to 4, not 1.
    ConditionVariable m_condition{LockRank::TEST};
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_released{0};

    std::thread StartWaiter()
    {
        return std::thread(
            [this]
            {
                CriticalSectionLock lock(m_condition);
                ++m_waiting;
                m_condition.Wait();
                ++m_released;
            });
    }

    void WaitUntilWaiting(int in_count)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(WaitFor([&] { return in_count == m_waiting.load(); }));
        // The waiter counts itself before Wait releases the lock: taking the
        // lock here means it is inside the system wait.
        CriticalSectionLock lock(m_condition);
    }
};
}  // namespace

TEST(ConditionVariable, NotifyWithoutWaiterIsLost)
{
    Monitor monitor;
    {
        // Nobody waits yet, so this notification must not be kept for the waiter that starts
        // below.
        CriticalSectionLock lock(monitor.m_condition);
        monitor.m_condition.Notify();
    }
    std::thread waiter = monitor.StartWaiter();
    monitor.WaitUntilWaiting(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, monitor.m_released.load());

    {
        CriticalSectionLock lock(monitor.m_condition);
        monitor.m_condition.Notify();
    }
    EXPECT_TRUE(WaitFor([&] { return 1 == monitor.m_released.load(); }));
    waiter.join();
}

TEST(ConditionVariable, NotifyAllReleasesExactlyTheCurrentWaiters)
{
    Monitor monitor;
    std::thread first = monitor.StartWaiter();
    std::thread second = monitor.StartWaiter();
    std::thread third = monitor.StartWaiter();
    monitor.WaitUntilWaiting(3);
    {
        CriticalSectionLock lock(monitor.m_condition);
        monitor.m_condition.NotifyAll();
    }
    EXPECT_TRUE(WaitFor([&] { return 3 == monitor.m_released.load(); }));

    // Arrives after NotifyAll, so it must stay blocked until its own Notify: m_released holds at 3
    // and then reaches 4.
    std::thread late = monitor.StartWaiter();
    monitor.WaitUntilWaiting(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(3, monitor.m_released.load());
    {
        CriticalSectionLock lock(monitor.m_condition);
        monitor.m_condition.Notify();
    }
    EXPECT_TRUE(WaitFor([&] { return 4 == monitor.m_released.load(); }));
    for (std::thread* t : {&first, &second, &third, &late})
    {
        t->join();
    }
}

TEST(CriticalSection, IsRecursive)
{
    CriticalSection section{LockRank::TEST};
    section.Enter();
    section.Enter();
    // Entered twice and left once, so the section still belongs to this thread and the other one
    // has to wait for the second Leave.
    section.Leave();
    std::atomic<bool> entered(false);
    std::thread other(
        [&]
        {
            CriticalSectionLock lock(section);
            entered = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load()) << "still held once";
    section.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}
