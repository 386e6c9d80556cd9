// The process-wide table behind every handle number: which object a number stands for and the calls on it.
#pragma once

#include "ODBC/Driver/HandleGenerator.h"
#include "Support/CancelWitness.h"
#include "Support/Mutex.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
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
    // lock such a call holds on a handle the teardown does not mark): a teardown that meets one answers
    // HY010 at once.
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

// One number's slot, on a cache line of its own. The word holds, in one atomic value, the counts of
// the calls holding the object that a thread's hold record did not take (HoldRecord), the kind of
// handle, whether the number is mapped (LIVE), whether a teardown is under way (CLOSING), and the
// mapping's generation, which tells a teardown's marks apart from those of an object mapped under the
// same number later. A call on a live handle that no teardown marks only reads it. m_cancels counts the
// cancels ever made on the number (SQLCancel, SQLCancelHandle), for the calls' entries (CallCancels).
struct alignas(64) HandleSlot
{
    std::atomic<std::uint64_t> m_word{0};
    std::atomic<void*> m_object{nullptr};
    std::atomic<std::uint32_t> m_cancels{0};
};

// The holds one thread takes, on cache lines that only this thread writes: a call on a handle writes
// nothing that calls on other handles, or on the same handle from other threads, write. An entry is
// the slot's address with what the hold is (PENDING while the lookup has not yet seen the slot's
// word); 0 when free. A teardown reads every record, after a barrier that every running thread of the
// process passes, to find the calls on its handle. Records are never freed: a thread that ends gives
// its record to the next one.
struct alignas(64) HoldRecord
{
    static constexpr int ENTRIES = 8;
    static constexpr std::uintptr_t PENDING = 1;
    static constexpr std::uintptr_t LONG_ENTRY = 2;
    static constexpr std::uintptr_t SHORT_ENTRY = 3;
    static constexpr std::uintptr_t CODE_MASK = 63;

    std::atomic<std::uintptr_t> m_entries[ENTRIES] = {};
    std::atomic<bool> m_isOwned{false};
    // The exits its thread's calls told (CallExit), counted by the owning thread: a diagnostic record
    // posted under one count is of a call that ended once the count moved (a later call of the thread,
    // or of the next thread that took the record).
    std::atomic<std::uint64_t> m_exits{0};
    // The slots its thread holds by a count in the slot's word (HandleSlots::HoldCounted), for the
    // clears that leave a call's records while it is in the driver; no teardown reads them.
    std::atomic<std::uintptr_t> m_countedSlots[ENTRIES] = {};
    // The handle of its thread's exported call, once that call posted a record, until it tells its
    // exit: the call is in the driver, though it may hold the handle no more (a frame drops its holds
    // before it tells its exit; a release lets go of its own for the teardown it waits for).
    std::atomic<const void*> m_callHandle{nullptr};
    // The list of all records, written once before the record is published.
    HoldRecord* m_next = nullptr;
};

// What a hold took, for its drop: an entry of a thread's record, or a count in the slot's word.
struct HoldTicket
{
    HandleSlot* m_slot = nullptr;
    std::atomic<std::uintptr_t>* m_entry = nullptr;
    std::uint64_t m_unit = 0;
    // Where a counted hold named its slot in the thread's record; null when it could not.
    std::atomic<std::uintptr_t>* m_countedSlot = nullptr;
};

class CallCancels;

// The calling thread's state of the library's calls, in one thread-local: each look-up of a loaded
// library's thread-local is a call into the loader, so a call's frame looks it up once, after it read
// its count of cancels (CallCancels), and hands it to its exit and its hold.
struct ThreadCalls
{
    // The thread's record of holds (HandleSlots::Hold); null before its first hold.
    HoldRecord* m_record = nullptr;
    // The innermost exported call that may be cancelled (CallCancels); null outside one.
    const CallCancels* m_entered = nullptr;
    // How deep the thread's exported calls go (CallExit), and the outermost one's handle.
    int m_depth = 0;
    const void* m_handle = nullptr;
};

