// The end of a dispatched call's run, owed until the call's frame has done everything else.
#pragma once

#include "ODBC/Connection/ODBCTaskContainer.h"
#include "ODBC/Driver/HandleSlots.h"
#include "Support/CriticalSection.h"
#include "Support/StepUtilities.h"

namespace Orlek
{
namespace ODBC
{

// A call that ran on the calling thread holds its handle's run until its frame is done: the failure
// barrier's record, the exit line and any post of the call come while no other call can claim the
// handle, and so clear the records before the application reads them. The call's exit is told
// before the run ends: what a claim clears after that, it clears after the call.
class RunEnd
{
public:
    explicit RunEnd(CallExit& io_exit) : m_exit(io_exit) {}

    [[gnu::always_inline]] ~RunEnd()
    {
        if (nullptr == m_container)
        {
            return;
        }
        m_exit.Tell();
        if (m_isQuick)
        {
            m_container->EndQuickRun();
        }
        else
        {
            // Between the exit and the run's end: a call met beside the run here finds the run's records
            // without their call (a test host holds the run here; not on the quick path, which every fetch takes).
            Support::StepUtilities::SendStepMessage("Exited_Run");
            Support::CriticalSectionLock lock(m_container->GetTaskCondition());
            m_container->EndSynchronousRunLocked();
        }
    }

    // A run TryStartQuickRun claimed.
    void OweQuickRun(ODBCTaskContainer& io_container)
    {
        m_container = &io_container;
        m_isQuick = true;
    }

    // A run StartSynchronousRunLocked claimed; ended under the task lock.
    void OweSynchronousRun(ODBCTaskContainer& io_container)
    {
        m_container = &io_container;
        m_isQuick = false;
    }

    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

private:
    CallExit& m_exit;
    ODBCTaskContainer* m_container = nullptr;
    bool m_isQuick = false;
};

}  // namespace ODBC
}  // namespace Orlek
