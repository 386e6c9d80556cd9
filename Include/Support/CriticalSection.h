#pragma once

#include "Support/LockRank.h"

#include <pthread.h>

namespace Orlek
{
namespace Support
{
// A recursive mutex: the thread that holds it may enter again, and must leave
// as often as it entered. Its rank places it in the driver's one lock order;
// Debug builds stop a thread that takes it out of that order.
class CriticalSection
{
public:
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

    LockRank GetRank() const { return m_rank; }
#else
    inline void Enter() { pthread_mutex_lock(&m_mutex); }

    inline bool TryEnter() { return 0 == pthread_mutex_trylock(&m_mutex); }

    inline void Leave() { pthread_mutex_unlock(&m_mutex); }
#endif

protected:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    // Records the section as held once the caller owns it (after a timed wait, say).
    void NoteEntered(const char* in_file, int in_line);
    // Stops the process when the calling thread holds a lock that the order puts at or after this one.
    void CheckOrder(const char* in_file, int in_line) const;

    LockRank m_rank;
#endif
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