class HandleSlots
{
public:
    // The counts of the word: calls that began before a teardown's mark without an entry of their
    // thread's record, by kind, and (AFTER) the admitted or refused calls that began while it stood:
    // the teardown waits for the first and for the entries only, so that a stream of cancels or
    // diagnostics cannot hold it up; once the object is withdrawn no call comes any more and the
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
    // The mark's barrier has passed: every lookup since sees CLOSING, and the entries of those before
    // are visible.
    static constexpr std::uint64_t SETTLED = std::uint64_t(1) << 42;
    // The teardown is about to delete the object: no call, not even an admitted one, finds it any
    // more, so that the wait for the holds left ends, and nothing holds the object once it is deleted.
    static constexpr std::uint64_t SEALED = std::uint64_t(1) << 43;
    static constexpr unsigned GENERATION_SHIFT = 44;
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

    // A number of the generator (HandleGenerator) with its slot; null when every number is live.
    void* GenerateHandle();
    // Maps an issued number to in_object; false when the number is mapped already.
    bool Map(void* in_handle, HandleType in_type, void* in_object);
    // Gives the number back, mapped or not: once the object was withdrawn (Withdraw), or for an object
    // no call could have found yet.
    void RemoveHandle(void* in_handle);
    // A new driver numbers its handles from 1 again: once every number issued has been given back,
    // the sequence starts over (the slots keep their generations, so a stale number of the last
    // driver's objects is told apart from the new object it names as any number given back is).
    // Numbers still live (a handle the last driver could not destroy) keep the sequence going.
    void StartAgain();

