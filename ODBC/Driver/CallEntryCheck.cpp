// Debug builds: every exported call reads its count of cancels (its entry) before it touches anything of
// its thread's state, the exit's thread-locals and the hold included.
#include "ODBC/Driver/HandleSlots.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace ODBC
{

#ifndef NDEBUG

void CallCancels::CheckEntered()
{
    if ((nullptr != m_slot) && HandleSlots::IsHeldByOwnThread(m_slot))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "A call read its count of cancels after it took its hold: a cancel counted while the "
                      "hold set up the thread's record is lost");
    }
    m_outerEntry = t_innermostEntry;
    t_innermostEntry = this;
}

void CallCancels::CheckLeft()
{
    t_innermostEntry = m_outerEntry;
}

void CallCancels::ClaimForExit(const void* in_handle)
{
    CallCancels* entry = t_innermostEntry;
    if ((nullptr == entry) || entry->m_isClaimed)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__,
                      "An exported call on handle %p set up its exit before it read its count of cancels: a "
                      "cancel counted while the exit set up the thread's state is lost",
                      in_handle);
    }
    entry->m_isClaimed = true;
}

#endif

}  // namespace ODBC
}  // namespace Orlek
