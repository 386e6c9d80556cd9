// The witness this program exports: the numbers the driver gives a thread's cancelable calls' entries and
// its cancels, in one sequence of the process, and how a cancel stands to a call by them; in the same
// sequence, the exits of a thread's calls and the clears of each handle's records.
#include "integration/Support/CancelWitnessHost.h"

#include "Support/CancelWitnessRecord.h"

#include <mutex>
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

// Called by the driver on the thread that made the step: for entries and cancels nothing but stores in
// the program's own thread-local record, so that a thread's first call into the driver takes no longer
// than without it.
void Witnessed(int in_kind, const void* in_counter, std::uint64_t in_sequence, std::uint32_t)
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
        steps->m_entryCounter.store(in_counter);
        steps->m_entry.store(in_sequence);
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
    const std::uint64_t entry = in_call.m_entry.load();
    if ((0 == entry) || (0 == in_cancel) || (in_call.m_entryCounter.load() != in_cancelCounter))
    {
        return CancelOrder::UNKNOWN;
    }
    return (in_cancel > entry) ? CancelOrder::AFTER_ENTRY : CancelOrder::BEFORE_ENTRY;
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

const char* OrderName(CancelOrder in_order)
{
    switch (in_order)
    {
        case CancelOrder::BEFORE_ENTRY: return "counted before the call's entry";
        case CancelOrder::AFTER_ENTRY: return "counted after the call's entry";
        default: return "not numbered";
    }
}

}  // namespace InterfaceTest

// What the driver looks up in the program that loads it (the link exports it).
extern "C" __attribute__((visibility("default"))) const orlek_cancel_witness Orlek_cancelWitness = {
    &InterfaceTest::Witnessed};