    // The slot of an issued number; null for a number never issued.
    static HandleSlot* Find(void* in_handle)
    {
        const std::uint64_t number = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_handle));
        if (number >= CAPACITY)
        {
            return nullptr;
        }
        HandleSlot* chunk = s_chunks[number / SLOTS_PER_CHUNK].load(std::memory_order_acquire);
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

    // The calling thread's calls (the one look-up of the thread-local that a frame makes). The address
    // stays the same for the thread's life, but is passed through an empty asm statement that hides where
    // it comes from: the compiler would otherwise compute it again (a call into the loader) at each use
    // of the reference a frame keeps, instead of keeping it.
    static ThreadCalls& ThisThread()
    {
        ThreadCalls* calls = &t_calls;
        asm("" : "+r"(calls));
        return *calls;
    }

    // The lookup of every call. Writes nothing shared when the number is live and no teardown marks
    // it: an entry of the calling thread's record, published before the slot's word is read (the
    // barrier a teardown sends to all threads stands for the store-load fence here). Otherwise, or
    // when the thread has no free entry, one atomic add on the slot's word, undone when a teardown or
    // a release came in between. Inline: every exported call makes one.
    static HoldOutcome Hold(HandleSlot* in_slot, HandleType in_type, HoldKind in_kind, void*& out_object,
                            HoldTicket& out_ticket)
    {
        return Hold(in_slot, in_type, in_kind, out_object, out_ticket, ThisThread());
    }
    // The same, for a frame that looked its thread up already.
    [[gnu::always_inline]] static HoldOutcome Hold(HandleSlot* in_slot, HandleType in_type, HoldKind in_kind,
                                                   void*& out_object, HoldTicket& out_ticket, ThreadCalls& io_thread)
    {
        HoldRecord* record = io_thread.m_record;
        if ((nullptr != in_slot) && (nullptr != record))
        {
            for (std::atomic<std::uintptr_t>& entry : record->m_entries)
            {
                if (0 != entry.load(std::memory_order_relaxed))
                {
                    continue;
                }
                const std::uintptr_t slot = reinterpret_cast<std::uintptr_t>(in_slot);
                entry.store(slot | HoldRecord::PENDING, std::memory_order_relaxed);
                PassReaderBarrier();
                const std::uint64_t live = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
                if ((in_slot->m_word.load(std::memory_order_acquire) & (LIVE | TYPE_MASK | CLOSING)) == live)
                {
                    entry.store(slot | ((HoldKind::LONG_CALL == in_kind) ? HoldRecord::LONG_ENTRY
                                                                         : HoldRecord::SHORT_ENTRY),
                                std::memory_order_relaxed);
                    out_object = in_slot->m_object.load(std::memory_order_relaxed);
                    out_ticket.m_slot = in_slot;
                    out_ticket.m_entry = &entry;
                    return HoldOutcome::HELD;
                }
                entry.store(0, std::memory_order_release);
                break;
            }
        }
        return HoldCounted(in_slot, in_type, in_kind, out_object, out_ticket);
    }

    // Ends a hold; the object may go as soon as this returns.
    static void Drop(const HoldTicket& in_ticket)
    {
        if (nullptr != in_ticket.m_entry)
        {
            in_ticket.m_entry->store(0, std::memory_order_release);
        }
        else
        {
            if (nullptr != in_ticket.m_countedSlot)
            {
                in_ticket.m_countedSlot->store(0, std::memory_order_relaxed);
            }
            in_ticket.m_slot->m_word.fetch_sub(in_ticket.m_unit, std::memory_order_release);
        }
    }

    // A teardown's mark on one handle: set when no long call holds the object and no other teardown
    // runs. Calls but the admitted ones are refused (HY010) while it stands. False, with nothing
    // changed, otherwise.
    struct Mark
    {
        HandleSlot* m_slot = nullptr;
        std::uint64_t m_generation = 0;
    };
    // Placed in two steps, for several handles with one barrier: PlaceMark sets CLOSING unless
    // another teardown or a counted long call holds the handle; SettleMarks then sends the barrier
    // and answers false when a long call holds one of them (the caller lifts the marks).
    static bool PlaceMark(HandleSlot* in_slot, HandleType in_type, Mark& out_mark);
    static bool SettleMarks(const Mark* in_marks, std::size_t in_count);
    // Waits until no call but the caller's own in_ownShortHolds holds the object, at most until
    // in_deadline; false when calls still hold it then.
    static bool AwaitOthers(const Mark& in_mark, std::uint32_t in_ownShortHolds,
                            std::chrono::steady_clock::time_point in_deadline);
    // Lifts a mark whose teardown did not happen; a mark of an earlier mapping of the number is left alone.
    static void CancelClose(const Mark& in_mark);
    // A teardown's last step before it deletes: from Seal on no lookup finds the object; AwaitNoHolds
    // waits until no call holds it at all (the caller's own hold dropped first), at most until
    // in_deadline. Unseal makes the object found again when the wait failed and nothing is deleted.
    static void Seal(const Mark& in_mark);
    static void Unseal(const Mark& in_mark);
    static bool AwaitNoHolds(const Mark& in_mark, std::chrono::steady_clock::time_point in_deadline);

    // A cancel's first step, before it looks at where the calls on the handle stand: a call that entered
    // before it finds it at its next cancel point (CallCancels::IsCancelledSinceEntry).
    static void CountCancel(HandleSlot* in_slot)
    {
        if (nullptr != in_slot)
        {
            Support::CancelWitness::Count(in_slot->m_cancels);
        }
    }

    // The owner's last step before it destroys the object: takes the handle out of the lookups, then
    // waits until no call holds the object (the caller holds none), at most WITHDRAW_LIMIT. Whether the
    // object may go: false only when a call still holds it then, and the owner leaves it undestroyed.
    // A number not mapped as in_type changes nothing (true).
    static const std::chrono::seconds WITHDRAW_LIMIT;
    static bool Withdraw(HandleSlot* in_slot, HandleType in_type);

    // Whether a long call holds the object now, by an entry of a thread's record or by a count in the
    // slot's word. Reads every record: for a refused call, never on the way of a held one.
    static bool IsHeldByLongCall(const HandleSlot* in_slot);

    // The calling thread's record of holds; null before its first hold.
    static const HoldRecord* OwnRecord() { return ThisThread().m_record; }
    // Whether the calling thread holds in_slot now (a thread's first hold takes an entry of its record too).
    static bool IsHeldByOwnThread(const HandleSlot* in_slot)
    {
        const HoldRecord* record = ThisThread().m_record;
        return (nullptr != record) &&
               IsHeldBy(record, record->m_exits.load(std::memory_order_relaxed), in_slot, nullptr);
    }
    // The outermost call of in_record's thread has told its exit: the records it posted stay for it no
    // longer, though it may still hold the handle (a dispatched call ends its run before it drops its
    // hold), and the next run's clear takes them. Only a thread that posted since its last exit has
    // records marked with its present count (each post names the call, NameOwnCall): a call that posted
    // none, the common case, moves nothing, and writes nothing.
    [[gnu::always_inline]] static void EndOwnRecords(HoldRecord* io_record)
    {
        // Written only when named: the line it shares with the list's links is read by every teardown.
        if ((nullptr != io_record) && (nullptr != io_record->m_callHandle.load(std::memory_order_relaxed)))
        {
            io_record->m_exits.store(io_record->m_exits.load(std::memory_order_relaxed) + 1,
                                     std::memory_order_relaxed);
            io_record->m_callHandle.store(nullptr, std::memory_order_relaxed);
        }
    }
    // The calling thread posts a record, under its present count of exits, in its exported call on
    // in_handle. Outside an exported call (a pool thread's task), or in one with a null handle, the call
    // is named as none: no handle is that, and the thread's next outermost exit still ends the record's
    // stay.
    static void NameOwnCall(const void* in_handle)
    {
        if (HoldRecord* record = ThisThread().m_record)
        {
            // CAPACITY: beyond every number the table issues.
            record->m_callHandle.store((nullptr == in_handle) ? reinterpret_cast<const void*>(CAPACITY) : in_handle,
                                       std::memory_order_relaxed);
        }
    }
    // Whether an entry of in_record holds in_slot now (a lookup under way included), or a count that
    // its thread took (a call refused under a teardown's mark, say), or its thread's exported call is
    // on in_handle, with its count of exits still in_exits: the same call of the same thread. The
    // caller reads it after something the holder did while it held the slot (a record posted under a
    // lock the caller took since), so an entry still standing means that call is still in the driver.
    static bool IsHeldBy(const HoldRecord* in_record, std::uint64_t in_exits, const HandleSlot* in_slot,
                         const void* in_handle)
    {
        if (in_record->m_exits.load(std::memory_order_relaxed) != in_exits)
        {
            return false;
        }
        if ((nullptr != in_handle) && (in_record->m_callHandle.load(std::memory_order_relaxed) == in_handle))
        {
            return true;
        }
        const std::uintptr_t slot = reinterpret_cast<std::uintptr_t>(in_slot);
        for (const std::atomic<std::uintptr_t>& entry : in_record->m_entries)
        {
            const std::uintptr_t value = entry.load(std::memory_order_acquire);
            if ((0 != value) && ((value & ~HoldRecord::CODE_MASK) == slot))
            {
                return true;
            }
        }
        for (const std::atomic<std::uintptr_t>& counted : in_record->m_countedSlots)
        {
            if (counted.load(std::memory_order_relaxed) == slot)
            {
                return true;
            }
        }
        return false;
    }

    // Gives a thread's record back when the thread ends.
    struct RecordReturn;

