/*
 * Keeps a list of the locks the calling thread holds and stops the process when a blocking entry
 * would break the order given by GetLockOrderPlace. A caller runs CheckOrder before it waits,
 * NoteEntered once it has the lock and NoteLeft for each leave; a missed call leaves the list
 * wrong for later checks. The list is thread-local and needs no lock, while the optional log of
 * rank pairs is shared between threads.
 */
#include "LockOrderCheck.h"

#include "LockOrder.h"

#include "Support/OrlekAbort.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Orlek
{
namespace Support
{
#ifdef ORLEK_LOCK_ORDER_CHECKED
namespace
{

// Each kind in the list adds one: three kinds expand to 0 +1 +1 +1 = 3. Ranks index m_seen
// directly, so their values must stay below this.
constexpr std::size_t KIND_COUNT = 0
#define ORLEK_LOCK_KIND_COUNT(name) +1
    ORLEK_LOCK_KINDS(ORLEK_LOCK_KIND_COUNT)
#undef ORLEK_LOCK_KIND_COUNT
    ;

// More locks than a call ever holds at once; a thread that holds more is stopped as well.
constexpr std::size_t MAX_HELD = 32;

struct HeldLock
{
    const void* m_lock;
    LockRank m_rank;
    const char* m_file;
    int m_line;
    unsigned m_depth;
};

// Plain data, so that the library keeps no thread-exit work that could outlive its unloading.
struct HeldLocks
{
    HeldLock m_locks[MAX_HELD];
    std::size_t m_count;
};

thread_local HeldLocks t_held = {};

// The pairs of ranks seen held and taken together, written once each to the file that
// ORLEK_LOCK_PAIRS_FILE names: a run's coverage of the order.
class PairLog
{
public:
    static PairLog& Get()
    {
        // Never deleted, so threads that still take locks during process exit find it alive.
        static PairLog* s_log = new PairLog();
        return *s_log;
    }

    void Note(const HeldLock& in_held, LockRank in_rank, const char* in_file, int in_line)
    {
        if (nullptr == m_path)
        {
            return;
        }
        std::atomic<bool>& seen =
            m_seen[static_cast<std::size_t>(in_held.m_rank)][static_cast<std::size_t>(in_rank)];
        // The plain load keeps the common repeat cheap; the exchange lets just one of several
        // racing threads write the pair.
        if (seen.load(std::memory_order_relaxed) || seen.exchange(true))
        {
            return;
        }
        std::lock_guard<std::mutex> guard(m_fileLock);
        if (FILE* file = std::fopen(m_path, "a"))
        {
            std::fprintf(file, "%s %s %s:%d %s:%d\n", GetLockRankName(in_held.m_rank),
                         GetLockRankName(in_rank), in_held.m_file, in_held.m_line, in_file,
                         in_line);
            std::fclose(file);
        }
    }

private:
    PairLog() : m_path(std::getenv("ORLEK_LOCK_PAIRS_FILE")) {}

    const char* m_path;
    std::atomic<bool> m_seen[KIND_COUNT][KIND_COUNT] = {};
    // The checker's own lock, outside the order: it is taken last and takes nothing.
    std::mutex m_fileLock;
};

[[noreturn]] void StopOnInversion(const HeldLock& in_held, const void* in_lock, LockRank in_rank,
                                  const char* in_file, int in_line)
{
    std::fprintf(stderr,
                 "Lock order broken: this thread takes %s (%p) at %s:%d while it holds %s (%p), taken at %s:%d;"
                 " a lock is taken only above every lock held (Support/PlatformAbstraction/Threading/LockOrder.cpp)\n",
                 GetLockRankName(in_rank), in_lock, in_file, in_line,
                 GetLockRankName(in_held.m_rank), in_held.m_lock, in_held.m_file,
                 in_held.m_line);
    std::fflush(stderr);
    std::abort();
}
}  // namespace

namespace LockOrderCheck
{
void CheckOrder(const void* in_lock, LockRank in_rank, const char* in_file, int in_line)
{
    HeldLocks& held = t_held;
    for (std::size_t i = 0; i < held.m_count; ++i)
    {
        // The whole list is searched before any rank is compared: a thread holding A and then B
        // may enter A again, though A's place is before B's.
        if (in_lock == held.m_locks[i].m_lock)
        {
            return;
        }
    }
    for (std::size_t i = 0; i < held.m_count; ++i)
    {
        const HeldLock& other = held.m_locks[i];
        // Logged before the comparison, so a pair that stops the process is in the file too.
        PairLog::Get().Note(other, in_rank, in_file, in_line);
        // Equality counts as well: two different locks of one rank, both at place 4, stop the
        // process.
        if (GetLockOrderPlace(other.m_rank) >= GetLockOrderPlace(in_rank))
        {
            StopOnInversion(other, in_lock, in_rank, in_file, in_line);
        }
    }
}

void NoteEntered(const void* in_lock, LockRank in_rank, const char* in_file, int in_line)
{
    HeldLocks& held = t_held;
    for (std::size_t i = 0; i < held.m_count; ++i)
    {
        if (in_lock == held.m_locks[i].m_lock)
        {
            // A re-entry only deepens the entry, which keeps the file and line of the first one.
            ++held.m_locks[i].m_depth;
            return;
        }
    }
    if (MAX_HELD == held.m_count)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "A thread holds more than %zu locks", MAX_HELD);
    }
    held.m_locks[held.m_count++] = HeldLock{in_lock, in_rank, in_file, in_line, 1};
}

void NoteLeft(const void* in_lock)
{
    HeldLocks& held = t_held;
    for (std::size_t i = held.m_count; i > 0; --i)
    {
        HeldLock& entry = held.m_locks[i - 1];
        if (in_lock != entry.m_lock)
        {
            continue;
        }
        if (0 == --entry.m_depth)
        {
            // Locks may be left in any order, so the gap is closed: with three held and the first
            // left, i is 1 and entries 1 and 2 move to 0 and 1.
            for (std::size_t j = i; j < held.m_count; ++j)
            {
                held.m_locks[j - 1] = held.m_locks[j];
            }
            --held.m_count;
        }
        return;
    }
}
}  // namespace LockOrderCheck
#endif
}  // namespace Support
}  // namespace Orlek
