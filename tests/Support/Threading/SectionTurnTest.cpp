// The turns of a critical section: a thread that waits for it enters before the holder enters again, the holder
// re-enters at once, a waiter that gives up passes its turn on, and many threads racing stay exclusive.
#include "Support/InterruptibleCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Orlek::Support;
using Clock = std::chrono::steady_clock;

namespace
{

// A hang check, with room for a loaded machine.
const auto BOUND = std::chrono::seconds(60);

// The section with its count of queued threads in sight, the event the tests wait for.
class ObservedSection : public InterruptibleCriticalSection
{
public:
    ObservedSection() : InterruptibleCriticalSection(LockRank::TEST) {}

    // Until in_count threads are queued; false after the hang check.
    bool AwaitQueued(std::uint32_t in_count) const
    {
        const Clock::time_point end = Clock::now() + BOUND;
        while (m_queued.load() != in_count)
        {
            if (Clock::now() >= end)
            {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
};

// The order in which the threads entered.
class Entries
{
public:
    void Add(const std::string& in_who)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(in_who);
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

void Join(std::future<void>& io_thread)
{
    if (std::future_status::ready != io_thread.wait_for(BOUND))
    {
        ADD_FAILURE() << "a thread was still waiting for the section after the bound";
        std::_Exit(1);
    }
    io_thread.get();
}

// How the holder's next entry comes once a waiter has queued.
struct NextEntry
{
    const char* m_name;
    // Enters the section again, after leaving it (or, recursive, while still holding it).
    void (*m_enter)(ObservedSection&);
    bool m_isRecursive;
};

void Plain(ObservedSection& io_section)
{
    io_section.Enter();
}

void Interruptible(ObservedSection& io_section)
{
    ASSERT_TRUE(io_section.EnterUnless([]() { return false; }));
}

void Timed(ObservedSection& io_section)
{
    ASSERT_TRUE(io_section.EnterWithin(BOUND));
}

}  // namespace

// The holder leaves and at once enters again, by each way of entering: the queued waiter went first. A holder
// that enters again before it leaves is not kept waiting behind the thread that waits for it.
TEST(SectionTurnTest, AQueuedWaiterEntersBeforeTheHolderEntersAgain)
{
    const NextEntry cases[] = {
        {"plain", Plain, false},
        {"interruptible", Interruptible, false},
        {"timed", Timed, false},
        {"recursive", Plain, true},
    };
    for (const NextEntry& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ObservedSection section;
        Entries entries;
        section.Enter();
        std::future<void> waiter = std::async(std::launch::async,
                                              [&]()
                                              {
                                                  section.Enter();
                                                  entries.Add("waiter");
                                                  section.Leave();
                                              });
        ASSERT_TRUE(section.AwaitQueued(1));
        if (c.m_isRecursive)
        {
            c.m_enter(section);
            entries.Add("holder");
            section.Leave();
            section.Leave();
        }
        else
        {
            section.Leave();
            c.m_enter(section);
            entries.Add("holder");
            section.Leave();
        }
        Join(waiter);
        const std::vector<std::string> expected =
            c.m_isRecursive ? std::vector<std::string>{"holder", "waiter"} : std::vector<std::string>{"waiter", "holder"};
        EXPECT_EQ(expected, entries.Get());
    }
}

// Two waiters queue in turn; the first gives its wait up: the second enters once the holder leaves, and a
// third thread that comes after it waits for it.
TEST(SectionTurnTest, AWaiterThatGivesUpPassesItsTurnOn)
{
    ObservedSection section;
    Entries entries;
    std::atomic<bool> isGivenUp{false};
    section.Enter();
    std::future<void> first = std::async(std::launch::async,
                                         [&]()
                                         {
                                             EXPECT_FALSE(section.EnterUnless([&]() { return isGivenUp.load(); }));
                                             entries.Add("first gave up");
                                         });
    ASSERT_TRUE(section.AwaitQueued(1));
    std::future<void> second = std::async(std::launch::async,
                                          [&]()
                                          {
                                              section.Enter();
                                              entries.Add("second");
                                              section.Leave();
                                          });
    ASSERT_TRUE(section.AwaitQueued(2));
    isGivenUp = true;
    Join(first);
    ASSERT_TRUE(section.AwaitQueued(1));
    section.Leave();
    section.Enter();
    entries.Add("holder");
    section.Leave();
    Join(second);
    EXPECT_EQ((std::vector<std::string>{"first gave up", "second", "holder"}), entries.Get());
}

// Threads enter by every way, recursively, by tries and with waits that give up, on several sections, for a
// bounded time: no two hold a section at once, every thread enters, no wait outlives the bound, and the
// queues are empty at the end.
TEST(SectionTurnTest, ThreadsRacingEveryWayOfEnteringStayExclusive)
{
    const int THREADS = 6;
    const auto RACE = std::chrono::milliseconds(1500);
    std::vector<std::unique_ptr<ObservedSection>> sections;
    for (int i = 0; i < 3; ++i)
    {
        sections.emplace_back(new ObservedSection());
    }
    std::vector<int> inside(sections.size(), 0);
    std::atomic<int> overlaps{0};
    std::atomic<bool> isDone{false};
    std::vector<std::atomic<long>> entered(THREADS);
    const auto hold = [&](std::size_t in_index)
    {
        // Plain data under the section: the sanitizer and the count both see an overlap.
        if (0 != inside[in_index]++)
        {
            ++overlaps;
        }
        std::this_thread::yield();
        --inside[in_index];
    };
    const Clock::time_point end = Clock::now() + RACE;
    std::vector<std::future<void>> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.push_back(std::async(
            std::launch::async,
            [&, t]()
            {
                std::minstd_rand random(static_cast<unsigned>(t + 1));
                // Rounds end whatever the scheduler does: each wait is bounded by the others' short holds.
                while (Clock::now() < end)
                {
                    const std::size_t index = random() % sections.size();
                    ObservedSection& section = *sections[index];
                    switch (random() % 5)
                    {
                        case 0:
                            section.Enter();
                            break;
                        case 1:
                            if (!section.EnterWithin(std::chrono::microseconds(random() % 200)))
                            {
                                continue;
                            }
                            break;
                        case 2:
                            if (!section.TryEnter())
                            {
                                continue;
                            }
                            break;
                        case 3:
                        {
                            const Clock::time_point giveUp = Clock::now() + std::chrono::microseconds(random() % 500);
                            if (!section.EnterUnless([giveUp]() { return Clock::now() >= giveUp; }))
                            {
                                continue;
                            }
                            break;
                        }
                        default:
                            if (!section.EnterWithin(std::chrono::milliseconds(random() % 5)))
                            {
                                continue;
                            }
                            break;
                    }
                    hold(index);
                    section.Enter();
                    hold(index);
                    section.Leave();
                    section.Leave();
                    ++entered[t];
                }
                isDone = true;
            }));
    }
    for (std::future<void>& thread : threads)
    {
        Join(thread);
    }
    EXPECT_TRUE(isDone.load());
    EXPECT_EQ(0, overlaps.load());
    for (int t = 0; t < THREADS; ++t)
    {
        EXPECT_LT(0, entered[t].load()) << "thread " << t << " never entered";
    }
    for (const std::unique_ptr<ObservedSection>& section : sections)
    {
        EXPECT_TRUE(section->AwaitQueued(0));
    }
}

// A place reserved before the reserving thread enters: a thread that comes later queues behind it, but the
// thread the reservation is passed by (the one the reserving thread waits for) enters ahead; the reserving
// thread's own entry takes the place. A reservation given up unused lets the threads behind it move up.
TEST(SectionTurnTest, AReservedPlaceIsPassedOnlyByTheThreadItWaitsFor)
{
    for (const bool isUsed : {true, false})
    {
        SCOPED_TRACE(isUsed ? "used" : "given up");
        ObservedSection section;
        Entries entries;
        std::atomic<std::thread::id> passer{};
        const auto isPassedBy = [](const void* in_passer)
        { return static_cast<const std::atomic<std::thread::id>*>(in_passer)->load() == std::this_thread::get_id(); };
        std::promise<void> reserved;
        std::promise<void> enter;
        std::shared_future<void> entering = enter.get_future().share();
        section.Enter();
        std::future<void> reserving = std::async(std::launch::async,
                                                 [&]()
                                                 {
                                                     CriticalSection::Reservation place(section, isPassedBy,
                                                                                        &passer);
                                                     place.Take();
                                                     reserved.set_value();
                                                     entering.wait();
                                                     if (isUsed)
                                                     {
                                                         CriticalSectionLock lock(section);
                                                         entries.Add("reserving");
                                                     }
                                                 });
        reserved.get_future().wait();
        std::future<void> other = std::async(std::launch::async,
                                             [&]()
                                             {
                                                 CriticalSectionLock lock(section);
                                                 entries.Add("other");
                                             });
        ASSERT_TRUE(section.AwaitQueued(2));
        std::future<void> passing = std::async(std::launch::async,
                                               [&]()
                                               {
                                                   passer.store(std::this_thread::get_id());
                                                   CriticalSectionLock lock(section);
                                                   entries.Add("passing");
                                               });
        ASSERT_TRUE(section.AwaitQueued(3));
        section.Leave();
        Join(passing);
        // The other thread still waits behind the place: only the reserving thread moves it on.
        EXPECT_EQ(std::vector<std::string>{"passing"}, entries.Get());
        enter.set_value();
        Join(reserving);
        Join(other);
        const std::vector<std::string> expected =
            isUsed ? std::vector<std::string>{"passing", "reserving", "other"}
                   : std::vector<std::string>{"passing", "other"};
        EXPECT_EQ(expected, entries.Get());
    }
}
