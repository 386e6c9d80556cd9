#pragma once

#include "Support/LockRank.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace Orlek
{
namespace Support
{
namespace SectionQueue
{
class Turn;
}

// A recursive mutex: the thread that holds it may enter again, and must leave
// as often as it entered. Its rank places it in the driver's one lock order;
// Debug builds stop a thread that takes it out of that order.
//
// A thread that has to wait for it waits its turn: once a waiter has queued, a thread that does not hold the
// section queues behind it instead of taking the section as it comes free, so the holder's next entry (its
// next call on the same handle, say) comes after the waiter's. A wait thus spans the calls of the threads
// that were queued before it and the one holding the section, never a run of one thread's calls. An entry
// that meets no waiter reads the queue's count (a load of the section's own line) and takes the mutex as
// before; only a thread that finds the section held writes the queue.
//
// A call that has to wait for something else before it enters (its handle's run, which another call holds
// that enters the section first) keeps its place from the start of that wait with a Reservation: threads
// that come later queue behind it, and only the thread it waits for enters ahead of it (and of them).
class CriticalSection
{
public:
    // A place in the section's queue, taken (Take) when the calling thread starts to wait for what comes
    // before its entry, and used by its next entry of the section on the same thread; given up unused with
    // the scope. in_isPassedBy(in_context), asked of a thread queued behind the place, says whether that
    // thread is the one the reserving thread waits for: it enters ahead of the place and of every turn
    // behind it, else they would wait for each other. It may only read atomics: it is asked under the
    // queue's own lock.
    class Reservation
    {
    public:
        Reservation(CriticalSection& io_section, bool (*in_isPassedBy)(const void*), const void* in_context)
            : m_section(io_section), m_isPassedBy(in_isPassedBy), m_context(in_context)
        {
        }
        ~Reservation();

        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        // Queues the calling thread now, once.
        void Take();

    private:
        friend class CriticalSection;
        CriticalSection& m_section;
        bool (*m_isPassedBy)(const void*);
        const void* m_context;
        SectionQueue::Turn* m_turn = nullptr;
        // The thread's reservation taken before this one, while this one is taken.
        Reservation* m_outer = nullptr;
        bool m_isTaken = false;
    };

    explicit CriticalSection(LockRank in_rank);

    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

#ifdef ORLEK_LOCK_ORDER_CHECKED
    void Enter(const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE());

    // Enters only if no other thread holds the section, without waiting. A try that gives up cannot wait
    // for another thread, so it is not held to the order.
    bool TryEnter(const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE());

    void Leave();
#else
    inline void Enter()
    {
        if (!TryEnterUnqueued())
        {
            EnterQueued(nullptr);
        }
    }

    // A try does not wait, so it does not queue either: it may take the section ahead of a waiter.
    inline bool TryEnter() { return 0 == pthread_mutex_trylock(&m_mutex); }

    inline void Leave() { pthread_mutex_unlock(&m_mutex); }
#endif

    LockRank GetRank() const { return m_rank; }

    // In the child of a fork, for a section the forking thread entered once just before the fork (the
    // pool's fork handlers): the C library's mutex names the parent's thread as owner and may count
    // waiters of the parent, none of which exist here. The section is made new and free; only the
    // forking thread runs in the child, so nothing else can be using it.
    void ResetInForkedChild();

protected:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    // Records the section as held once the caller owns it (after a timed wait, say).
    void NoteEntered(const char* in_file, int in_line);
    // Stops the process when the calling thread holds a lock that the order puts at or after this one.
    void CheckOrder(const char* in_file, int in_line) const;
#endif

    // Asked by a queued wait that may give up, at least every CANCEL_CHECK_INTERVAL: true ends the wait.
    struct GiveUpCheck
    {
        bool (*m_isGivenUp)(void* in_context);
        void* m_context;
    };

    // The entry of a thread that meets no waiter: the mutex when it is free.
    bool TryEnterUnqueued()
    {
        return (0 == m_queued.load(std::memory_order_relaxed)) && (0 == pthread_mutex_trylock(&m_mutex));
    }
    // The entry of a thread that found the section held or waiters queued: at once when the thread holds the
    // section already, else in its turn. Without a check it waits until it enters; with one, the check
    // ends the wait (false, nothing held).
    bool EnterQueued(const GiveUpCheck* in_check);
    // The calling thread's reservation of this section, made a plain turn and handed over; null for none.
    SectionQueue::Turn* TakeReservedTurn();

    LockRank m_rank;
    // The threads queued for the section (EnterQueued), from their queuing until they entered or gave up.
    std::atomic<std::uint32_t> m_queued{0};
    mutable pthread_mutex_t m_mutex;
};

// Holds a CriticalSection for the length of a scope, also when an exception passes.
// Tells CriticalSectionLock that the caller has entered the section already (after a wait it may give
// up, say): the scope only leaves it, whatever way it ends.
struct AlreadyEntered
{
};

class CriticalSectionLock
{
public:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    explicit CriticalSectionLock(CriticalSection& io_section, const char* in_file = __builtin_FILE(),
                                 int in_line = __builtin_LINE())
        : m_section(io_section)
    {
        m_section.Enter(in_file, in_line);
    }
#else
    explicit CriticalSectionLock(CriticalSection& io_section) : m_section(io_section) { m_section.Enter(); }
#endif
    CriticalSectionLock(CriticalSection& io_section, AlreadyEntered) : m_section(io_section) {}

    ~CriticalSectionLock() { m_section.Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_section;
};
}  // namespace Support
}  // namespace Orlek
