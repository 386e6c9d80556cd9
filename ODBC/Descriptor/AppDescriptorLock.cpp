// The lock of an application descriptor, as the calls of a statement that uses it take it.
#include "ODBC/Descriptor/AppDescriptorLock.h"

#include "ODBC/Driver/TeardownYield.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// Reported when the wait begins and at each look that goes on waiting.
const char* const WAITING_STEP = "Waiting_AppDescriptorLock";

[[noreturn]] void ThrowGivenWay()
{
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
}

bool IsGivenWay(const TeardownYield& in_wait)
{
    if (in_wait.IsDue())
    {
        return true;
    }
    Support::StepUtilities::SendStepMessage(WAITING_STEP);
    return false;
}

}  // namespace

#ifdef ORLEK_LOCK_ORDER_CHECKED
void AppDescriptorLock::EnterContended(const char* in_file, int in_line)
{
    const HandleSlot* const statement = TeardownYield::FindCallStatement();
    if (nullptr == statement)
    {
        m_section.Enter(in_file, in_line);
        return;
    }
    const TeardownYield wait(statement);
    Support::StepUtilities::SendStepMessage(WAITING_STEP);
    if (!m_section.EnterUnless([&wait]() { return IsGivenWay(wait); }, in_file, in_line))
    {
        ThrowGivenWay();
    }
}
#else
void AppDescriptorLock::EnterContended()
{
    const HandleSlot* const statement = TeardownYield::FindCallStatement();
    if (nullptr == statement)
    {
        m_section.Enter();
        return;
    }
    const TeardownYield wait(statement);
    Support::StepUtilities::SendStepMessage(WAITING_STEP);
    if (!m_section.EnterUnless([&wait]() { return IsGivenWay(wait); }))
    {
        ThrowGivenWay();
    }
}
#endif

}  // namespace ODBC
}  // namespace Orlek
