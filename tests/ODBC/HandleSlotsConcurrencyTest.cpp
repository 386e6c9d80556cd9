// The table of handle numbers across CPUs: a settled mark is never passed by a long hold that another
// CPU took with its plain stores, and a number goes back only once the last hold on it is gone.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/HandleMarkSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace Orlek::ODBC;

namespace
{

struct Tracked
{
    explicit Tracked(int in_tag) : m_tag(in_tag) {}
    int m_tag;
};

using TrackedMap = HandleMap<Tracked, HandleType::STATEMENT>;

const std::chrono::seconds WAIT_LIMIT(10);

// The CPUs this process may run on.
std::vector<int> AllowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (0 == sched_getaffinity(0, sizeof(set), &set))
    {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET(cpu, &set))
            {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

bool PinTo(std::thread& io_thread, int in_cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(in_cpu, &set);
    return 0 == pthread_setaffinity_np(io_thread.native_handle(), sizeof(set), &set);
}

bool IsPast(std::chrono::steady_clock::time_point in_deadline)
{
    return std::chrono::steady_clock::now() >= in_deadline;
}

#if defined(__SANITIZE_THREAD__)
const bool IS_UNDER_TSAN = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const bool IS_UNDER_TSAN = true;
#else
const bool IS_UNDER_TSAN = false;
#endif
#else
const bool IS_UNDER_TSAN = false;
#endif

}  // namespace

// Two threads on two CPUs take long holds in their own records (plain stores, no fence of their own)
// while this thread places marks on the handle and settles them: whenever SettleMarks answered true,
// no long hold stands until the mark is lifted, whichever CPU took it.
TEST(HandleSlotsConcurrencyTest, NoLongHoldOfAnotherCpuPassesASettledMark)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
    {
        GTEST_SKIP() << "the process may run on " << cpus.size() << " CPU(s): the race needs two";
    }
    Tracked thing(3);
    void* handle = TrackedMap::AddWithNewHandle(&thing);
    HandleSlot* slot = HandleSlots::Find(handle);
    std::atomic<bool> isMarkSettled{false};
    std::atomic<bool> isDone{false};
    std::atomic<long> held{0};
    std::atomic<long> refused{0};
    std::atomic<long> passed{0};
    std::vector<std::thread> holders;
    for (int holder = 0; holder < 2; ++holder)
    {
        holders.emplace_back(
            [&]()
            {
                while (!isDone.load(std::memory_order_relaxed))
                {
                    void* object = nullptr;
                    HoldTicket ticket;
                    const HoldOutcome outcome =
                        HandleSlots::Hold(slot, HandleType::STATEMENT, HoldKind::LONG_CALL, object, ticket);
                    if (HoldOutcome::HELD == outcome)
                    {
                        ++held;
                        // Read while the hold stands: a settled mark now means the teardown missed it.
                        passed += isMarkSettled.load() ? 1 : 0;
                    }
                    else if (HoldOutcome::REFUSED == outcome)
                    {
                        ++refused;
                    }
                    if (HoldOutcome::UNKNOWN != outcome)
                    {
                        HandleSlots::Drop(ticket);
                    }
                }
            });
        EXPECT_TRUE(PinTo(holders.back(), cpus[holder]));
    }
    // By time, and past it until some marks settled and some holds came both before and under them.
    const auto start = std::chrono::steady_clock::now();
    const auto minimum = start + std::chrono::milliseconds(500);
    const auto limit = start + WAIT_LIMIT;
    long settled = 0;
    long marks = 0;
    while (!IsPast(limit) && (!IsPast(minimum) || (settled < 50) || (0 == held.load()) || (0 == refused.load())))
    {
        HandleSlots::Mark mark;
        if (!HandleSlots::PlaceMark(slot, HandleType::STATEMENT, mark))
        {
            continue;
        }
        ++marks;
        if (HandleSlots::SettleMarks(&mark, 1))
        {
            ++settled;
            isMarkSettled.store(true);
            for (int spin = 0; spin < 200; ++spin)
            {
                std::atomic_signal_fence(std::memory_order_seq_cst);
            }
            isMarkSettled.store(false);
        }
        HandleSlots::CancelClose(mark);
    }
    isDone = true;
    for (std::thread& holder : holders)
    {
        holder.join();
    }
    TrackedMap::Remove(handle);
    EXPECT_EQ(0, passed.load());
    EXPECT_LT(0, settled);
    EXPECT_LT(0, held.load());
    EXPECT_LT(0, refused.load());
    RecordProperty("marks", static_cast<int>(marks));
    RecordProperty("settled", static_cast<int>(settled));
}

