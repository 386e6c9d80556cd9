#include "Support/Mutex.h"

#ifdef ORLEK_LOCK_ORDER_CHECKED

#include "LockOrderCheck.h"

namespace Orlek
{
namespace Support
{
void Mutex::lock(const char* in_file, int in_line)
{
    LockOrderCheck::CheckOrder(this, m_rank, in_file, in_line);
    m_mutex.lock();
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
}

bool Mutex::try_lock(const char* in_file, int in_line)
{
    if (!m_mutex.try_lock())
    {
        return false;
    }
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
    return true;
}

void Mutex::unlock()
{
    LockOrderCheck::NoteLeft(this);
    m_mutex.unlock();
}
void RecursiveMutex::lock(const char* in_file, int in_line)
{
    LockOrderCheck::CheckOrder(this, m_rank, in_file, in_line);
    m_mutex.lock();
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
}

bool RecursiveMutex::try_lock(const char* in_file, int in_line)
{
    if (!m_mutex.try_lock())
    {
        return false;
    }
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
    return true;
}

void RecursiveMutex::unlock()
{
    LockOrderCheck::NoteLeft(this);
    m_mutex.unlock();
}
}  // namespace Support
}  // namespace Orlek

#endif
