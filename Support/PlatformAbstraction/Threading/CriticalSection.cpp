#include "Support/CriticalSection.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{
CriticalSection::CriticalSection()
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
}  // namespace Support
}  // namespace Orlek
