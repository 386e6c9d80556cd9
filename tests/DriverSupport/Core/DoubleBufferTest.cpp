// The double-buffer manager: fill order, end of data, stops that never hang, also with one buffer.
#include "DriverSupport/Core/DoubleBufferManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// What the fill callback does: numbers the buffers, stops after a count, may take its time.
struct Producer
{
    // Atomic because the callback raises it on the manager's thread while the test polls it. It
    // counts calls begun, including the one that reports the end of data.
    std::atomic<int> m_calls{0};
    int m_lastValue = 0;
    // Number of calls that deliver data. With 10, calls 1 to 10 fill a buffer and call 11 returns
    // 0; with 0 the first call already ends; a negative value means no end.
    int m_endAfter = -1;
    std::chrono::milliseconds m_delay{0};
    // When held, each call waits until Release().
    bool m_held = false;
    // Guards m_held while the callback and the test both use it.
    std::mutex m_gateLock;
    std::condition_variable m_gate;

    void Release()
    {
        // The flag changes under the lock, so a callback cannot check the old value and then fall
        // asleep after the notification has passed.
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_held = false;
        m_gate.notify_all();
    }

    // Static so that it fits the manager's plain function pointer; the producer comes back through
    // the user data. Returns 1 for a filled buffer and 0 for the end of data.
    static std::int32_t Fill(void*, void* in_userData, void* io_buffer)
    {
        Producer* producer = static_cast<Producer*>(in_userData);
        // Counted before the delay and the gate, so a test can see that a callback is running
        // while it is still held.
        const int call = ++producer->m_calls;
        if (producer->m_delay.count() > 0)
        {
            std::this_thread::sleep_for(producer->m_delay);
        }
        {
            std::unique_lock<std::mutex> lock(producer->m_gateLock);
            producer->m_gate.wait(lock, [producer] { return !producer->m_held; });
        }
        if (0 <= producer->m_endAfter && call > producer->m_endAfter)
        {
            return 0;
        }
        *static_cast<int*>(io_buffer) = call;
        return 1;
    }
};

// A manager over the given buffers, begun, and destroyed at the end.
class Manager
{
public:
    // Buffers, callback and user data are all set before DBMBegin, since filling may start at
    // once. The manager keeps the addresses of the vector's elements, so the vector must not be
    // resized. Tests declare producer and buffers before the manager, so they outlive it.
    Manager(Producer& io_producer, std::vector<int>& io_buffers) : m_handle(DBMCreate())
    {
        for (int& buffer : io_buffers)
        {
            DBMAllowBufferToBePopulated(m_handle, &buffer);
        }
        DBMSetRequestBufferCallback(m_handle, &Producer::Fill);
        DBMSetUserData(m_handle, &io_producer);
        DBMBegin(m_handle);
    }
    ~Manager() { DBMDestroy(m_handle); }

    DBMHandle m_handle;
};

// Polls every millisecond for up to about five seconds and returns false on timeout, so a
// condition that never comes true fails the test instead of hanging it.
template <typename t_Condition>
bool WaitFor(t_Condition in_condition)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (!in_condition())
    {
        if (Clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

long long MillisecondsSince(Clock::time_point in_start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - in_start).count();
}

// Generous for sanitizer builds; the producer's own waits are 50 ms.
const long long STOP_LIMIT_MS = 1000;

}  // namespace

TEST(DoubleBufferTest, StopBeforeBeginReturnsAtOnce)
{
    DBMHandle manager = DBMCreate();
    int buffer = 0;
    DBMAllowBufferToBePopulated(manager, &buffer);
    const Clock::time_point start = Clock::now();
    DBMStop(manager);
    // No callback was set and nothing was begun, yet the request must return null after the stop
    // instead of waiting for data.
    EXPECT_EQ(nullptr, DBMGetNextBuffer(manager));
    DBMDestroy(manager);
    EXPECT_LT(MillisecondsSince(start), STOP_LIMIT_MS);
}

TEST(DoubleBufferTest, BuffersComeBackInFillOrderUntilTheEnd)
{
    Producer producer;
    producer.m_endAfter = 10;
    std::vector<int> buffers(3, 0);
    Manager manager(producer, buffers);
    std::vector<int> seen;
    while (void* buffer = DBMGetNextBuffer(manager.m_handle))
    {
        // The value is copied before the buffer is handed back, because the producer may overwrite
        // it straight away. Three buffers carry ten values this way.
        seen.push_back(*static_cast<int*>(buffer));
        DBMAllowBufferToBePopulated(manager.m_handle, buffer);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), seen);
    DBMStop(manager.m_handle);
    DBMJoin(manager.m_handle);
}

TEST(DoubleBufferTest, NoDataAtAllGivesNullFirst)
{
    Producer producer;
    producer.m_endAfter = 0;
    std::vector<int> buffers(2, 0);
    Manager manager(producer, buffers);
    EXPECT_EQ(nullptr, DBMGetNextBuffer(manager.m_handle));
    // One call is enough: after the producer reported the end it is not asked again, although a
    // second buffer is free.
    EXPECT_EQ(1, producer.m_calls.load());
}

