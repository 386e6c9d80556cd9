// The lock of an application descriptor, as the calls of a statement that uses it take it.
#pragma once

#include "Support/InterruptibleCriticalSection.h"

namespace Orlek
{
namespace ODBC
{

class Descriptor;

// Held for the scope. An explicit ARD or APD may be locked by another statement's run for as long as that
// run goes: a statement's call that waits for it gives up once a teardown's marks stand on its statement
// (TeardownYield), throwing HY010 before it has changed anything, so that the teardown never waits for
// that run. A wait outside a statement's call (a descriptor's own functions, a run on the pool) waits as
// any lock does.
class AppDescriptorLock
{
public:
#ifdef ORLEK_LOCK_ORDER_CHECKED
    explicit AppDescriptorLock(Descriptor& io_descriptor, const char* in_file = __builtin_FILE(),
                               int in_line = __builtin_LINE());
#else
    explicit AppDescriptorLock(Descriptor& io_descriptor);
#endif
    ~AppDescriptorLock()
    {
        m_section.Leave();
    }

    AppDescriptorLock(const AppDescriptorLock&) = delete;
    AppDescriptorLock& operator=(const AppDescriptorLock&) = delete;

private:
    Support::InterruptibleCriticalSection& m_section;
};

}  // namespace ODBC
}  // namespace Orlek
