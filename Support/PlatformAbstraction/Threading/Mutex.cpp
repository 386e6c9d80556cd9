/*
 * Wraps a standard mutex so that each entry and leave is reported to LockOrderCheck.
 */
#include "Support/Mutex.h"

#ifdef ORLEK_LOCK_ORDER_CHECKED

#include "LockOrderCheck.h"

namespace Orlek
{
namespace Support
{
template <typename StdMutex>
void CheckedMutex<StdMutex>::lock(const char* in_file, int in_line)
{
    // Checked before the wait, so that a wrong order is reported instead of hanging in a deadlock.
    LockOrderCheck::CheckOrder(this, m_rank, in_file, in_line);
    m_mutex.lock();
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
}

template <typename StdMutex>
bool CheckedMutex<StdMutex>::try_lock(const char* in_file, int in_line)
{
    if (!m_mutex.try_lock())
    {
        return false;
    }
    // A try never waits, so its order goes unchecked, but later locks are checked against it.
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
    return true;
}

template <typename StdMutex>
void CheckedMutex<StdMutex>::unlock()
{
    LockOrderCheck::NoteLeft(this);
    m_mutex.unlock();
}

template class CheckedMutex<std::mutex>;
template class CheckedMutex<std::recursive_mutex>;
}  // namespace Support
}  // namespace Orlek

#endif
