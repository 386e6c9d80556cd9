// The witness this program exports, with the one sequence of the process: the numbers of its own calls'
// begins, of the driver's entries and cancels, and how a cancel stands to a call by them; in the same
// sequence, the exits of a thread's calls and the clears of each handle's records.
#include "integration/Support/CancelWitnessHost.h"
#include "SanitizerBuild.h"

#include "Support/CancelWitnessRecord.h"

#include <link.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace InterfaceTest
{

namespace
{

thread_local WitnessedSteps* t_steps = nullptr;
thread_local WitnessedExit t_exit;
thread_local int t_label = -1;

// The latest clear of each handle's records. Told under the driver's lock of those records, so a reader
// of the records that found them cleared finds the clear here.
struct Clears
{
    std::mutex m_mutex;
    std::unordered_map<const void*, WitnessedClear> m_latest;
};

Clears& TheClears()
{
    static Clears* clears = new Clears();
    return *clears;
}

// Whether the library whose code is at in_code has set up its thread-locals on the calling thread, as
// the loader tells (it sets them up at a thread's first touch of one of them).
ThreadStateAtEntry LoaderStateAt(const void* in_code)
{
    struct Search
    {
        std::uintptr_t m_code;
        ThreadStateAtEntry m_state;
    } search{reinterpret_cast<std::uintptr_t>(in_code), ThreadStateAtEntry::NOT_KNOWN};
    ::dl_iterate_phdr(
        [](dl_phdr_info* in_info, std::size_t, void* io_search) -> int
        {
            Search& found = *static_cast<Search*>(io_search);
            for (ElfW(Half) index = 0; index < in_info->dlpi_phnum; ++index)
            {
                const ElfW(Phdr)& header = in_info->dlpi_phdr[index];
                const std::uintptr_t start = in_info->dlpi_addr + header.p_vaddr;
                if ((PT_LOAD == header.p_type) && (found.m_code >= start) && (found.m_code < start + header.p_memsz))
                {
                    found.m_state = (nullptr == in_info->dlpi_tls_data) ? ThreadStateAtEntry::NOT_SET_UP
                                                                        : ThreadStateAtEntry::SET_UP;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.m_state;
}

// The loader's state of the library at in_code on a thread that never called it, asked once: set up there,
// the library's thread-locals are set up with every thread.
ThreadStateAtEntry StateOfLibraryAt(const void* in_code)
{
    const ThreadStateAtEntry state = LoaderStateAt(in_code);
    if (ThreadStateAtEntry::SET_UP != state)
    {
        return state;
    }
    static std::atomic<int> s_isWithThread{-1};
    if (s_isWithThread.load() < 0)
    {
        ThreadStateAtEntry untouched = ThreadStateAtEntry::NOT_KNOWN;
        std::thread probe([&]() { untouched = LoaderStateAt(in_code); });
        probe.join();
        s_isWithThread.store((ThreadStateAtEntry::SET_UP == untouched) ? 1 : 0);
    }
    return (1 == s_isWithThread.load()) ? ThreadStateAtEntry::WITH_THREAD : state;
}

// The times the calling thread stalled so far: left its CPU, or waited for a page to be mapped.
long ThreadStalls()
{
    rusage usage{};
    return (0 == ::getrusage(RUSAGE_THREAD, &usage))
               ? usage.ru_nvcsw + usage.ru_nivcsw + usage.ru_minflt + usage.ru_majflt
               : -1;
}

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Called on the thread that made the step (by the driver, or by the library in its place for a begin):
// for cancels nothing but stores in the program's own thread-local record (the program's thread-locals are
// set up with the thread), so that a thread's first call into the driver takes no longer than without it;
// a begin asks the kernel's count of the thread's stalls before it stores its number (a canceller that
// waits for the number finds the count taken), and a thread's first entry asks that count and the loader,
// once the driver has read its count.
__attribute__((noinline)) void Witnessed(int in_kind, const void* in_counter, std::uint64_t in_sequence,
                                        std::uint32_t)
{
    if (ORLEK_WITNESSED_EXIT == in_kind)
    {
        t_exit.m_number = in_sequence;
        t_exit.m_handle = in_counter;
        return;
    }
    if (ORLEK_WITNESSED_CLEAR == in_kind)
    {
        Clears& clears = TheClears();
        std::lock_guard<std::mutex> lock(clears.m_mutex);
        WitnessedClear& latest = clears.m_latest[in_counter];
        if (in_sequence > latest.m_number)
        {
            latest.m_number = in_sequence;
            latest.m_label = t_label;
        }
        return;
    }
    WitnessedSteps* steps = t_steps;
    if (nullptr == steps)
    {
        return;
    }
    if (ORLEK_WITNESSED_CANCEL == in_kind)
    {
        steps->m_cancelCounter.store(in_counter);
        steps->m_cancel.store(in_sequence);
    }
    else if ((ORLEK_WITNESSED_ENTRY == in_kind) && (0 == steps->m_entry.load()))
    {
        steps->m_entryNs.store(MonotonicNanoseconds());
        steps->m_stallsAtEntry.store(ThreadStalls());
        // Called from the driver's code, right after its read: the driver's thread-locals as they stood then.
        steps->m_stateAtEntry.store(StateOfLibraryAt(__builtin_return_address(0)));
        steps->m_entryCounter.store(in_counter);
        steps->m_entry.store(in_sequence);
    }
    else if ((ORLEK_WITNESSED_BEGIN == in_kind) && (0 == steps->m_begin.load()))
    {
        if (!steps->m_isTimed.load())
        {
            steps->m_stallsAtBegin.store(ThreadStalls());
        }
        steps->m_begin.store(in_sequence);
        steps->m_beginLeftNs.store(MonotonicNanoseconds());
    }
}

}  // namespace

WitnessedThread::WitnessedThread(WitnessedSteps& io_steps)
{
    t_steps = &io_steps;
}

WitnessedThread::~WitnessedThread()
{
    t_steps = nullptr;
}

CancelOrder OrderOf(const WitnessedSteps& in_call, std::uint64_t in_cancel, const void* in_cancelCounter)
{
    const std::uint64_t begin = in_call.m_begin.load();
    const std::uint64_t entry = in_call.m_entry.load();
    if ((0 == begin) || (0 == in_cancel) || (0 == entry) || (in_call.m_entryCounter.load() != in_cancelCounter))
    {
        return CancelOrder::UNKNOWN;
    }
    if (in_cancel < begin)
    {
        return CancelOrder::BEFORE_BEGIN;
    }
    const ThreadStateAtEntry state = in_call.m_stateAtEntry.load();
    const bool isCleanPrologue = (ThreadStateAtEntry::NOT_SET_UP == state) || (ThreadStateAtEntry::WITH_THREAD == state);
    return ((in_cancel < entry) && isCleanPrologue) ? CancelOrder::IN_PROLOGUE : CancelOrder::AFTER_BEGIN;
}

CancelOrder OrderOf(const WitnessedSteps& in_call, const WitnessedSteps& in_canceller)
{
    const std::uint64_t cancel = in_canceller.m_cancel.load();
    return OrderOf(in_call, cancel, in_canceller.m_cancelCounter.load());
}

WitnessedExit LastExit()
{
    return t_exit;
}

void AdoptExit(const WitnessedExit& in_exit)
{
    t_exit = in_exit;
}

WitnessedClear LatestClear(const void* in_handle)
{
    Clears& clears = TheClears();
    std::lock_guard<std::mutex> lock(clears.m_mutex);
    auto found = clears.m_latest.find(in_handle);
    return (found == clears.m_latest.end()) ? WitnessedClear() : found->second;
}

void LabelThread(int in_label)
{
    t_label = in_label;
}

bool IsStalledBeforeEntry(const WitnessedSteps& in_call)
{
    if (in_call.m_isTimed.load())
    {
        return true;
    }
    const long atBegin = in_call.m_stallsAtBegin.load();
    const long atEntry = in_call.m_stallsAtEntry.load();
    return (0 <= atBegin) && (atEntry > atBegin);
}

long long PrologueNanoseconds(const WitnessedSteps& in_call)
{
    const std::int64_t left = in_call.m_beginLeftNs.load();
    const std::int64_t entered = in_call.m_entryNs.load();
    return ((0 == left) || (0 == entered) || (0 == in_call.m_begin.load()) || (in_call.m_entry.load() < in_call.m_begin.load()))
               ? -1
               : std::max<long long>(0, entered - left);
}

void PrologueTimes::Add(const WitnessedSteps& in_call, std::uint64_t in_cancel)
{
    const long long time = PrologueNanoseconds(in_call);
    if ((0 <= time) && in_call.m_isTimed.load() && (in_cancel > in_call.m_entry.load()))
    {
        m_times.push_back(time);
    }
}

__attribute__((noinline)) void MapStackAhead()
{
    volatile char pages[128 * 1024];
    for (std::size_t offset = 0; offset < sizeof(pages); offset += 4096)
    {
        pages[offset] = 0;
    }
}

// On one CPU the calling thread takes its CPU from the canceller's spin before every call, and the driver's
// first instructions run from caches that thread left cold: the shortest time then comes near the bound.
bool HasCpusApart()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return (0 == ::sched_getaffinity(0, sizeof(cpus), &cpus)) && (CPU_COUNT(&cpus) >= 2);
}

long long ClockReadNanoseconds()
{
    static const long long s_gap = []()
    {
        long long shortest = -1;
        for (int pair = 0; pair < 2000; ++pair)
        {
            const std::int64_t first = MonotonicNanoseconds();
            const std::int64_t second = MonotonicNanoseconds();
            if ((shortest < 0) || (second - first < shortest))
            {
                shortest = second - first;
            }
        }
        return std::max<long long>(0, shortest);
    }();
    return s_gap;
}

long long ShortestPrologueBound()
{
    return MOST_SHORTEST_PROLOGUE_NANOSECONDS + 2 * ClockReadNanoseconds();
}

bool PrologueTimes::IsWithinBound() const
{
#ifdef DIVERO_TEST_SANITIZED
    return true;
#else
    return !IsJudged() || !HasCpusApart() || (Shortest() <= ShortestPrologueBound());
#endif
}

long long PrologueTimes::Quantile(std::size_t in_numerator, std::size_t in_denominator) const
{
    if (m_times.empty())
    {
        return -1;
    }
    std::vector<long long> sorted(m_times);
    const std::size_t index = std::min(sorted.size() - 1, (sorted.size() - 1) * in_numerator / in_denominator);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

const char* OrderName(CancelOrder in_order)
{
    switch (in_order)
    {
        case CancelOrder::BEFORE_BEGIN: return "counted before the call began";
        case CancelOrder::IN_PROLOGUE: return "counted in the driver's first instructions, before its read";
        case CancelOrder::AFTER_BEGIN: return "counted after the call began";
        default: return "not numbered";
    }
}

}  // namespace InterfaceTest

// What the test library (and the library standing in the driver's place) looks up in the program that
// loads it (the link exports it); the sequence is the program's.
extern "C" {
__attribute__((visibility("default"))) orlek_cancel_witness Orlek_cancelWitness = {&InterfaceTest::Witnessed, 0, 0};
}

namespace InterfaceTest
{

void NumberCallBegin(const void* in_handle)
{
    Witnessed(ORLEK_WITNESSED_BEGIN, in_handle, orlek_witness_number(&Orlek_cancelWitness), 0);
}

}  // namespace InterfaceTest
