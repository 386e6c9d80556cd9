// Holds taken on several threads while handles are torn down and numbers issued again: a call holds
// only its own handle's object, never one past its destruction.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/HandleMarkSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

// An object behind a handle that knows whether it has been destroyed.
struct Tracked
{
    explicit Tracked(int in_tag) : m_tag(in_tag) {}
    int m_tag;
    std::atomic<bool> m_isDestroyed{false};
};

using TrackedMap = HandleMap<Tracked, HandleType::STATEMENT>;

std::chrono::steady_clock::time_point Soon()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
}

const HoldKind KINDS[] = {HoldKind::LONG_CALL, HoldKind::SHORT_CALL, HoldKind::ADMITTED_CALL};

}  // namespace

// Readers hold their own handles and, all the time, the handle a teardown thread keeps freeing
// (mark, wait, withdraw, destroy, give the number back) and issuing again: a held object is alive
// and is the one its handle named. A mark that a reader's long hold refuses is tried again while the
// readers leave the churned handle alone, so every round ends whatever the scheduler does; the rounds
// stop at a time limit, on any number of CPUs.
TEST(HandleMapConcurrencyTest, AHeldObjectIsAliveAndIsItsHandlesOwn)
{
    const int readers = 3;
    const int MOST_ROUNDS = 20000;
    const int LEAST_ROUNDS = 200;
    const std::chrono::seconds TIME_LIMIT(8);
    std::vector<std::unique_ptr<Tracked>> own;
    std::vector<void*> ownHandles;
    for (int i = 0; i < readers; ++i)
    {
        own.emplace_back(new Tracked(100 + i));
        ownHandles.push_back(TrackedMap::AddWithNewHandle(own.back().get()));
    }
    std::atomic<void*> churned{nullptr};
    std::atomic<bool> isDone{false};
    std::atomic<bool> isQuiet{false};
    std::atomic<int> wrong{0};
    std::atomic<long> heldChurned{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i)
    {
        threads.emplace_back(
            [&, i]()
            {
                for (int n = 0; !isDone.load(); ++n)
                {
                    const HoldKind kind = KINDS[n % 3];
                    {
                        HandleHold<Tracked> mine = TrackedMap::Hold(ownHandles[i], kind);
                        if (!mine || (100 + i != mine->m_tag))
                        {
                            ++wrong;
                        }
                    }
                    if (isQuiet.load())
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    HandleHold<Tracked> passing = TrackedMap::Hold(churned.load(), kind);
                    if (nullptr != passing.Get())
                    {
                        ++heldChurned;
                        if (passing->m_isDestroyed.load() || (7 != passing->m_tag))
                        {
                            ++wrong;
                        }
                    }
                }
            });
    }
    int refusedTeardowns = 0;
    int rounds = 0;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + TIME_LIMIT;
    for (; (rounds < MOST_ROUNDS) && ((rounds < LEAST_ROUNDS) || (std::chrono::steady_clock::now() < end));
         ++rounds)
    {
        std::unique_ptr<Tracked> object(new Tracked(7));
        void* handle = TrackedMap::AddWithNewHandle(object.get());
        churned.store(handle);
        std::this_thread::yield();
        TeardownMarks marks;
        if (!marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE) || !marks.AwaitCallsUnderWay())
        {
            // A long call held it: the teardown is refused, and tried again once the readers have
            // dropped their holds of it and take no new ones.
            ++refusedTeardowns;
            isQuiet = true;
            while (!marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE))
            {
                std::this_thread::yield();
            }
            isQuiet = false;
            ASSERT_TRUE(marks.AwaitCallsUnderWay());
        }
        ASSERT_TRUE(TrackedMap::Withdraw(handle));
        object->m_isDestroyed.store(true);
        object.reset();
        TrackedMap::Remove(handle);
    }
    isDone = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (void* handle : ownHandles)
    {
        TrackedMap::Remove(handle);
    }
    EXPECT_EQ(0, wrong.load());
    EXPECT_LT(0, heldChurned.load());
    RecordProperty("rounds", rounds);
    RecordProperty("refusedTeardowns", refusedTeardowns);
}

