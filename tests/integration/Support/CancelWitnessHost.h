// The witness this program exports: the numbers the driver gives a thread's cancelable calls' entries and
// its cancels, in one sequence of the process, and how a cancel stands to a call by them; in the same
// sequence, the exits of a thread's calls and the clears of each handle's records.
#pragma once

#include <atomic>
#include <cstdint>

namespace InterfaceTest
{

// The numbers of one thread's steps since the record was put under it: the entry of its first cancelable
// call into the driver and its last cancel, each with the handle's count it read or made (named by the
// count's address). 0 while none came. Written by that thread, read by any.
struct WitnessedSteps
{
    std::atomic<std::uint64_t> m_entry{0};
    std::atomic<const void*> m_entryCounter{nullptr};
    std::atomic<std::uint64_t> m_cancel{0};
    std::atomic<const void*> m_cancelCounter{nullptr};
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

// A cancel, by its number, to a call, by its entry's: counted after the call read the count (the call's
// to end), before (in the count it read: not the call's), or not known (a number missing, or the two
// on different handles).
enum class CancelOrder
{
    UNKNOWN,
    BEFORE_ENTRY,
    AFTER_ENTRY
};

// in_call's entry against a cancel with in_cancel's number and handle.
CancelOrder OrderOf(const WitnessedSteps& in_call, std::uint64_t in_cancel, const void* in_cancelCounter);
// in_call's entry against the last cancel of in_canceller.
CancelOrder OrderOf(const WitnessedSteps& in_call, const WitnessedSteps& in_canceller);

const char* OrderName(CancelOrder in_order);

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