TEST(DoubleBufferTest, TheProducerStaysAtMostTheBoundAhead)
{
    Producer producer;
    std::vector<int> buffers(2, 0);
    Manager manager(producer, buffers);
    ASSERT_TRUE(WaitFor([&] { return producer.m_calls.load() >= 2; }));
    // Two calls are expected at once; the pause gives a wrong third call time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Nothing was handed back: no buffer is left to fill.
    EXPECT_EQ(2, producer.m_calls.load());
    EXPECT_EQ(1, *static_cast<int*>(DBMGetNextBuffer(manager.m_handle)));
}

TEST(DoubleBufferTest, StopHandsNullToAWaitingConsumer)
{
    Producer producer;
    std::vector<int> buffers(1, 0);
    Manager manager(producer, buffers);
    ASSERT_NE(nullptr, DBMGetNextBuffer(manager.m_handle));
    // The only buffer is not handed back: the next request waits.
    std::atomic<bool> received{false};
    // Starts as a valid address, so a null found later can only have come from the request.
    void* result = &buffers[0];
    std::thread consumer(
        [&]
        {
            result = DBMGetNextBuffer(manager.m_handle);
            received = true;
        });
    // Gives the consumer time to enter the request. If it had returned by now, the flag would be
    // set.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(received.load());
    const Clock::time_point start = Clock::now();
    DBMStop(manager.m_handle);
    // Joined before result is read: it is a plain pointer, and the join makes the thread's write
    // visible here.
    consumer.join();
    DBMJoin(manager.m_handle);
    EXPECT_EQ(nullptr, result);
    EXPECT_LT(MillisecondsSince(start), STOP_LIMIT_MS);
}

TEST(DoubleBufferTest, StopDropsTheBuffersStillWaiting)
{
    Producer producer;
    std::vector<int> buffers(3, 0);
    Manager manager(producer, buffers);
    ASSERT_TRUE(WaitFor([&] { return producer.m_calls.load() >= 3; }));
    DBMStop(manager.m_handle);
    EXPECT_EQ(nullptr, DBMGetNextBuffer(manager.m_handle));
    EXPECT_EQ(nullptr, DBMGetNextBuffer(manager.m_handle));
    // The third call is counted before it stores its value, so the buffers are compared only after
    // the producer has been joined. The stop drops the pending buffers but leaves their contents.
    DBMJoin(manager.m_handle);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), buffers);
}

TEST(DoubleBufferTest, StopsNeverHangWithOneBuffer)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        Producer producer;
        std::vector<int> buffers(1, 0);
        Manager manager(producer, buffers);
        // Keep the producer busy delivering into the only slot, then stop at some moment.
        for (int i = 0; i < round % 4; ++i)
        {
            void* buffer = DBMGetNextBuffer(manager.m_handle);
            ASSERT_NE(nullptr, buffer);
            DBMAllowBufferToBePopulated(manager.m_handle, buffer);
        }
        const Clock::time_point start = Clock::now();
        DBMStop(manager.m_handle);
        DBMJoin(manager.m_handle);
        EXPECT_EQ(nullptr, DBMGetNextBuffer(manager.m_handle));
        EXPECT_LT(MillisecondsSince(start), STOP_LIMIT_MS);
    }
}

TEST(DoubleBufferTest, AStopWaitsOnlyForARunningCallback)
{
    Producer producer;
    // Set before the manager exists, because its constructor begins the filling and the first
    // callback could otherwise pass the gate.
    producer.m_held = true;
    std::vector<int> buffers(2, 0);
    Manager manager(producer, buffers);
    ASSERT_TRUE(WaitFor([&] { return producer.m_calls.load() >= 1; }));
    // The running callback is held until the stop has returned, so a stop that waited for it would
    // not return at all (a time bound shorter than the callback fails on a loaded machine).
    std::atomic<bool> stopped{false};
    std::thread stopper(
        [&]
        {
            DBMStop(manager.m_handle);
            stopped = true;
        });
    const bool stopReturned = WaitFor([&] { return stopped.load(); });
    // Released whether or not the stop returned in time. Otherwise a stop that does wait for the
    // callback would leave both threads blocked and the join below would hang.
    producer.Release();
    stopper.join();
    EXPECT_TRUE(stopReturned) << "the stop waited for the running callback";
    // The clock starts at the release, since the join has to wait for the callback and that could
    // not finish earlier.
    const Clock::time_point released = Clock::now();
    DBMJoin(manager.m_handle);
    EXPECT_LT(MillisecondsSince(released), STOP_LIMIT_MS);
    // The callback that ran during the stop delivered nothing.
    EXPECT_EQ(nullptr, DBMGetNextBuffer(manager.m_handle));
}

TEST(DoubleBufferTest, DestroyingARunningManagerEndsItsProducer)
{
    Producer producer;
    std::vector<int> buffers(2, 0);
    const Clock::time_point start = Clock::now();
    {
        Manager manager(producer, buffers);
        ASSERT_TRUE(WaitFor([&] { return producer.m_calls.load() >= 2; }));
    }
    // Allows for the full five-second wait above plus the time for the destruction itself.
    EXPECT_LT(MillisecondsSince(start), 5000 + STOP_LIMIT_MS);
    const int calls = producer.m_calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The producer has no end of its own, so a count that stands still after the destruction shows
    // that no callback is made any more.
    EXPECT_EQ(calls, producer.m_calls.load());
}
