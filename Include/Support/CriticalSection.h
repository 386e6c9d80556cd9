#pragma once

#include <pthread.h>

namespace Orlek
{
namespace Support
{
// A recursive mutex: the thread that holds it may enter again, and must leave
// as often as it entered.
class CriticalSection
{
public:
    CriticalSection();

    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    inline void Enter() { pthread_mutex_lock(&m_mutex); }

    // Enters only if no other thread holds the section, without waiting.
    inline bool TryEnter() { return 0 == pthread_mutex_trylock(&m_mutex); }

    inline void Leave() { pthread_mutex_unlock(&m_mutex); }

protected:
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
    explicit CriticalSectionLock(CriticalSection& io_section) : m_section(io_section) { m_section.Enter(); }
    CriticalSectionLock(CriticalSection& io_section, AlreadyEntered) : m_section(io_section) {}

    ~CriticalSectionLock() { m_section.Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_section;
};
}  // namespace Support
}  // namespace Orlek
