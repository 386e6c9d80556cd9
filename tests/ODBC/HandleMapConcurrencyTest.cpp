// The lookup cache read by several threads at once: never one handle's number with another's object, and
// never an object past its destruction.
#include "ODBC/Driver/StatementHandleMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <memory>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

// Stand-ins: the map only keeps pointers and never looks behind them.
Statement* Object(std::uintptr_t in_tag)
{
    return reinterpret_cast<Statement*>(in_tag * 16);
}

}  // namespace

// Each thread looks its own handle up, so the cache changes hands all the time, while another
// handle is added and removed: a lookup answers its own object, or nothing once it is removed.
TEST(HandleMapConcurrencyTest, LookupsOnSeveralThreadsAnswerOnlyTheirOwnHandle)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(&generator);
    const int readers = 3;
    std::vector<void*> handles;
    for (int i = 0; i < readers; ++i)
    {
        handles.push_back(statements.GenerateStatementHandle());
        statements.AddStatement(handles.back(), Object(100 + i));
    }
    std::atomic<bool> isDone{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
    {
        threads.emplace_back(
            [&, i]()
            {
                for (int n = 0; n < 200000; ++n)
                {
                    if (Object(100 + i) != statements.MapStatementHandle(handles[i]))
                    {
                        ++wrong;
                    }
                }
            });
    }
    std::thread churn(
        [&]()
        {
            while (!isDone.load())
            {
                void* passing = statements.GenerateStatementHandle();
                statements.AddStatement(passing, Object(7));
                if (Object(7) != statements.MapStatementHandle(passing))
                {
                    ++wrong;
                }
                statements.RemoveStatement(passing);
                if (nullptr != statements.MapStatementHandle(passing))
                {
                    ++wrong;
                }
            }
        });
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    isDone = true;
    churn.join();
    EXPECT_EQ(0, wrong.load());
}

// A handle removed on one thread is not found by the lookups of another that follow the removal,
// even when that other thread had it in the cache just before.
TEST(HandleMapConcurrencyTest, AHandleRemovedOnAnotherThreadIsNotFoundAfterwards)
{
    HandleGenerator<void*> generator;
    StatementHandleMap statements(&generator);
    const int rounds = 2000;
    std::atomic<void*> current{nullptr};
    std::atomic<int> published{0};
    std::atomic<int> seen{0};
    std::atomic<int> removed{0};
    std::atomic<int> checked{0};
    std::atomic<int> wrong{0};
    std::thread reader(
        [&]()
        {
            for (int round = 1; round <= rounds; ++round)
            {
                while (published.load() < round)
                {
                    std::this_thread::yield();
                }
                void* handle = current.load();
                // Cached here: the lookup is answered without the map. One that races the
                // removal may answer the object or nothing, never another object.
                while (removed.load() < round)
                {
                    Statement* found = statements.MapStatementHandle(handle);
                    if ((Object(round) != found) && (nullptr != found))
                    {
                        ++wrong;
                    }
                    seen.store(round);
                }
                if (nullptr != statements.MapStatementHandle(handle))
                {
                    ++wrong;
                }
                checked.store(round);
            }
        });
    for (int round = 1; round <= rounds; ++round)
    {
        void* handle = statements.GenerateStatementHandle();
        statements.AddStatement(handle, Object(round));
        current.store(handle);
        published.store(round);
        while (seen.load() < round)
        {
            std::this_thread::yield();
        }
        statements.RemoveStatement(handle);
        removed.store(round);
        while (checked.load() < round)
        {
            std::this_thread::yield();
        }
    }
    reader.join();
    EXPECT_EQ(0, wrong.load());
}

namespace
{

// An object behind a handle that knows whether it has been destroyed.
struct Tracked
{
    HandleHolds holds;
    std::atomic<bool> isDestroyed{false};
    HandleHolds& GetHandleHolds() { return holds; }
};

class TrackedMap : public HandleMap<Tracked>
{
public:
    using HandleMap<Tracked>::HandleMap;
    using HandleMap<Tracked>::Hold;
    using HandleMap<Tracked>::Withdraw;
    using HandleMap<Tracked>::WithdrawHeld;
    using HandleMap<Tracked>::Restore;
    using HandleMap<Tracked>::Remove;
    void Add(void* in_handle, Tracked* in_object) { AddUnderHandle(in_handle, in_object); }
};

}  // namespace

// A call holds the object it looked up: the owner's withdrawal returns only once that hold is
// dropped, later lookups find nothing, and of two releases that both hold it only one withdraws it.
TEST(HandleMapConcurrencyTest, AWithdrawalWaitsForTheCallsHoldingTheObject)
{
    HandleGenerator<void*> generator;
    TrackedMap map(&generator);
    Tracked object;
    void* handle = map.GenerateHandle();
    map.Add(handle, &object);

    HandleHold<Tracked> running = map.Hold(handle);
    ASSERT_EQ(&object, running.Get());
    std::atomic<bool> isWithdrawn{false};
    std::thread owner(
        [&]()
        {
            map.Withdraw(handle, object);
            isWithdrawn = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(isWithdrawn.load()) << "the withdrawal did not wait for the running call";
    EXPECT_FALSE(map.Hold(handle)) << "a lookup after the withdrawal began found the object";
    EXPECT_TRUE(object.holds.IsWithdrawn());
    running.Reset();
    owner.join();
    EXPECT_TRUE(isWithdrawn.load());

    map.Restore(handle, object);
    HandleHold<Tracked> first = map.Hold(handle);
    HandleHold<Tracked> second = map.Hold(handle);
    ASSERT_TRUE(first && second);
    // The release holding first takes the handle out and waits for the one holding second, which
    // then finds the handle gone and lets go.
    std::thread winner([&]() { EXPECT_TRUE(map.WithdrawHeld(handle, object)); });
    while (!object.holds.IsWithdrawn())
    {
        std::this_thread::yield();
    }
    EXPECT_FALSE(map.WithdrawHeld(handle, object));
    second.Reset();
    winner.join();
    first.Reset();
}

// Lookups answered from the cache on several threads while the owner withdraws and destroys the
// object, round after round: every lookup that got the object holds a live one until it lets go.
TEST(HandleMapConcurrencyTest, NoLookupHoldsAnObjectPastItsDestruction)
{
    HandleGenerator<void*> generator;
    TrackedMap map(&generator);
    const int rounds = 300;
    const int readers = 3;
    std::atomic<void*> current{nullptr};
    std::atomic<bool> isDone{false};
    std::atomic<int> deadSeen{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
    {
        threads.emplace_back(
            [&]()
            {
                while (!isDone.load())
                {
                    HandleHold<Tracked> held = map.Hold(current.load());
                    for (int look = 0; held && (look < 3); ++look)
                    {
                        deadSeen += held->isDestroyed.load() ? 1 : 0;
                    }
                }
            });
    }
    for (int round = 0; round < rounds; ++round)
    {
        std::unique_ptr<Tracked> object(new Tracked);
        void* handle = map.GenerateHandle();
        map.Add(handle, object.get());
        current = handle;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        map.Withdraw(handle, *object);
        object->isDestroyed = true;
        map.Remove(handle);
    }
    isDone = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, deadSeen.load());
}
