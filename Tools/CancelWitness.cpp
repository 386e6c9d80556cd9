// The order of cancels, calls' entries and exits and clears of records, numbered for a test host that
// exports a witness.
#include "Support/CancelWitness.h"

#include "Support/Trace.h"

#include <dlfcn.h>
#include <sched.h>

namespace Orlek
{
namespace Support
{

namespace
{

// The one sequence, and the flag that makes a count's read or increment and the taking of its number one
// step: held for those two memory operations only, with nothing else taken inside, so a thread that finds
// it held waits for a few instructions of another (or gives its CPU to that thread, preempted there).
std::atomic<bool> s_isStepTaken{false};
std::uint64_t s_sequence = 0;

class Step
{
public:
    Step()
    {
        while (s_isStepTaken.exchange(true, std::memory_order_acquire))
        {
            while (s_isStepTaken.load(std::memory_order_relaxed))
            {
                ::sched_yield();
            }
        }
    }
    ~Step() { s_isStepTaken.store(false, std::memory_order_release); }

    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    std::uint64_t Number() { return ++s_sequence; }
};

}  // namespace

void CancelWitness::Find()
{
    const orlek_cancel_witness* witness = nullptr;
    void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (nullptr != self)
    {
        witness = static_cast<const orlek_cancel_witness*>(::dlsym(self, "Orlek_cancelWitness"));
        ::dlclose(self);
    }
    if ((nullptr != witness) && (nullptr == witness->m_witnessed))
    {
        witness = nullptr;
    }
    s_witness.store(witness, std::memory_order_relaxed);
    if (nullptr != witness)
    {
        ORLEK_TRACE(3, "%s", "Cancel witness found.");
    }
}

std::uint32_t CancelWitness::ReadNumbered(const orlek_cancel_witness& in_witness,
                                          const std::atomic<std::uint32_t>& in_count)
{
    std::uint32_t count = 0;
    std::uint64_t number = 0;
    {
        Step step;
        count = in_count.load(std::memory_order_relaxed);
        number = step.Number();
    }
    in_witness.m_witnessed(ORLEK_WITNESSED_ENTRY, &in_count, number, count);
    return count;
}

void CancelWitness::Number(const orlek_cancel_witness& in_witness, int in_kind, const void* in_key)
{
    std::uint64_t number = 0;
    {
        Step step;
        number = step.Number();
    }
    in_witness.m_witnessed(in_kind, in_key, number, 0);
}

void CancelWitness::CountNumbered(const orlek_cancel_witness& in_witness, std::atomic<std::uint32_t>& io_count)
{
    std::uint32_t count = 0;
    std::uint64_t number = 0;
    {
        Step step;
        count = io_count.fetch_add(1, std::memory_order_seq_cst) + 1;
        number = step.Number();
    }
    in_witness.m_witnessed(ORLEK_WITNESSED_CANCEL, &io_count, number, count);
}

}  // namespace Support
}  // namespace Orlek
