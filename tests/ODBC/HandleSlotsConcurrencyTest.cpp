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
