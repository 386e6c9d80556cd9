#include "Support/CriticalSection.h"

#include "Support/OrlekAbort.h"

#ifdef ORLEK_LOCK_ORDER_CHECKED
#include "LockOrderCheck.h"
#endif

namespace Orlek
{
namespace Support
{
#ifdef ORLEK_LOCK_ORDER_CHECKED
CriticalSection::CriticalSection(LockRank in_rank) : m_rank(in_rank)
#else
CriticalSection::CriticalSection(LockRank)
#endif
{
    pthread_mutexattr_t attributes;
    int res = pthread_mutexattr_init(&attributes);
    if (0 == res)
    {
        res = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        if (0 == res)
        {
            res = pthread_mutex_init(&m_mutex, &attributes);
        }
        pthread_mutexattr_destroy(&attributes);
    }
    ORLEK_ASSERT(0 == res);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&m_mutex);
}

#ifdef ORLEK_LOCK_ORDER_CHECKED
void CriticalSection::Enter(const char* in_file, int in_line)
{
    CheckOrder(in_file, in_line);
    pthread_mutex_lock(&m_mutex);
    NoteEntered(in_file, in_line);
}

bool CriticalSection::TryEnter(const char* in_file, int in_line)
{
    if (0 != pthread_mutex_trylock(&m_mutex))
    {
        return false;
    }
    NoteEntered(in_file, in_line);
    return true;
}

void CriticalSection::Leave()
{
    LockOrderCheck::NoteLeft(this);
    pthread_mutex_unlock(&m_mutex);
}

void CriticalSection::NoteEntered(const char* in_file, int in_line)
{
    LockOrderCheck::NoteEntered(this, m_rank, in_file, in_line);
}

void CriticalSection::CheckOrder(const char* in_file, int in_line) const
{
    LockOrderCheck::CheckOrder(this, m_rank, in_file, in_line);
}
#endif
}  // namespace Support
}  // namespace Orlek
