// The process-wide table behind every handle number: which object a number stands for and the calls on it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace Orlek
{
namespace ODBC
{

// Which map a number belongs to: a number of one kind never finds an object of another.
enum class HandleType : std::uint8_t
{
    NONE = 0,
    ENVIRONMENT,
    CONNECTION,
    STATEMENT,
    IMPL_DESCRIPTOR,
    APP_DESCRIPTOR
};

// How a call holds the object behind its handle, as a teardown of that handle sees it.
enum class HoldKind : std::uint8_t
{
    // May run for long (an execution, a fetch, a catalog call, a connect, anything that may wait for a
    // lock such a call holds): a teardown that meets one answers HY010 at once.
    LONG_CALL,
    // Ends by itself within a short time (attributes, descriptor fields, bindings, a teardown itself):
    // a teardown waits for it, and refuses new ones while it waits.
    SHORT_CALL,
    // SQLCancel and the diagnostics: bounded, and admitted also while a teardown waits, so that a
    // teardown's refusal can be read and a running call still be cancelled.
    ADMITTED_CALL
};

// What a lookup found.
enum class HoldOutcome : std::uint8_t
{
    HELD,
    // No live object of that kind under the number.
    UNKNOWN,
    // A teardown of the handle is under way: the call is refused with HY010 (the object is held all
    // the same, with an admitted hold, so that the refusal can be posted on it).
    REFUSED
};

// One number's slot, on a cache line of its own: calls on one handle write only their slot, so calls
// on different handles never write the same memory. The word holds, in one atomic value, the counts of
// the calls holding the object, the kind of handle, whether the number is mapped (LIVE), whether a
// teardown is under way (CLOSING), and the mapping's generation, which tells a teardown's marks apart
// from those of an object mapped under the same number later.
struct alignas(64) HandleSlot
{
    std::atomic<std::uint64_t> m_word{0};
    std::atomic<void*> m_object{nullptr};
};

class HandleSlots
{
public:
    // Calls that began before a teardown's mark, by kind, and (AFTER) the admitted or refused calls
    // that began while it stood: the teardown waits for the first only, so that a stream of cancels
    // or diagnostics cannot hold it up; once the object is withdrawn no call comes any more and the
    // owner waits for all.
    static constexpr std::uint64_t LONG_UNIT = 1;
    static constexpr std::uint64_t SHORT_UNIT = std::uint64_t(1) << 12;
    static constexpr std::uint64_t AFTER_UNIT = std::uint64_t(1) << 24;
    static constexpr std::uint64_t LONG_MASK = 0xFFF;
    static constexpr std::uint64_t SHORT_MASK = std::uint64_t(0xFFF) << 12;
    static constexpr std::uint64_t AFTER_MASK = std::uint64_t(0xFFF) << 24;
    static constexpr unsigned TYPE_SHIFT = 36;
    static constexpr std::uint64_t TYPE_MASK = std::uint64_t(0xF) << TYPE_SHIFT;
    static constexpr std::uint64_t LIVE = std::uint64_t(1) << 40;
    static constexpr std::uint64_t CLOSING = std::uint64_t(1) << 41;
    static constexpr unsigned GENERATION_SHIFT = 42;
    static constexpr std::uint64_t GENERATION_UNIT = std::uint64_t(1) << GENERATION_SHIFT;
    static constexpr std::uint64_t COUNT_MASK = LONG_MASK | SHORT_MASK | AFTER_MASK;

    static constexpr std::uint64_t SLOTS_PER_CHUNK = 1024;
    static constexpr std::uint64_t CHUNKS = 16384;
    // Numbers run from 1 to CAPACITY - 1; beyond that the generator refuses (HY014).
    static constexpr std::uint64_t CAPACITY = SLOTS_PER_CHUNK * CHUNKS;

    // The one table of the process. Never destroyed: a call racing the driver's shut-down, or a stale
    // handle of an earlier driver, still reads live memory.
    static HandleSlots& Get();

    HandleSlots(const HandleSlots&) = delete;
    HandleSlots& operator=(const HandleSlots&) = delete;

    // A number never issued before, or one given back; null when every number is live.
    void* Issue();
    // Maps an issued number to in_object; false when the number is mapped already.
    bool Map(void* in_handle, HandleType in_type, void* in_object);
    // Gives the number back, mapped or not: once the object was withdrawn (Withdraw), or for an object
    // no call could have found yet.
    void Release(void* in_handle);

    // The slot of an issued number; null for a number never issued.
    HandleSlot* Find(void* in_handle) const
    {
        const std::uint64_t number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_handle));
        if (number >= CAPACITY)
        {
            return nullptr;
        }
        HandleSlot* chunk = m_chunks[number / SLOTS_PER_CHUNK].load(std::memory_order_acquire);
        return (nullptr == chunk) ? nullptr : &chunk[number % SLOTS_PER_CHUNK];
    }

    // What a hold of in_kind counts in a slot holding in_word.
    static std::uint64_t UnitFor(std::uint64_t in_word, HoldKind in_kind)
    {
        if (0 != (in_word & CLOSING))
        {
            return AFTER_UNIT;
        }
        return (HoldKind::LONG_CALL == in_kind) ? LONG_UNIT : SHORT_UNIT;
    }

    // The lookup of every call. Writes nothing when the number is unknown; otherwise one atomic add
    // on the slot's word (undone when a teardown or a release came in between). out_unit is what
    // the hold counts, for its Drop.
    static HoldOutcome Hold(HandleSlot* in_slot, HandleType in_type, HoldKind in_kind, void*& out_object,
                            std::uint64_t& out_unit)
    {
        if (nullptr == in_slot)
        {
            return HoldOutcome::UNKNOWN;
        }
        std::uint64_t word = in_slot->m_word.load(std::memory_order_relaxed);
        HoldOutcome outcome = Judge(word, in_type, in_kind);
        if (HoldOutcome::UNKNOWN == outcome)
        {
            return outcome;
        }
        const std::uint64_t unit = UnitFor(word, in_kind);
        word = in_slot->m_word.fetch_add(unit, std::memory_order_acq_rel);
        const HoldOutcome confirmed = Judge(word, in_type, in_kind);
        if ((confirmed != outcome) || (UnitFor(word, in_kind) != unit))
        {
            in_slot->m_word.fetch_sub(unit, std::memory_order_release);
            return (HoldOutcome::UNKNOWN == confirmed) ? confirmed
                                                        : Hold(in_slot, in_type, in_kind, out_object, out_unit);
        }
        out_object = in_slot->m_object.load(std::memory_order_relaxed);
        out_unit = unit;
        return outcome;
    }

    // Ends a hold that Hold counted with in_unit; the object may go as soon as this returns.
    static void Drop(HandleSlot* in_slot, std::uint64_t in_unit)
    {
        in_slot->m_word.fetch_sub(in_unit, std::memory_order_release);
    }

    // A teardown's mark on one handle, for the holder of in_ownShortHolds short holds on it: set when
    // no long call holds the object and no other teardown runs. Calls but the admitted ones are refused
    // (HY010) while it stands. False, with nothing changed, otherwise.
    struct Mark
    {
        HandleSlot* m_slot = nullptr;
        std::uint64_t m_generation = 0;
    };
    static bool BeginClose(HandleSlot* in_slot, HandleType in_type, Mark& out_mark);
    // Waits until no call but the caller's own in_ownShortHolds holds the object, at most until
    // in_deadline; false when calls still hold it then.
    static bool AwaitOthers(const Mark& in_mark, std::uint32_t in_ownShortHolds,
                            std::chrono::steady_clock::time_point in_deadline);
    // Lifts a mark whose teardown did not happen; a mark of an earlier mapping of the number is left alone.
    static void CancelClose(const Mark& in_mark);

    // The owner's last step before it destroys the object: takes the handle out of the lookups, then
    // waits until no call holds the object (the caller holds none). False when it was not mapped as
    // in_type.
    static bool Withdraw(HandleSlot* in_slot, HandleType in_type);

private:
    HandleSlots() = default;

    static HoldOutcome Judge(std::uint64_t in_word, HandleType in_type, HoldKind in_kind)
    {
        const std::uint64_t expected = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
        if ((in_word & (LIVE | TYPE_MASK)) != expected)
        {
            return HoldOutcome::UNKNOWN;
        }
        if ((0 != (in_word & CLOSING)) && (HoldKind::ADMITTED_CALL != in_kind))
        {
            return HoldOutcome::REFUSED;
        }
        return HoldOutcome::HELD;
    }

    HandleSlot* Reserve(std::uint64_t in_number);

    std::atomic<HandleSlot*> m_chunks[CHUNKS] = {};
    std::mutex m_lock;
    std::deque<std::uint64_t> m_freeNumbers;
    std::uint64_t m_nextNumber = 1;
};

}  // namespace ODBC
}  // namespace Orlek
