// The process-wide table of handle numbers: issuing, mapping, and the teardown's marks and waits.
#include "ODBC/Driver/HandleSlots.h"
#include "Support/Mutex.h"

#include "Support/ProcessBarrier.h"

#include <new>
#include <thread>

namespace Orlek
{
namespace ODBC
{

namespace
{

// The calls a teardown waits for end within a few yields, or (a cancel sending its stop) within seconds.
const int YIELDS_BEFORE_SLEEPING = 64;
const std::chrono::microseconds SLEEP_BETWEEN_LOOKS(200);
// A lookup that published its entry decides within a few instructions whether it holds the object;
// only a thread that is not running takes longer. Past this, the teardown takes it for a long call.
const std::chrono::seconds PENDING_LIMIT(1);

std::uint32_t ShortCount(std::uint64_t in_word)
{
    return static_cast<std::uint32_t>((in_word & HandleSlots::SHORT_MASK) / HandleSlots::SHORT_UNIT);
}

bool IsMarkOf(std::uint64_t in_word, const HandleSlots::Mark& in_mark)
{
    return (0 != (in_word & HandleSlots::CLOSING)) && (0 != (in_word & HandleSlots::LIVE)) &&
           ((in_word >> HandleSlots::GENERATION_SHIFT) == in_mark.m_generation);
}

// Looks again until in_isDone answers true or the deadline passes.
template <typename IsDone>
bool Await(std::chrono::steady_clock::time_point in_deadline, IsDone in_isDone)
{
    for (int looks = 0;; ++looks)
    {
        if (in_isDone())
        {
            return true;
        }
        if (std::chrono::steady_clock::now() >= in_deadline)
        {
            return false;
        }
        if (looks < YIELDS_BEFORE_SLEEPING)
        {
            std::this_thread::yield();
        }
        else
        {
            std::this_thread::sleep_for(SLEEP_BETWEEN_LOOKS);
        }
    }
}

// Every thread's record, newest first; never shortened.
std::atomic<HoldRecord*> s_records{nullptr};

// A record no thread owns, or a new one; null when the heap has none left.
HoldRecord* TakeRecord()
{
    for (HoldRecord* record = s_records.load(std::memory_order_acquire); nullptr != record;
         record = record->m_next)
    {
        bool isOwned = false;
        if (!record->m_isOwned.load(std::memory_order_relaxed) &&
            record->m_isOwned.compare_exchange_strong(isOwned, true, std::memory_order_acquire))
        {
            return record;
        }
    }
    HoldRecord* record = new (std::nothrow) HoldRecord();
    if (nullptr == record)
    {
        return nullptr;
    }
    record->m_isOwned.store(true, std::memory_order_relaxed);
    record->m_next = s_records.load(std::memory_order_relaxed);
    while (!s_records.compare_exchange_weak(record->m_next, record, std::memory_order_release,
                                            std::memory_order_relaxed))
    {
    }
    return record;
}

}  // namespace

// Gives the thread's record back when the thread ends; holds the thread takes after that are counted
// in the slots' words. Entries still in the record (a hold the thread handed on) stay until their
// drop; the next owner uses the free ones.
struct HandleSlots::RecordReturn
{
    bool m_isEnded = false;

