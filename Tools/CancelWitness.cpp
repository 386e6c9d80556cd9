// The order of cancels, calls' entries and exits and clears of records, numbered for a test host that
// exports a witness.
#include "Support/CancelWitness.h"

#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{

// A witness without a callback is stored as none, so the methods here call m_witnessed without
// checking it. Only the pointer is kept, so the record must outlive its installation.
void CancelWitness::Install(orlek_cancel_witness* in_witness)
{
    orlek_cancel_witness* witness = ((nullptr != in_witness) && (nullptr != in_witness->m_witnessed)) ? in_witness
                                                                                                    : nullptr;
    s_witness.store(witness, std::memory_order_relaxed);
    if (nullptr != witness)
    {
        ORLEK_TRACE(3, "%s", "Cancel witness installed.");
    }
}

// The load falls between taking and ending the step, so the number reported belongs to the count
// read. The callback runs after the step has ended and gets the counter's address as its key.
std::uint32_t CancelWitness::ReadNumbered(orlek_cancel_witness& io_witness,
                                          const std::atomic<std::uint32_t>& in_count)
{
    orlek_witness_take_step(&io_witness);
    const std::uint32_t count = in_count.load(std::memory_order_relaxed);
    const std::uint64_t number = orlek_witness_end_step(&io_witness);
    io_witness.m_witnessed(ORLEK_WITNESSED_ENTRY, &in_count, number, count);
    return count;
}

void CancelWitness::Number(orlek_cancel_witness& io_witness, int in_kind, const void* in_key)
{
    const std::uint64_t number = orlek_witness_number(&io_witness);
    io_witness.m_witnessed(in_kind, in_key, number, 0);
}

// Brackets the increment as ReadNumbered brackets its load, and reports the same key for the same
// counter. fetch_add returns the old value; adding 1 reports the new one, such as 5 after 4.
void CancelWitness::CountNumbered(orlek_cancel_witness& io_witness, std::atomic<std::uint32_t>& io_count)
{
    orlek_witness_take_step(&io_witness);
    const std::uint32_t count = io_count.fetch_add(1, std::memory_order_seq_cst) + 1;
    const std::uint64_t number = orlek_witness_end_step(&io_witness);
    io_witness.m_witnessed(ORLEK_WITNESSED_CANCEL, &io_count, number, count);
}

}  // namespace Support
}  // namespace Orlek
