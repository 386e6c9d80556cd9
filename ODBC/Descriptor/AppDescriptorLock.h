// The lock of an application descriptor, as the calls of a statement that uses it take it.
#pragma once

#include "ODBC/Descriptor/Descriptor.h"
#include "Support/InterruptibleCriticalSection.h"

namespace Orlek
{
namespace ODBC
{

// Held for the scope. An explicit ARD or APD may be locked by another statement's run for as long as that
// run goes: a statement's call that finds it held by another thread names its wait for its statement's
// teardowns (TeardownYield) and gives up once one of them tells it to, throwing HY010 before it has
// changed anything, so that the teardown never waits for that run. A wait outside a statement's call (a
// descriptor's own functions, a run on the pool) waits as any lock does. A lock that no other thread
// holds is taken at once, with nothing looked up.
class AppDescriptorLock
{
public:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    explicit AppDescriptorLock(Descriptor& io_descriptor, const char* in_file = __builtin_FILE(),
                               int in_line = __builtin_LINE())
        : m_section(io_descriptor.GetCriticalSection())
    {
        if (!m_section.TryEnter(in_file, in_line))
        {
            EnterContended(in_file, in_line);
        }
    }
#else
    explicit AppDescriptorLock(Descriptor& io_descriptor) : m_section(io_descriptor.GetCriticalSection())
    {
        if (!m_section.TryEnter())
        {
            EnterContended();
        }
    }
#endif
    ~AppDescriptorLock() { m_section.Leave(); }

    AppDescriptorLock(const AppDescriptorLock&) = delete;
    AppDescriptorLock& operator=(const AppDescriptorLock&) = delete;

private:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    void EnterContended(const char* in_file, int in_line);
#else
    void EnterContended();
#endif

    Support::InterruptibleCriticalSection& m_section;
};

}  // namespace ODBC
}  // namespace Orlek
