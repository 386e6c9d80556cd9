// The process-wide table of handle numbers: issuing, mapping, and the teardown's marks and waits.
#include "ODBC/Driver/HandleSlots.h"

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

std::uint32_t ShortCount(std::uint64_t in_word)
{
    return static_cast<std::uint32_t>((in_word & HandleSlots::SHORT_MASK) / HandleSlots::SHORT_UNIT);
}

bool IsMarkOf(std::uint64_t in_word, const HandleSlots::Mark& in_mark)
{
    return (0 != (in_word & HandleSlots::CLOSING)) && (0 != (in_word & HandleSlots::LIVE)) &&
           ((in_word >> HandleSlots::GENERATION_SHIFT) == in_mark.m_generation);
}

// Looks at the slot until in_isDone answers true for its word or the deadline passes.
template <typename IsDone>
bool Await(HandleSlot* in_slot, std::chrono::steady_clock::time_point in_deadline, IsDone in_isDone)
{
    for (int looks = 0;; ++looks)
    {
        if (in_isDone(in_slot->m_word.load(std::memory_order_acquire)))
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

}  // namespace

HandleSlots& HandleSlots::Get()
{
    // Leaked on purpose: see the declaration.
    static HandleSlots* const s_slots = new HandleSlots();
    return *s_slots;
}

void* HandleSlots::Issue()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::uint64_t number = 0;
    if (!m_freeNumbers.empty())
    {
        number = m_freeNumbers.front();
        m_freeNumbers.pop_front();
    }
    else if (m_nextNumber < CAPACITY)
    {
        number = m_nextNumber++;
    }
    else
    {
        return nullptr;
    }
    if (nullptr == Reserve(number))
    {
        m_freeNumbers.push_front(number);
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
}

// Under m_lock. Chunks stay until the process ends: a lookup may read a slot at any time.
HandleSlot* HandleSlots::Reserve(std::uint64_t in_number)
{
    std::atomic<HandleSlot*>& chunk = m_chunks[in_number / SLOTS_PER_CHUNK];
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

void HandleSlots::Release(void* in_handle)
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
    std::lock_guard<std::mutex> lock(m_lock);
    m_freeNumbers.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(in_handle)));
}

bool HandleSlots::BeginClose(HandleSlot* in_slot, HandleType in_type, Mark& out_mark)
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

bool HandleSlots::AwaitOthers(const Mark& in_mark, std::uint32_t in_ownShortHolds,
                              std::chrono::steady_clock::time_point in_deadline)
{
    return Await(in_mark.m_slot, in_deadline,
                 [in_ownShortHolds](std::uint64_t in_word)
                 { return (0 == (in_word & LONG_MASK)) && (in_ownShortHolds == ShortCount(in_word)); });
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
        if (in_mark.m_slot->m_word.compare_exchange_weak(word, word & ~CLOSING, std::memory_order_acq_rel,
                                                         std::memory_order_relaxed))
        {
            return;
        }
    }
}

bool HandleSlots::Withdraw(HandleSlot* in_slot, HandleType in_type)
{
    if (nullptr == in_slot)
    {
        return false;
    }
    const std::uint64_t expected = LIVE | (static_cast<std::uint64_t>(in_type) << TYPE_SHIFT);
    std::uint64_t word = in_slot->m_word.load(std::memory_order_relaxed);
    do
    {
        if ((word & (LIVE | TYPE_MASK)) != expected)
        {
            return false;
        }
    } while (!in_slot->m_word.compare_exchange_weak(word, word & ~(LIVE | CLOSING), std::memory_order_acq_rel,
                                                    std::memory_order_relaxed));
    // No deadline of its own: the owner withdraws an object only under a teardown's mark whose wait
    // for the calls under way succeeded, so what is left are admitted calls (a cancel: at most twice
    // the request timeout and a second; the diagnostics; a refusal being posted), and no new one can
    // come now.
    Await(in_slot, std::chrono::steady_clock::time_point::max(),
          [](std::uint64_t in_word) { return 0 == (in_word & COUNT_MASK); });
    return true;
}

}  // namespace ODBC
}  // namespace Orlek
