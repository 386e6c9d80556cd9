// The witness: a host that installs one gets one sequence of numbers, its own, in which every entry's
// read of a count follows exactly the increments numbered before it, and in which the clears of records,
// the exits of calls and the host's own begins of calls take their numbers too.
#include "Support/CancelWitness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

namespace
{

struct Step
{
    int m_kind;
    const void* m_counter;
    std::uint64_t m_sequence;
    std::uint32_t m_count;
};

// Each thread notes its steps in a list of its own.
thread_local std::vector<Step>* t_steps = nullptr;

void Witnessed(int in_kind, const void* in_counter, std::uint64_t in_sequence, std::uint32_t in_count)
{
    if (nullptr != t_steps)
    {
        t_steps->push_back(Step{in_kind, in_counter, in_sequence, in_count});
    }
}

constexpr int THREADS = 6;
constexpr int STEPS = 20000;

// Each of THREADS threads makes STEPS steps (in_step(thread, step)); the steps each thread saw numbered.
template <typename StepT>
std::vector<std::vector<Step>> NumberOnThreads(StepT in_step)
{
    std::vector<std::vector<Step>> steps(THREADS);
    std::vector<std::thread> threads;
    for (int index = 0; index < THREADS; ++index)
    {
        threads.emplace_back(
            [&, index]()
            {
                t_steps = &steps[static_cast<std::size_t>(index)];
                t_steps->reserve(STEPS);
                for (int step = 0; step < STEPS; ++step)
                {
                    in_step(index, step);
                }
                t_steps = nullptr;
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    return steps;
}

// The host's witness, with the sequence it numbers its own steps in.
orlek_cancel_witness s_witness = {&Witnessed, 0, 0};

// A begin the host numbers itself, as a test host does right before it calls an export.
void NumberBegin(const void* in_handle)
{
    Witnessed(ORLEK_WITNESSED_BEGIN, in_handle, orlek_witness_number(&s_witness), 0);
}

}  // namespace

using Orlek::Support::CancelWitness;

// Threads read and raise two counts at once; replayed in the order of their numbers, every read saw
// exactly the increments numbered before it, and every increment made the count that many.
TEST(CancelWitnessTest, EveryReadSeesExactlyTheIncrementsNumberedBeforeIt)
{
    CancelWitness::Install(&s_witness);
    std::atomic<std::uint32_t> counts[2] = {{0}, {0}};
    const std::vector<std::vector<Step>> steps = NumberOnThreads(
        [&](int in_thread, int in_step)
        {
            std::atomic<std::uint32_t>& count = counts[(in_thread + in_step) % 2];
            if (0 == (in_step + in_thread) % 3)
            {
                CancelWitness::Count(count);
            }
            else
            {
                CancelWitness::ReadAtEntry(count);
            }
        });
    std::vector<Step> all;
    for (const std::vector<Step>& own : steps)
    {
        all.insert(all.end(), own.begin(), own.end());
    }
    ASSERT_EQ(static_cast<std::size_t>(THREADS) * STEPS, all.size()) << "every step numbered";
    std::sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.m_sequence < b.m_sequence; });
    std::map<const void*, std::uint32_t> made;
    std::size_t wrong = 0;
    for (std::size_t index = 0; index < all.size(); ++index)
    {
        const Step& step = all[index];
        ASSERT_EQ(all.front().m_sequence + index, step.m_sequence) << "one sequence, no number twice";
        if (ORLEK_WITNESSED_CANCEL == step.m_kind)
        {
            ++made[step.m_counter];
        }
        wrong += (made[step.m_counter] != step.m_count) ? 1 : 0;
    }
    EXPECT_EQ(0u, wrong) << "steps whose count disagrees with the increments numbered before them";
    EXPECT_EQ(made[&counts[0]], counts[0].load());
    EXPECT_EQ(made[&counts[1]], counts[1].load());
}

// Clears, exits and the host's begins, mixed with entries and cancels on several threads, take their
// numbers from the same sequence: no number twice, none skipped, each thread's in the order it made its
// steps, and each with the handle it was given.
TEST(CancelWitnessTest, ClearsExitsAndBeginsAreNumberedInTheSameSequence)
{
    CancelWitness::Install(&s_witness);
    std::atomic<std::uint32_t> count{0};
    std::atomic<const void*> keys[2] = {{&keys[0]}, {&keys[1]}};
    const std::vector<std::vector<Step>> steps = NumberOnThreads(
        [&](int in_thread, int in_step)
        {
            const std::atomic<const void*>& key = keys[(in_thread + in_step) % 2];
            switch ((in_step + in_thread) % 5)
            {
                case 0: CancelWitness::Count(count); break;
                case 1: CancelWitness::ReadAtEntry(count); break;
                case 2: CancelWitness::Cleared(key); break;
                case 3: CancelWitness::Exited(key.load()); break;
                default: NumberBegin(key.load()); break;
            }
        });
    std::vector<Step> all;
    for (int index = 0; index < THREADS; ++index)
    {
        const std::vector<Step>& own = steps[static_cast<std::size_t>(index)];
        ASSERT_EQ(static_cast<std::size_t>(STEPS), own.size()) << "every step numbered";
        for (std::size_t step = 0; step < own.size(); ++step)
        {
            const int kinds[] = {ORLEK_WITNESSED_CANCEL, ORLEK_WITNESSED_ENTRY, ORLEK_WITNESSED_CLEAR,
                                 ORLEK_WITNESSED_EXIT, ORLEK_WITNESSED_BEGIN};
            const int kind = own[step].m_kind;
            ASSERT_EQ(kinds[(step + static_cast<std::size_t>(index)) % 5], kind) << "step " << step << " of thread "
                                                                                 << index;
            if ((ORLEK_WITNESSED_CLEAR == kind) || (ORLEK_WITNESSED_EXIT == kind) || (ORLEK_WITNESSED_BEGIN == kind))
            {
                ASSERT_EQ(static_cast<const void*>(&keys[(static_cast<std::size_t>(index) + step) % 2]),
                          own[step].m_counter)
                    << "the handle given";
            }
            if (0 < step)
            {
                ASSERT_LT(own[step - 1].m_sequence, own[step].m_sequence) << "a thread's steps in its order";
            }
        }
        all.insert(all.end(), own.begin(), own.end());
    }
    std::sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.m_sequence < b.m_sequence; });
    for (std::size_t index = 0; index < all.size(); ++index)
    {
        ASSERT_EQ(all.front().m_sequence + index, all[index].m_sequence) << "one sequence, no number twice";
    }
}