// What the barrier is there for: two CPUs that each store and then load without a fence (as a lookup
// publishes its entry and reads the slot's word, and a teardown marks the word and reads the entries)
// both read the other's old value now and then. Without the barrier a teardown could miss a hold that
// missed its mark, and the test above would see it.
TEST(HandleSlotsConcurrencyTest, WithoutAFenceTwoCpusEachMissTheOthersStore)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
    {
        GTEST_SKIP() << "the process may run on " << cpus.size() << " CPU(s): the reordering needs two";
    }
    std::atomic<int> entry{0};
    std::atomic<int> word{0};
    std::atomic<long> go{0};
    std::atomic<long> answered{0};
    std::atomic<int> lookupSaw{0};
    std::atomic<bool> isDone{false};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long bothMissed = 0;
    long rounds = 0;
    // The lookup starts a moment after the teardown (it first has to see the round begin): the teardown
    // waits a varied while, up to about that moment, so that the two stores are now and then in flight
    // at once.
    auto delay = [](long in_round, long in_range)
    {
        for (long spin = (in_round * 37) % in_range; spin > 0; --spin)
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    };
    std::thread lookup(
        [&]()
        {
            for (long seen = 0; !isDone.load(std::memory_order_relaxed);)
            {
                const long current = go.load(std::memory_order_acquire);
                if (current == seen)
                {
                    continue;
                }
                seen = current;
                delay(current, 8);
                entry.store(1, std::memory_order_relaxed);
                std::atomic_signal_fence(std::memory_order_seq_cst);
                lookupSaw.store(word.load(std::memory_order_relaxed), std::memory_order_relaxed);
                answered.store(current, std::memory_order_release);
            }
        });
    std::thread teardown(
        [&]()
        {
            for (long current = 1; !IsPast(limit) && (0 == bothMissed); ++current)
            {
                entry.store(0, std::memory_order_relaxed);
                word.store(0, std::memory_order_relaxed);
                go.store(current, std::memory_order_release);
                delay(current, 512);
                word.store(1, std::memory_order_relaxed);
                std::atomic_signal_fence(std::memory_order_seq_cst);
                const int teardownSaw = entry.load(std::memory_order_relaxed);
                while ((answered.load(std::memory_order_acquire) != current) && !IsPast(limit))
                {
                }
                bothMissed += ((0 == teardownSaw) && (0 == lookupSaw.load(std::memory_order_relaxed))) ? 1 : 0;
                rounds = current;
            }
            isDone = true;
        });
    EXPECT_TRUE(PinTo(lookup, cpus[0]));
    EXPECT_TRUE(PinTo(teardown, cpus[1]));
    teardown.join();
    lookup.join();
    RecordProperty("rounds", static_cast<int>(rounds));
    RecordProperty("bothMissed", static_cast<int>(bothMissed));
    if (IS_UNDER_TSAN)
    {
        GTEST_SKIP() << "the sanitizer's runtime fences every atomic access: the reordering cannot show";
    }
    if (0 == bothMissed)
    {
        // Virtual CPUs that the host runs on one core in turn never have both stores in flight at once.
        GTEST_SKIP() << "no reordering in " << rounds << " rounds: the two CPUs did not run the sides at once";
    }
}

// A number is given back only once the calls admitted on it are gone: Remove (Withdraw, then RemoveHandle)
// waits for an admitted hold, taken before the mark or while it stands, and meanwhile the number is not
// issued to anyone else; once the hold drops, Remove returns and the number is issued again.
TEST(HandleSlotsConcurrencyTest, ANumberGoesBackOnlyOnceItsAdmittedHoldsAreGone)
{
    // Issued under the hold: more than the numbers this test gives back before it. Issued afterwards, up
    // to: numbers given back earlier in the process come first.
    const int ISSUES_UNDER_THE_HOLD = 256;
    const int ISSUES_AFTERWARDS = 1 << 16;
    for (const bool isHeldBeforeTheMark : {true, false})
    {
        SCOPED_TRACE(isHeldBeforeTheMark ? "held before the mark" : "held under the mark");
        Tracked thing(5);
        void* handle = TrackedMap::AddWithNewHandle(&thing);
        HandleHold<Tracked> admitted;
        if (isHeldBeforeTheMark)
        {
            admitted = TrackedMap::Hold(handle, HoldKind::ADMITTED_CALL);
        }
        HandleSlots::Mark mark;
        ASSERT_TRUE(HandleMarkSupport::MarkStatement(handle, mark));
        if (!isHeldBeforeTheMark)
        {
            admitted = TrackedMap::Hold(handle, HoldKind::ADMITTED_CALL);
            ASSERT_FALSE(admitted.IsRefused());
        }
        ASSERT_EQ(&thing, admitted.Get());
        std::future<void> removal = std::async(std::launch::async, [&]() { TrackedMap::Remove(handle); });
        EXPECT_EQ(std::future_status::timeout, removal.wait_for(std::chrono::milliseconds(50)))
            << "Remove returned while an admitted hold stood";
        // Numbers issued on a third thread while the hold stands are never this one.
        const bool isIssuedUnderTheHold = std::async(std::launch::async,
                                                     [&]()
                                                     {
                                                         std::vector<void*> issued;
                                                         bool isThisOne = false;
                                                         for (int i = 0; i < ISSUES_UNDER_THE_HOLD; ++i)
                                                         {
                                                             issued.push_back(TrackedMap::GenerateHandle());
                                                             isThisOne = isThisOne || (handle == issued.back());
                                                         }
                                                         for (void* number : issued)
                                                         {
                                                             HandleSlots::Get().RemoveHandle(number);
                                                         }
                                                         return isThisOne;
                                                     })
                                              .get();
        EXPECT_FALSE(isIssuedUnderTheHold);
        EXPECT_EQ(5, admitted->m_tag);
        admitted.Reset();
        ASSERT_EQ(std::future_status::ready, removal.wait_for(WAIT_LIMIT));
        std::vector<void*> issued;
        bool isIssuedAgain = false;
        for (int i = 0; (i < ISSUES_AFTERWARDS) && !isIssuedAgain; ++i)
        {
            issued.push_back(TrackedMap::GenerateHandle());
            isIssuedAgain = (handle == issued.back());
        }
        for (void* number : issued)
        {
            HandleSlots::Get().RemoveHandle(number);
        }
        EXPECT_TRUE(isIssuedAgain);
    }
}
