// A plain (not recursive) mutex with a place in the driver's lock order, for code written against the
// standard library's locks: Release builds get std::mutex itself, Debug builds a mutex whose every
// wait is checked against the order as CriticalSection's is.
#pragma once

#include "Support/LockRank.h"

#include <condition_variable>
#include <mutex>

namespace Orlek
{
namespace Support
{
#ifdef ORLEK_LOCK_ORDER_CHECKED
// A standard library mutex whose waits are checked against the order.
template <typename StdMutex>
class CheckedMutex
{
public:
    explicit CheckedMutex(LockRank in_rank) : m_rank(in_rank) {}

    CheckedMutex(const CheckedMutex&) = delete;
    CheckedMutex& operator=(const CheckedMutex&) = delete;

    void lock(const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE());
    bool try_lock(const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE());
    void unlock();

private:
    StdMutex m_mutex;
    LockRank m_rank;
};

extern template class CheckedMutex<std::mutex>;
extern template class CheckedMutex<std::recursive_mutex>;

typedef CheckedMutex<std::mutex> Mutex;
// The same for code that enters its lock again while it holds it.
typedef CheckedMutex<std::recursive_mutex> RecursiveMutex;

// Holds a mutex for a scope, and names the scope's line as where it was taken.
template <typename Lockable>
class CheckedGuard
{
public:
    explicit CheckedGuard(Lockable& io_mutex, const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE())
        : m_mutex(io_mutex)
    {
        m_mutex.lock(in_file, in_line);
    }
    ~CheckedGuard() { m_mutex.unlock(); }

    CheckedGuard(const CheckedGuard&) = delete;
    CheckedGuard& operator=(const CheckedGuard&) = delete;

private:
    Lockable& m_mutex;
};

// Holds a Mutex for a scope and lets a condition wait on it.
class CheckedUniqueLock
{
public:
    explicit CheckedUniqueLock(Mutex& io_mutex, const char* in_file = __builtin_FILE(), int in_line = __builtin_LINE())
        : m_mutex(io_mutex), m_file(in_file), m_line(in_line)
    {
        lock();
    }
    ~CheckedUniqueLock()
    {
        if (m_isOwned)
        {
            m_mutex.unlock();
        }
    }

    CheckedUniqueLock(const CheckedUniqueLock&) = delete;
    CheckedUniqueLock& operator=(const CheckedUniqueLock&) = delete;

    void lock()
    {
        m_mutex.lock(m_file, m_line);
        m_isOwned = true;
    }
    void unlock()
    {
        m_isOwned = false;
        m_mutex.unlock();
    }

private:
    Mutex& m_mutex;
    const char* m_file;
    int m_line;
    bool m_isOwned = false;
};

// What a Mutex is held by, and what waits on it.
typedef CheckedUniqueLock MutexLock;
typedef CheckedGuard<Mutex> MutexGuard;
typedef std::condition_variable_any MutexCondition;
typedef CheckedGuard<RecursiveMutex> RecursiveMutexGuard;
#else
class Mutex : public std::mutex
{
public:
    explicit Mutex(LockRank) {}
};

class RecursiveMutex : public std::recursive_mutex
{
public:
    explicit RecursiveMutex(LockRank) {}
};

typedef std::unique_lock<std::mutex> MutexLock;
typedef std::lock_guard<std::mutex> MutexGuard;
typedef std::condition_variable MutexCondition;
typedef std::lock_guard<std::recursive_mutex> RecursiveMutexGuard;
#endif
}  // namespace Support
}  // namespace Orlek