// Two teardowns of one handle at once: exactly one marks it, the other is refused, whoever wins.
TEST(HandleMapConcurrencyTest, OfTwoTeardownsOfOneHandleOneProceeds)
{
    for (int round = 0; round < 300; ++round)
    {
        Tracked object(8);
        void* handle = TrackedMap::AddWithNewHandle(&object);
        std::atomic<int> marked{0};
        std::atomic<int> ready{0};
        auto teardown = [&]()
        {
            ++ready;
            while (ready.load() < 2)
            {
                std::this_thread::yield();
            }
            TeardownMarks marks;
            if (marks.Mark(handle, HandleType::STATEMENT, TeardownMarks::Fate::DELETE) && marks.AwaitCallsUnderWay())
            {
                ++marked;
                TrackedMap::Withdraw(handle);
            }
        };
        std::thread first(teardown);
        std::thread second(teardown);
        first.join();
        second.join();
        ASSERT_EQ(1, marked.load());
        EXPECT_EQ(nullptr, TrackedMap::Hold(handle, HoldKind::ADMITTED_CALL).Get());
        TrackedMap::Remove(handle);
    }
}

// A hold handed to another thread ends where it is dropped, also once the thread that took it has
// ended and its record serves another thread.
TEST(HandleMapConcurrencyTest, AHoldHandedOnOutlivesTheThreadThatTookIt)
{
    Tracked thing(7);
    void* handle = TrackedMap::AddWithNewHandle(&thing);
    HandleHold<Tracked> handedOn;
    std::thread([&]() { handedOn = TrackedMap::Hold(handle, HoldKind::LONG_CALL); }).join();
    ASSERT_TRUE(handedOn);
    std::thread(
        [&]()
        {
            // Whichever record this thread gets, the entry of the hold handed on is left alone.
            std::vector<HandleHold<Tracked>> holds;
            for (int i = 0; i < HoldRecord::ENTRIES; ++i)
            {
                holds.push_back(TrackedMap::Hold(handle, HoldKind::SHORT_CALL));
            }
            HandleSlots::Mark mark;
            EXPECT_FALSE(HandleMarkSupport::MarkStatement(handle, mark));
        })
        .join();
    HandleSlots::Mark mark;
    EXPECT_FALSE(HandleMarkSupport::MarkStatement(handle, mark));
    handedOn.Reset();
    ASSERT_TRUE(HandleMarkSupport::MarkStatement(handle, mark));
    EXPECT_TRUE(HandleSlots::AwaitOthers(mark, 0, Soon()));
    HandleSlots::CancelClose(mark);
    TrackedMap::Remove(handle);
}

// Lookups racing a teardown's mark from threads that come and go: once the mark stands, none holds the
// object as a long call unless the mark was refused, and the withdrawal waits for every hold.
TEST(HandleMapConcurrencyTest, LookupsFromThreadsThatComeAndGoNeverPassAMark)
{
    const int ROUNDS = 200;
    const int CALLERS = 3;
    for (int round = 0; round < ROUNDS; ++round)
    {
        Tracked thing(8);
        void* handle = TrackedMap::AddWithNewHandle(&thing);
        std::atomic<bool> isMarked{false};
        std::atomic<int> passed{0};
        std::vector<std::thread> callers;
        for (int caller = 0; caller < CALLERS; ++caller)
        {
            callers.emplace_back(
                [&]()
                {
                    for (int call = 0; call < 50; ++call)
                    {
                        const bool wasMarked = isMarked.load();
                        HandleHold<Tracked> hold = TrackedMap::Hold(handle, HoldKind::LONG_CALL);
                        if (hold && wasMarked)
                        {
                            ++passed;
                        }
                        if (hold.Get() && (8 != hold->m_tag))
                        {
                            ++passed;
                        }
                    }
                });
        }
        HandleSlots::Mark mark;
        while (!HandleMarkSupport::MarkStatement(handle, mark))
        {
            std::this_thread::yield();
        }
        isMarked = true;
        for (std::thread& caller : callers)
        {
            caller.join();
        }
        EXPECT_EQ(0, passed.load()) << "round " << round;
        ASSERT_TRUE(TrackedMap::Withdraw(handle));
        thing.m_tag = 0;
        TrackedMap::Remove(handle);
    }
}
