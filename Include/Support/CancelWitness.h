// The order of cancels, calls' entries and exits and clears of records, numbered for a test host that
// exports a witness.
#pragma once

#include "Support/CancelWitnessRecord.h"

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace Support
{

// A test host's witness (installed by the test library, which looks it up in its host at start-up) gets
// a number from the host's one sequence for each read of a handle's cancel count at a call's entry and
// for each cancel's count, taken in one step with the read or the increment: a cancel numbered below an
// entry was in the count that entry read, one numbered above it was not. In the same sequence come each
// clear of a handle's diagnostic records, numbered under the records' lock, and each exported call's
// exit, numbered once nothing of the call can post or clear any more: a clear numbered below a call's
// exit came while the call was in the driver, one above it after the call had left. The host numbers
// its own calls' begins in it too. The shipped library installs none and pays one test of a pointer at
// each.
class CancelWitness
{
public:
    // The witness of the running host, or none (null, or one without a callback).
    static void Install(orlek_cancel_witness* in_witness);

    // A call's read of in_count at its entry (relaxed), numbered when witnessed.
    static std::uint32_t ReadAtEntry(const std::atomic<std::uint32_t>& in_count)
    {
        orlek_cancel_witness* witness = s_witness.load(std::memory_order_relaxed);
        return (nullptr == witness) ? in_count.load(std::memory_order_relaxed) : ReadNumbered(*witness, in_count);
    }

    // A cancel's increment of io_count (sequentially consistent), numbered when witnessed.
    static void Count(std::atomic<std::uint32_t>& io_count)
    {
        orlek_cancel_witness* witness = s_witness.load(std::memory_order_relaxed);
        if (nullptr == witness)
        {
            io_count.fetch_add(1, std::memory_order_seq_cst);
            return;
        }
        CountNumbered(*witness, io_count);
    }

    // A clear of the records of the handle in_key names (read only when witnessed); the caller holds the
    // records' lock.
    static void Cleared(const std::atomic<const void*>& in_key)
    {
        orlek_cancel_witness* witness = s_witness.load(std::memory_order_relaxed);
        if (nullptr != witness)
        {
            Number(*witness, ORLEK_WITNESSED_CLEAR, in_key.load(std::memory_order_relaxed));
        }
    }

    // An exported call's exit from the driver, on the handle the application named.
    [[gnu::always_inline]] static void Exited(const void* in_handle)
    {
        orlek_cancel_witness* witness = s_witness.load(std::memory_order_relaxed);
        if (nullptr != witness)
        {
            Number(*witness, ORLEK_WITNESSED_EXIT, in_handle);
        }
    }

private:
    static void Number(orlek_cancel_witness& io_witness, int in_kind, const void* in_key);
    static std::uint32_t ReadNumbered(orlek_cancel_witness& io_witness, const std::atomic<std::uint32_t>& in_count);
    static void CountNumbered(orlek_cancel_witness& io_witness, std::atomic<std::uint32_t>& io_count);

    // A global, not a thread-local: a call's entry reads it before anything of its thread's.
    static inline std::atomic<orlek_cancel_witness*> s_witness{nullptr};
};

}  // namespace Support
}  // namespace Orlek
