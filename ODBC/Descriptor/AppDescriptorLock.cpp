// The lock of an application descriptor, as the calls of a statement that uses it take it.
#include "ODBC/Descriptor/AppDescriptorLock.h"

#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/TeardownYield.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

[[noreturn]] void ThrowGivenWay()
{
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
}

}  // namespace

#ifdef ORLEK_LOCK_ORDER_CHECKED
AppDescriptorLock::AppDescriptorLock(Descriptor& io_descriptor, const char* in_file, int in_line)
    : m_section(io_descriptor.GetCriticalSection())
{
    if (!m_section.EnterUnless([]() { return TeardownYield::IsDue(); }, in_file, in_line))
    {
        ThrowGivenWay();
    }
}
#else
AppDescriptorLock::AppDescriptorLock(Descriptor& io_descriptor)
    : m_section(io_descriptor.GetCriticalSection())
{
    if (!m_section.EnterUnless([]() { return TeardownYield::IsDue(); }))
    {
        ThrowGivenWay();
    }
}
#endif

}  // namespace ODBC
}  // namespace Orlek
