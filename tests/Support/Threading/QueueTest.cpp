/*
 * Exercises a queue without a size limit and one with a fixed number of slots, mainly for when
 * their calls wait and what ends the wait. Helper threads sleep briefly before they act, so that
 * the main thread is normally already waiting by then. Items are plain numbers or pointers, which
 * lets a test tell whether a timed-out call left its output alone.
 */
#include "Support/BoundedSynchronousQueue.h"
#include "Support/SynchronousQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Orlek::Support;

TEST(SynchronousQueue, TimedDequeueOnEmptyQueueTimesOut)
{
    SynchronousQueue<int*> queue;
    int untouched = 0;
    // Points at a local so that a timed-out call that wrote anything, even null, would show.
    int* item = &untouched;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Dequeue(item, 50));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    EXPECT_EQ(&untouched, item);
}

TEST(SynchronousQueue, ZeroLimitWaitsForAnItem)
{
    SynchronousQueue<int*> queue;
    int value = 7;
    std::thread producer(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            queue.Enqueue(&value);
        });
    int* item = nullptr;
    // A limit of 0 means no limit, not a poll: a poll would return false here, as the producer
    // appends only after 100 ms.
    EXPECT_TRUE(queue.Dequeue(item, 0));
    EXPECT_EQ(&value, item);
    producer.join();
}

TEST(SynchronousQueue, ItemsLeaveInTheOrderOfTheirAppends)
{
    SynchronousQueue<std::intptr_t> queue;
    const int PRODUCERS = 4;
    const int ITEMS = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p)
    {
        producers.emplace_back(
            [&queue, p]
            {
                for (int i = 0; i < ITEMS; ++i)
                {
                    // Packs producer and index into one number: 1203 is producer 2, index 203.
                    queue.Enqueue(p * ITEMS + i);
                }
            });
    }
    // Starts at -1 so that index 0 counts as an advance.
    std::vector<int> lastSeen(PRODUCERS, -1);
    for (int n = 0; n < PRODUCERS * ITEMS; ++n)
    {
        std::intptr_t item = 0;
        queue.Dequeue(item);
        const int producer = static_cast<int>(item / ITEMS);
        const int index = static_cast<int>(item % ITEMS);
        // Only the order within one producer is fixed, as the threads interleave freely. The
        // strict comparison also catches an item delivered twice.
        EXPECT_GT(index, lastSeen[producer]);
        lastSeen[producer] = index;
    }
    for (std::thread& producer : producers)
    {
        producer.join();
    }
    EXPECT_EQ(0u, queue.GetSize());
}

TEST(BoundedSynchronousQueue, ThirdEnqueueBlocksUntilAConsumerDequeues)
{
    BoundedSynchronousQueue<std::intptr_t> queue(2);
    queue.Enqueue(1);
    queue.Enqueue(2);
    EXPECT_FALSE(queue.Enqueue(3, 20)) << "a full queue has no slot";
    EXPECT_EQ(2u, queue.GetSize());

    std::atomic<bool> enqueued(false);
    std::thread producer(
        [&]
        {
            queue.Enqueue(3);
            enqueued = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The sleep gives the producer time to reach its wait; one that starts late passes this check
    // too.
    EXPECT_FALSE(enqueued.load());

    std::intptr_t item = 0;
    queue.Dequeue(item);
    EXPECT_EQ(1, item);
    // Joining before the next dequeue shows that one freed slot is enough to let the producer go
    // on.
    producer.join();
    EXPECT_TRUE(enqueued.load());
    queue.Dequeue(item);
    EXPECT_EQ(2, item);
    queue.Dequeue(item);
    EXPECT_EQ(3, item);
    EXPECT_EQ(0u, queue.GetSize());
}

TEST(BoundedSynchronousQueue, AnItemWithoutASlotPassesAFullQueueAndGivesNoSlotBack)
{
    BoundedSynchronousQueue<std::intptr_t> queue(1);
    queue.Enqueue(1);
    queue.EnqueueWithoutSlot(0);
    queue.EnqueueWithoutSlot(0);
    // One item with a slot plus two without: the size counts them all, though the limit is 1.
    EXPECT_EQ(3u, queue.GetSize());
    std::intptr_t item = -1;
    queue.Dequeue(item);
    EXPECT_EQ(1, item);
    ASSERT_TRUE(queue.Dequeue(item, 20));
    EXPECT_EQ(0, item);
    queue.Dequeue(item);
    EXPECT_EQ(0, item);
    // Only the one slot that item 1 gave back is free.
    EXPECT_TRUE(queue.Enqueue(2, 20));
    // Had the two zeros given slots back as well, three would have been free and this call would
    // succeed.
    EXPECT_FALSE(queue.Enqueue(3, 20));
    ASSERT_TRUE(queue.Dequeue(item, 20));
    EXPECT_EQ(2, item);
    EXPECT_FALSE(queue.Dequeue(item, 20)) << "an empty queue gives nothing in time";
    EXPECT_EQ(2, item);
}

TEST(BoundedSynchronousQueue, AWaitForASlotEndsWhenGivenUpOrWhenASlotFrees)
{
    BoundedSynchronousQueue<std::intptr_t> queue(1);
    queue.Enqueue(1);
    std::atomic<bool> isGivenUp(false);
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            isGivenUp = true;
        });
    // Nobody dequeues during this wait, so only the check turning true can end it.
    EXPECT_FALSE(queue.EnqueueUnless(
        2, [&] { return isGivenUp.load(); }, 10));
    stopper.join();
    // Still just item 1: the abandoned 2 was not appended.
    EXPECT_EQ(1u, queue.GetSize());

    std::thread consumer(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            std::intptr_t item = 0;
            queue.Dequeue(item);
        });
    // The check never gives up here, so the wait ends only through the slot the consumer frees by
    // taking item 1.
    EXPECT_TRUE(queue.EnqueueUnless(
        3, [] { return false; }, 10));
    consumer.join();
    std::intptr_t item = 0;
    queue.Dequeue(item);
    EXPECT_EQ(3, item);
}
