// The table of handle numbers across CPUs: a settled mark is never passed by a long hold that another
// CPU took with its plain stores, and a number goes back only once the last hold on it is gone.
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/HandleMarkSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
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

// Two threads meeting between the steps of their rounds: meeting number n waits until both have
// arrived n times. A meeting ends when the other side comes, when it stops, or at the deadline.
class RoundGate
{
public:
    bool Meet(unsigned in_number, std::chrono::steady_clock::time_point in_deadline)
    {
        const std::uint64_t target = 2 * static_cast<std::uint64_t>(in_number);
        m_arrivals.fetch_add(1, std::memory_order_acq_rel);
        for (unsigned spins = 1; m_arrivals.load(std::memory_order_acquire) < target; ++spins)
        {
            if (m_isStopped.load(std::memory_order_acquire))
            {
                return false;
            }
            // Spins on its own CPU; looks at the clock, and lets another process on that CPU run, now
            // and then.
            if (0 == (spins % 4096))
            {
                if (IsPast(in_deadline))
                {
                    return false;
                }
                std::this_thread::yield();
            }
        }
        return true;
    }

    void Stop() { m_isStopped.store(true, std::memory_order_release); }

private:
    std::atomic<std::uint64_t> m_arrivals{0};
    std::atomic<bool> m_isStopped{false};
};

// How long one side waits after a meeting before its store and load: one side or the other starts
// later, by up to a thousand spins (some hundreds of nanoseconds), swept over the rounds so that some
// rounds put the two windows on top of each other.
unsigned SkewOf(unsigned in_round, bool in_isTeardown)
{
    const unsigned skew = (in_round * 2654435761u) >> 22;
    const bool isTeardownLater = (0 != (in_round & 1));
    return (isTeardownLater == in_isTeardown) ? skew : 0;
}

void SpinFor(unsigned in_spins)
{
    for (unsigned spin = 0; spin < in_spins; ++spin)
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
}

}  // namespace

// One thread places and settles marks on a handle while another, on another CPU, takes a long hold of
// it in its own record (a plain store, then a load of the slot's word): a settled mark and a long hold
// never stand together. The two meet before each round, so that the hold's store-then-load and the
// mark's store-then-load run at the same moment, one side a little later than the other by a distance
// that changes from round to round: without the teardown's barrier, now and then each side misses the
// other's store, and SettleMarks answers true while the hold stands.
TEST(HandleSlotsConcurrencyTest, NoLongHoldOfAnotherCpuPassesASettledMark)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
    {
        GTEST_SKIP() << "the process may run on " << cpus.size() << " CPU(s): the race needs two";
    }
    const std::chrono::milliseconds RUN_TIME(1500);
    Tracked thing(3);
    void* handle = TrackedMap::AddWithNewHandle(&thing);
    HandleSlot* slot = HandleSlots::Find(handle);
    RoundGate gate;
    std::atomic<bool> isHeldInRound{false};
    long rounds = 0;
    long settled = 0;
    long held = 0;
    long passed = 0;
    long lingering = 0;
    std::chrono::steady_clock::duration untilPassed{};
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + RUN_TIME;
    const auto limit = start + WAIT_LIMIT;
    std::thread teardown(
        [&]()
        {
            for (unsigned round = 1; !IsPast(end) && (0 == passed); ++round)
            {
                if (!gate.Meet(3 * round - 2, limit))
                {
                    break;
                }
                SpinFor(SkewOf(round, true));
                HandleSlots::Mark mark;
                const bool isMarked = HandleSlots::PlaceMark(slot, HandleType::STATEMENT, mark);
                const bool isSettled = isMarked && HandleSlots::SettleMarks(&mark, 1);
                // The holder keeps its hold, if it took one, until both have passed this point.
                if (!gate.Meet(3 * round - 1, limit))
                {
                    break;
                }
                ++rounds;
                settled += isSettled ? 1 : 0;
                if (isSettled && isHeldInRound.load(std::memory_order_relaxed))
                {
                    ++passed;
                    untilPassed = std::chrono::steady_clock::now() - start;
                }
                if (isMarked)
                {
                    HandleSlots::CancelClose(mark);
                }
                if (!gate.Meet(3 * round, limit))
                {
                    break;
                }
                // Reads the holder's record, as the next settle will: its next hold's store then waits
                // for this CPU to give the line up, the window a missing barrier lets a settle through.
                lingering += HandleSlots::IsHeldByLongCall(slot) ? 1 : 0;
            }
            gate.Stop();
        });
    std::thread holder(
        [&]()
        {
            for (unsigned round = 1; gate.Meet(3 * round - 2, limit); ++round)
            {
                SpinFor(SkewOf(round, false));
                void* object = nullptr;
                HoldTicket ticket;
                const HoldOutcome outcome =
                    HandleSlots::Hold(slot, HandleType::STATEMENT, HoldKind::LONG_CALL, object, ticket);
                isHeldInRound.store(HoldOutcome::HELD == outcome, std::memory_order_relaxed);
                held += (HoldOutcome::HELD == outcome) ? 1 : 0;
                const bool isMet = gate.Meet(3 * round - 1, limit);
                if (HoldOutcome::UNKNOWN != outcome)
                {
                    HandleSlots::Drop(ticket);
                }
                if (!isMet || !gate.Meet(3 * round, limit))
                {
                    break;
                }
                // Reads the word the teardown marked: the next mark's store then waits for this CPU to
                // give the line up, while the next hold's load of it is answered at once.
                (void)slot->m_word.load(std::memory_order_relaxed);
            }
        });
    EXPECT_TRUE(PinTo(teardown, cpus[0]));
    EXPECT_TRUE(PinTo(holder, cpus[1]));
    teardown.join();
    holder.join();
    TrackedMap::Remove(handle);
    EXPECT_EQ(0, passed) << "a mark settled while a long hold stood, after " << rounds << " rounds ("
                         << std::chrono::duration_cast<std::chrono::milliseconds>(untilPassed).count()
                         << " ms)";
    EXPECT_EQ(0, lingering) << "a long hold stood after its drop";
    // Both sides won rounds: the race was run, not one side always first.
    EXPECT_LT(0, settled);
    EXPECT_LT(0, held);
    std::printf("%ld rounds: %ld marks settled, %ld long holds\n", rounds, settled, held);
    RecordProperty("rounds", static_cast<int>(rounds));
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