    ~RecordReturn()
    {
        m_isEnded = true;
        ThreadCalls& thread = ThisThread();
        if (nullptr != thread.m_record)
        {
            thread.m_record->m_isOwned.store(false, std::memory_order_release);
            thread.m_record = nullptr;
        }
    }
};

namespace
{

thread_local HandleSlots::RecordReturn t_recordReturn;

}  // namespace

std::atomic<HandleSlot*> HandleSlots::s_chunks[HandleSlots::CHUNKS] = {};

HandleSlots& HandleSlots::Get()
{
    // Leaked on purpose: see the declaration.
    static HandleSlots* const s_slots = new HandleSlots();
    return *s_slots;
}

HandleSlots::RecordCounts HandleSlots::CountRecords(const HandleSlot* in_slot)
{
    RecordCounts counts;
    const std::uintptr_t slot = reinterpret_cast<std::uintptr_t>(in_slot);
    for (HoldRecord* record = s_records.load(std::memory_order_acquire); nullptr != record;
         record = record->m_next)
    {
        for (const std::atomic<std::uintptr_t>& entry : record->m_entries)
        {
            const std::uintptr_t value = entry.load(std::memory_order_acquire);
            if ((value & ~HoldRecord::CODE_MASK) != slot)
            {
                continue;
            }
            switch (value & HoldRecord::CODE_MASK)
            {
                case HoldRecord::PENDING:
                    ++counts.m_pending;
                    break;
                case HoldRecord::LONG_ENTRY:
                    ++counts.m_long;
                    break;
                default:
                    ++counts.m_short;
                    break;
            }
        }
    }
    return counts;
}

void* HandleSlots::GenerateHandle()
{
    Support::MutexGuard lock(m_lock);
    if (!m_isBarrierRegistered)
    {
        // Before any number exists, so before any hold: every reader that sees the flag finds it in
        // the teardown that follows too.
        s_isBarrierSent.store(Support::RegisterProcessBarrier(), std::memory_order_relaxed);
        m_isBarrierRegistered = true;
    }
    const std::uint64_t number = m_generator.GenerateHandle();
    if (0 == number)
    {
        return nullptr;
    }
    if (nullptr == Reserve(number))
    {
        m_generator.TakeBack(number);
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
}

// Under m_lock. Chunks stay until the process ends: a lookup may read a slot at any time.
HandleSlot* HandleSlots::Reserve(std::uint64_t in_number)
{
    std::atomic<HandleSlot*>& chunk = s_chunks[in_number / SLOTS_PER_CHUNK];
    HandleSlot* slots = chunk.load(std::memory_order_relaxed);
    if (nullptr == slots)
    {
        slots = new (std::nothrow) HandleSlot[SLOTS_PER_CHUNK];
        if (nullptr == slots)
        {
            return nullptr;
        }
        chunk.store(slots, std::memory_order_release);
    }
    return &slots[in_number % SLOTS_PER_CHUNK];
}

std::atomic<std::uintptr_t>* HandleSlots::NameCountedSlot(HandleSlot* in_slot)
{
    HoldRecord* record = ThisThread().m_record;
    if (nullptr == record)
    {
        return nullptr;
    }
    for (std::atomic<std::uintptr_t>& counted : record->m_countedSlots)
    {
        if (0 == counted.load(std::memory_order_relaxed))
        {
            counted.store(reinterpret_cast<std::uintptr_t>(in_slot), std::memory_order_relaxed);
            return &counted;
        }
    }
    return nullptr;
}

HoldOutcome HandleSlots::HoldCounted(HandleSlot* in_slot, HandleType in_type, HoldKind in_kind,
                                     void*& out_object, HoldTicket& out_ticket)
{
    if (nullptr == in_slot)
    {
        return HoldOutcome::UNKNOWN;
    }
    ThreadCalls& thread = ThisThread();
    if ((nullptr == thread.m_record) && !t_recordReturn.m_isEnded)
    {
        thread.m_record = TakeRecord();
        if (nullptr != thread.m_record)
        {
            // A thread's first call takes an entry too: a cancel finds a long hold by its entry.
            return Hold(in_slot, in_type, in_kind, out_object, out_ticket, thread);
        }
    }
    for (;;)
    {
        std::uint64_t word = in_slot->m_word.load(std::memory_order_relaxed);
        const HoldOutcome outcome = Judge(word, in_type, in_kind);
        if (HoldOutcome::UNKNOWN == outcome)
        {
            return outcome;
        }
        const std::uint64_t unit = UnitFor(word, in_kind);
        word = in_slot->m_word.fetch_add(unit, std::memory_order_acq_rel);
        const HoldOutcome confirmed = Judge(word, in_type, in_kind);
        if ((confirmed == outcome) && (UnitFor(word, in_kind) == unit))
        {
            out_object = in_slot->m_object.load(std::memory_order_relaxed);
            out_ticket.m_slot = in_slot;
            out_ticket.m_entry = nullptr;
            out_ticket.m_unit = unit;
            out_ticket.m_countedSlot = NameCountedSlot(in_slot);
            return outcome;
        }
        in_slot->m_word.fetch_sub(unit, std::memory_order_release);
        if (HoldOutcome::UNKNOWN == confirmed)
        {
            return confirmed;
        }
    }
}

bool HandleSlots::Map(void* in_handle, HandleType in_type, void* in_object)
{
    HandleSlot* slot = Find(in_handle);
    if (nullptr == slot)
    {
        return false;
    }
    std::uint64_t word = slot->m_word.load(std::memory_order_relaxed);
    if (0 != (word & LIVE))
    {
        return false;
    }
    slot->m_object.store(in_object, std::memory_order_relaxed);
    // The object is published with the word: a lookup that sees LIVE reads it.
    const std::uint64_t generation = (word >> GENERATION_SHIFT) + 1;
    std::uint64_t mapped = 0;
    do
    {
        mapped = (word & COUNT_MASK) | LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT) |
                 (generation << GENERATION_SHIFT);
    } while (!slot->m_word.compare_exchange_weak(word, mapped, std::memory_order_release,
                                                 std::memory_order_relaxed));
    return true;
}

void HandleSlots::RemoveHandle(void* in_handle)
{
    HandleSlot* slot = Find(in_handle);
    if (nullptr == slot)
    {
        return;
    }
    // Counts left by lookups that are undoing themselves stay; the rest of the word goes.
    std::uint64_t word = slot->m_word.load(std::memory_order_relaxed);
    while (!slot->m_word.compare_exchange_weak(word, word & (COUNT_MASK | ~(GENERATION_UNIT - 1)),
                                               std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
    slot->m_object.store(nullptr, std::memory_order_relaxed);
    Support::MutexGuard lock(m_lock);
    m_generator.RemoveHandle(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_handle)));
}

void HandleSlots::StartAgain()
{
    Support::MutexGuard lock(m_lock);
    m_generator.StartAgain();
}

bool HandleSlots::PlaceMark(HandleSlot* in_slot, HandleType in_type, Mark& out_mark)
{
    if (nullptr == in_slot)
    {
        return false;
    }
    const std::uint64_t expected = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
    std::uint64_t word = in_slot->m_word.load(std::memory_order_relaxed);
    do
    {
        if (((word & (LIVE | TYPE_MASK)) != expected) || (0 != (word & (CLOSING | LONG_MASK))))
        {
            return false;
        }
    } while (!in_slot->m_word.compare_exchange_weak(word, word | CLOSING, std::memory_order_acq_rel,
                                                    std::memory_order_relaxed));
    out_mark.m_slot = in_slot;
    out_mark.m_generation = word >> GENERATION_SHIFT;
    return true;
}

bool HandleSlots::SettleMarks(const Mark* in_marks, std::size_t in_count)
{
    // From here on a lookup either sees its mark or has its entry seen below.
    Support::SendProcessBarrier();
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + PENDING_LIMIT;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        RecordCounts records;
        const bool isSettled = Await(deadline,
                                     [&]()
                                     {
                                         records = CountRecords(in_marks[i].m_slot);
                                         return 0 == records.m_pending;
                                     });
        if (!isSettled || (0 != records.m_long))
        {
            return false;
        }
    }
    // Only the mark's owner lifts it, and it is here: the marks still stand.
    for (std::size_t i = 0; i < in_count; ++i)
    {
        in_marks[i].m_slot->m_word.fetch_or(SETTLED, std::memory_order_release);
    }
    return true;
}

bool HandleSlots::AwaitOthers(const Mark& in_mark, std::uint32_t in_ownShortHolds,
                              std::chrono::steady_clock::time_point in_deadline)
{
    return Await(in_deadline,
                 [&]()
                 {
                     const std::uint64_t word = in_mark.m_slot->m_word.load(std::memory_order_acquire);
                     const RecordCounts records = CountRecords(in_mark.m_slot);
                     return (0 == (word & LONG_MASK)) && (0 == records.m_long) && (0 == records.m_pending) &&
                            (in_ownShortHolds == ShortCount(word) + records.m_short);
                 });
}

void HandleSlots::CancelClose(const Mark& in_mark)
{
    if (nullptr == in_mark.m_slot)
    {
        return;
    }
    std::uint64_t word = in_mark.m_slot->m_word.load(std::memory_order_relaxed);
    while (IsMarkOf(word, in_mark))
    {
        if (in_mark.m_slot->m_word.compare_exchange_weak(word, word & ~(CLOSING | SETTLED | SEALED),
                                                         std::memory_order_acq_rel, std::memory_order_relaxed))
        {
            return;
        }
    }
}

void HandleSlots::Seal(const Mark& in_mark)
{
    std::uint64_t word = in_mark.m_slot->m_word.load(std::memory_order_relaxed);
    while (IsMarkOf(word, in_mark) &&
           !in_mark.m_slot->m_word.compare_exchange_weak(word, word | SEALED, std::memory_order_acq_rel,
                                                         std::memory_order_relaxed))
    {
    }
}

void HandleSlots::Unseal(const Mark& in_mark)
{
    std::uint64_t word = in_mark.m_slot->m_word.load(std::memory_order_relaxed);
    while (IsMarkOf(word, in_mark) &&
           !in_mark.m_slot->m_word.compare_exchange_weak(word, word & ~SEALED, std::memory_order_acq_rel,
                                                         std::memory_order_relaxed))
    {
    }
}

bool HandleSlots::AwaitNoHolds(const Mark& in_mark, std::chrono::steady_clock::time_point in_deadline)
{
    // A sealed slot gives no entry and keeps no count: what is left are the holds taken before the
    // seal, and lookups undoing their count.
    return Await(in_deadline,
                 [&]()
                 {
                     const RecordCounts records = CountRecords(in_mark.m_slot);
                     return (0 == (in_mark.m_slot->m_word.load(std::memory_order_acquire) & COUNT_MASK)) &&
                            (0 == records.m_pending + records.m_long + records.m_short);
                 });
}

const std::chrono::seconds HandleSlots::WITHDRAW_LIMIT(120);

bool HandleSlots::Withdraw(HandleSlot* in_slot, HandleType in_type)
{
    if (nullptr == in_slot)
    {
        return true;
    }
    const std::uint64_t expected = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
    std::uint64_t word = in_slot->m_word.load(std::memory_order_relaxed);
    do
    {
        if ((word & (LIVE | TYPE_MASK)) != expected)
        {
            return true;
        }
    } while (!in_slot->m_word.compare_exchange_weak(word, word & ~(LIVE | CLOSING | SETTLED | SEALED),
                                                    std::memory_order_acq_rel, std::memory_order_relaxed));
    if (0 == (word & SETTLED))
    {
        // Lookups that have not seen the change show their entries first; under a settled mark
        // every lookup since its barrier saw the mark and took no entry.
        Support::SendProcessBarrier();
    }
    // The owner withdraws an object only once its teardown sealed it and saw no call hold it
    // (TeardownMarks::SealDeleted): what may be left are lookups undoing their count, which never
    // touch the object. The limit guards against a fault in that order only: the object is then left
    // to the call, not destroyed.
    return Await(std::chrono::steady_clock::now() + WITHDRAW_LIMIT,
                 [in_slot]()
                 {
                     const RecordCounts records = CountRecords(in_slot);
                     return (0 == (in_slot->m_word.load(std::memory_order_acquire) & COUNT_MASK)) &&
                            (0 == records.m_pending + records.m_long + records.m_short);
                 });
}

bool HandleSlots::IsHeldByLongCall(const HandleSlot* in_slot)
{
    if (nullptr == in_slot)
    {
        return false;
    }
    return (0 != (in_slot->m_word.load(std::memory_order_acquire) & LONG_MASK)) ||
           (0 != CountRecords(in_slot).m_long);
}

}  // namespace ODBC
}  // namespace Orlek