private:
    HandleSlots() : m_generator(CAPACITY - 1) {}

    static HoldOutcome Judge(std::uint64_t in_word, HandleType in_type, HoldKind in_kind)
    {
        const std::uint64_t expected = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
        if (((in_word & (LIVE | TYPE_MASK)) != expected) || (0 != (in_word & SEALED)))
        {
            return HoldOutcome::UNKNOWN;
        }
        if ((0 != (in_word & CLOSING)) && (HoldKind::ADMITTED_CALL != in_kind))
        {
            return HoldOutcome::REFUSED;
        }
        return HoldOutcome::HELD;
    }

    // Hold counted in the slot's word: for a number that is unknown, or marked by a teardown, or
    // changed under the lookup, or a thread without a free entry. Gives the thread its record for its
    // next holds.
    static HoldOutcome HoldCounted(HandleSlot* in_slot, HandleType in_type, HoldKind in_kind,
                                   void*& out_object, HoldTicket& out_ticket);
    // Names a counted hold's slot in the calling thread's record, for IsHeldBy; null when the thread
    // has no record or every place is taken.
    static std::atomic<std::uintptr_t>* NameCountedSlot(HandleSlot* in_slot);

    // The reader's half of the barrier: nothing but a compiler barrier where a teardown makes every
    // running thread pass a full fence (Support::SendProcessBarrier, between its change of a slot's
    // word and its reading of the records), a full fence otherwise. Without either, two CPUs that
    // each store and then load, a lookup publishing its entry and reading the slot's word, a teardown
    // marking the word and reading the entries, now and then both read the other's old value (the
    // lookup's store still waits in its CPU's store buffer): the lookup holds the object under a
    // mark the teardown settles, having seen no hold.
    static void PassReaderBarrier()
    {
        if (s_isBarrierSent.load(std::memory_order_relaxed))
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
        }
    }

    // What the records hold on a slot: entries still pending, long ones, short ones.
    struct RecordCounts
    {
        std::uint32_t m_pending = 0;
        std::uint32_t m_long = 0;
        std::uint32_t m_short = 0;
    };
    static RecordCounts CountRecords(const HandleSlot* in_slot);

    HandleSlot* Reserve(std::uint64_t in_number);

    // Constant-initialised, so that a lookup reads them without a guard of their own.
    static std::atomic<HandleSlot*> s_chunks[CHUNKS];
    static inline std::atomic<bool> s_isBarrierSent{false};
    static inline thread_local ThreadCalls t_calls;
    // Guards the generator and the making of chunks.
    Support::Mutex m_lock{Support::LockRank::HANDLE_SLOTS};
    HandleGenerator m_generator;
    bool m_isBarrierRegistered = false;
};

