// The witness this program exports, with the one sequence of the process: the numbers this program gives
// its own calls' begins (or the library that a driver manager loads in the driver's place gives them, at
// its export's first instruction) and the driver gives a thread's cancelable calls' entries and its
// cancels, and how a cancel stands to a call by them; in the same sequence, the exits of a thread's calls
// and the clears of each handle's records.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace InterfaceTest
{

// What the loader said, at a thread's first entry into the driver, of the driver's thread-locals on that
// thread: a driver that read its count of cancels first had set up none of them. A driver whose
// thread-locals the loader placed in the static block (a build that reaches them through TLS descriptors,
// where room was left) has them set up with every thread, so the loader cannot say whether it touched them
// (WITH_THREAD); a first touch allocates nothing there, and the time to the driver's read (PrologueTimes)
// bounds what it did before.
enum class ThreadStateAtEntry
{
    NOT_KNOWN,
    NOT_SET_UP,
    SET_UP,
    WITH_THREAD
};

// The numbers of one thread's steps since the record was put under it: the begin of its first call and
// the entry of its first cancelable call into the driver (the count it read named by the count's
// address, with the state of the driver's thread-locals then), and its last cancel, with the count it
// made. 0 while none came. Written by that thread, read by any.
struct WitnessedSteps
{
    std::atomic<std::uint64_t> m_begin{0};
    std::atomic<std::uint64_t> m_entry{0};
    std::atomic<const void*> m_entryCounter{nullptr};
    std::atomic<ThreadStateAtEntry> m_stateAtEntry{ThreadStateAtEntry::NOT_KNOWN};
    std::atomic<std::uint64_t> m_cancel{0};
    std::atomic<const void*> m_cancelCounter{nullptr};
    // The times the thread had stalled (left its CPU, switched out by the scheduler or giving it up, or
    // waited for the kernel to map a page, as a fresh thread's stack does at its first touch) right after
    // its begin was numbered and right after the driver's read at its entry; -1 while not known.
    std::atomic<long> m_stallsAtBegin{-1};
    std::atomic<long> m_stallsAtEntry{-1};
    // The monotonic clock in nanoseconds as the begin's witness returned to the call and as the driver's
    // entry reached the witness, right after its read; 0 while not known.
    std::atomic<std::int64_t> m_beginLeftNs{0};
    std::atomic<std::int64_t> m_entryNs{0};
    // Set before the call for one whose prologue is timed (PrologueTimes): its begin asks the kernel
    // nothing, as a system call there would leave the driver's first instructions to cold caches and a
    // flushed TLB, so its stalls at the begin stay unknown and the call counts as stalled.
    std::atomic<bool> m_isTimed{false};
};

// Puts a record under the calling thread for as long as it lives.
class WitnessedThread
{
public:
    explicit WitnessedThread(WitnessedSteps& io_steps);
    ~WitnessedThread();

    WitnessedThread(const WitnessedThread&) = delete;
    WitnessedThread& operator=(const WitnessedThread&) = delete;
};

// Numbers the begin of the calling thread's call on in_handle: called right before the program calls the
// driver's export itself (loaded without a manager). Through a manager the library in the driver's place
// numbers it. Touches nothing of the driver.
void NumberCallBegin(const void* in_handle);

// A cancel, by its number, to a call, by its begin's: counted after the program began the call (the
// call's to end), before it (not the call's), or not known (a number missing, or the cancel on another
// handle than the one the call's entry read). One exception to the first: a cancel counted after the
// begin but before the driver's read of its count, by a driver that had set up nothing of the thread's
// state by that read (the loader says so), came while the driver ran its first instructions, which a
// stalled thread (its CPU taken) stretches: IN_PROLOGUE, no driver's to end. A driver that set up the
// thread's state before its read gets no such excuse, whatever its read's number.
enum class CancelOrder
{
    UNKNOWN,
    BEFORE_BEGIN,
    IN_PROLOGUE,
    AFTER_BEGIN
};

// in_call's begin against a cancel with in_cancel's number and handle.
CancelOrder OrderOf(const WitnessedSteps& in_call, std::uint64_t in_cancel, const void* in_cancelCounter);
// in_call's begin against the last cancel of in_canceller.
CancelOrder OrderOf(const WitnessedSteps& in_call, const WitnessedSteps& in_canceller);

const char* OrderName(CancelOrder in_order);

// Whether in_call's thread stalled between its begin and the driver's read: a cancel counted meanwhile
// (IN_PROLOGUE) came while the thread did not run its instructions, which explains it; one counted while
// the thread ran throughout came while the driver ran instructions of its own, which a stall of the
// machine itself explains only rarely.
bool IsStalledBeforeEntry(const WitnessedSteps& in_call);

// The time from the begin to the driver's read of its count, measured on the calling thread: from the
// witness's return to the call's begin to the driver's entry reaching it (the stub's or the program's
// own jump into the export included). -1 unless both came.
long long PrologueNanoseconds(const WitnessedSteps& in_call);

// The prologue times of a run's calls, judged by the shortest. A cancel counted between the begin and the
// driver's read is excused (IN_PROLOGUE), so the time the driver spends there is what the excuse covers. A
// driver that reads its count at its first instructions takes under a microsecond there in its shortest
// call, on a quiet machine as on two CPUs shared with other tests and a busy loop; one that works before
// its read, even 3 us, adds the work to every call, the shortest included. The excused shares find the same
// fault only where the cancel's own path varies by less than the work. Timed only are calls marked so
// (m_isTimed: no system call before the driver's) whose cancel came after the read (a cancel made
// meanwhile shares the count's line and the witness's step with the read); a stalled call only takes
// longer. Not judged under a sanitizer, which slows every instruction of the prologue by a factor of its
// own, nor on a single CPU, where the calling thread takes the CPU from the canceller before every call.
// The time holds the clock's own cost: where a clock read is a system call (a clock source the vDSO cannot
// read), the tail of the first read and the head of the second fall inside it, and the kernel's exit leaves
// the driver's first instructions to cold caches. So the bound is MOST_SHORTEST_PROLOGUE_NANOSECONDS above
// twice the machine's shortest gap between two clock reads back to back (ClockReadNanoseconds): a few ns
// with the vDSO. The back-to-back gap is taken with warm caches and leaves part of that cold start out: on
// a slower machine with every clock read a system call, a correct Debug driver's shortest was measured at
// 2.2 us, against 0.6-1.45 us with the vDSO there. A driver that works 3 us before its read stays above
// the bound either way (3.4 us and more with the vDSO, 4 us and more with every clock read a system call).
const long long MOST_SHORTEST_PROLOGUE_NANOSECONDS = 2600;
// The shortest gap between two clock reads back to back on the calling thread, as the witness reads the
// clock, measured once per process.
long long ClockReadNanoseconds();
// The bound the shortest prologue is judged by, as above.
long long ShortestPrologueBound();
class PrologueTimes
{
public:
    // Adds the call's time when it was timed as above.
    void Add(const WitnessedSteps& in_call, std::uint64_t in_cancel);
    void Add(const PrologueTimes& in_times)
    {
        m_times.insert(m_times.end(), in_times.m_times.begin(), in_times.m_times.end());
    }
    std::size_t Count() const { return m_times.size(); }
    // The shortest time, the time a tenth of the calls took at most (half of them, all of them); -1 with
    // no call.
    long long Shortest() const { return Quantile(0, 1); }
    long long LowestTenth() const { return Quantile(1, 10); }
    long long Median() const { return Quantile(1, 2); }
    long long Longest() const { return Quantile(1, 1); }
    // Whether enough calls were timed for the shortest to say something of the driver.
    bool IsJudged() const { return m_times.size() >= LEAST_TIMED; }
    bool IsWithinBound() const;

    static const std::size_t LEAST_TIMED = 20;

private:
    long long Quantile(std::size_t in_numerator, std::size_t in_denominator) const;

    std::vector<long long> m_times;
};

// Touches the next pages of the calling thread's stack, so that a call made from here finds them mapped:
// a thread's stack comes unmapped, and each page's first touch waits for the kernel.
void MapStackAhead();

// A call's exit from the driver: its number (0: none) and the handle the call named.
struct WitnessedExit
{
    std::uint64_t m_number = 0;
    const void* m_handle = nullptr;
};

// The exit of the calling thread's last call into the driver (or the one it adopted since).
WitnessedExit LastExit();
// Makes in_exit the calling thread's last: a call made for it on another thread, joined since.
void AdoptExit(const WitnessedExit& in_exit);
// The latest clear of a handle's records: its number (0: none numbered) and the label of the thread that
// made it (LabelThread; -1 for a thread the program did not label, such as a pool's).
struct WitnessedClear
{
    std::uint64_t m_number = 0;
    int m_label = -1;
};
WitnessedClear LatestClear(const void* in_handle);
// Names the calling thread in the clears it makes, for a report.
void LabelThread(int in_label);

}  // namespace InterfaceTest