// A cancel belongs to the call from its entry into the export: the frame of every exported call reads the
// handle's count of cancels first thing, before the lookup and before any thread-local of the library is
// touched (a thread's first touch of a dlopen'ed library's thread-locals sets them up and allocates, which
// takes long enough for a cancel to come in and be counted in what the call then reads), and a call that
// may be cancelled keeps the count on its thread until it returns. At each cancel point (its cancelable
// section, its wait for the connection, the post of its task, the connection's cancelable function) the
// call, having raised the mark that a cancel looks at, compares: a cancel counted since ends it (HY008),
// one counted before it entered does not, and a cancel that returned before the call entered is in its
// count. An export that the driver's own export calls on the same handle (the dispatched frame inside
// SQLEndTran's) keeps the count its caller read at its entry. A thread outside an exported call (a pool
// thread running a task) has no count: a task meets its cancel by its start (Statement's TASK_WAITING).
// A call that no cancel reaches declares its entry all the same, reading nothing, wherever it tells an
// exit: Debug builds check that every exit (CallExit) claims an entry read before it, and that a
// cancelable entry comes before its own thread's hold of the handle. (The diagnostics, which no cancel
// ends, tell no exit and declare no entry.)
class CallCancels
{
public:
    [[gnu::always_inline]] CallCancels(void* in_handle, bool in_isCancelable)
        : m_slot(in_isCancelable ? HandleSlots::Find(in_handle) : nullptr),
          m_cancels((nullptr != m_slot) ? Support::CancelWitness::ReadAtEntry(m_slot->m_cancels) : 0),
          // Only now may the call touch its thread's state.
          m_thread(HandleSlots::ThisThread())
    {
        CheckEntered();
        if (nullptr != m_slot)
        {
            m_outer = m_thread.m_entered;
            if ((nullptr != m_outer) && (m_outer->m_slot == m_slot))
            {
                m_cancels = m_outer->m_cancels;
            }
            m_thread.m_entered = this;
        }
    }
    [[gnu::always_inline]] ~CallCancels()
    {
        if (nullptr != m_slot)
        {
            m_thread.m_entered = m_outer;
        }
        CheckLeft();
    }

    CallCancels(const CallCancels&) = delete;
    CallCancels& operator=(const CallCancels&) = delete;

    // The calling thread's calls, looked up once the count was read: for the call's exit and its hold.
    ThreadCalls& GetThread() const { return m_thread; }

    // Whether a cancel of in_slot came after the calling thread's exported call entered on it. The caller
    // has raised its cancel point's mark before (sequentially consistent, as the cancel's count is).
    // A number that no cancel ever reached answers before the thread-local, a call into the loader that
    // every cancelable call would otherwise make a second time: the count only grows, so a count of 0
    // now was 0 at the entry too (barring 2^32 cancels on one number, as an unchanged count does).
    static bool IsCancelledSinceEntry(const HandleSlot* in_slot)
    {
        if (nullptr == in_slot)
        {
            return false;
        }
        const std::uint32_t cancels = in_slot->m_cancels.load(std::memory_order_seq_cst);
        if (0 == cancels)
        {
            return false;
        }
        const CallCancels* entered = HandleSlots::ThisThread().m_entered;
        return (nullptr != entered) && (entered->m_slot == in_slot) && (cancels != entered->m_cancels);
    }

    // Debug builds: the calling thread's innermost entry has been read and no exit claimed it yet; the
    // exit of the same call claims it (CallExit). Stops the run otherwise: the exit's thread-locals would
    // come before the count's read.
    static void ClaimForExit(const void* in_handle);

private:
    HandleSlot* const m_slot;
    std::uint32_t m_cancels;
    ThreadCalls& m_thread;
    const CallCancels* m_outer = nullptr;

#ifndef NDEBUG
    void CheckEntered();
    void CheckLeft();
    // The thread's entries, innermost first, and whether an exit claimed each.
    CallCancels* m_outerEntry = nullptr;
    bool m_isClaimed = false;
    static inline thread_local CallCancels* t_innermostEntry = nullptr;
#else
    void CheckEntered() {}
    void CheckLeft() {}
#endif
};

#ifdef NDEBUG
inline void CallCancels::ClaimForExit(const void*) {}
#endif

// The exit of an exported call from the driver, on the handle the application named, for a test host's
// witness (Support::CancelWitness): declared right after the call's entry (CallCancels) and before its
// hold, it is numbered last, after the hold's drop, the exit line and the events, once nothing of the call
// can post or clear records any more, or earlier where the call tells it (a dispatched call's run ends
// last, once it told its exit). A host orders by it the call's return against another call's clear of the
// same records. The outermost exit ends the stay of the records the thread's call posted
// (HandleSlots::EndOwnRecords). Given its entry, the exit takes the thread the entry looked up.
class CallExit
{
public:
    explicit CallExit(const void* in_handle) : CallExit(in_handle, HandleSlots::ThisThread()) {}
    CallExit(const void* in_handle, const CallCancels& in_entry) : CallExit(in_handle, in_entry.GetThread()) {}
    ~CallExit() { Tell(); }

    // Numbers the exit, once; the outermost call's ends its records' stay (an export the driver calls
    // from another, an ANSI one's wide form say, leaves them to the caller's exit).
    [[gnu::always_inline]] void Tell()
    {
        if (!m_isTold)
        {
            m_isTold = true;
            // Numbered while the call's records still stay for it: a clear the witness numbers before
            // this exit must find them kept.
            Support::CancelWitness::Exited(m_handle);
            if (0 == --m_thread.m_depth)
            {
                m_thread.m_handle = nullptr;
                HandleSlots::EndOwnRecords(m_thread.m_record);
            }
        }
    }

    // The handle the calling thread's outermost exported call names; null outside one (a pool thread).
    static const void* OutermostHandle() { return HandleSlots::ThisThread().m_handle; }

    CallExit(const CallExit&) = delete;
    CallExit& operator=(const CallExit&) = delete;

private:
    CallExit(const void* in_handle, ThreadCalls& io_thread) : m_handle(in_handle), m_thread(io_thread)
    {
        CallCancels::ClaimForExit(in_handle);
        if (0 == m_thread.m_depth++)
        {
            m_thread.m_handle = in_handle;
        }
    }

    const void* const m_handle;
    ThreadCalls& m_thread;
    bool m_isTold = false;
};

}  // namespace ODBC
}  // namespace Orlek
