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

// A call that ran on the calling thread holds its handle's run until its frame is done, so that its failure
// barrier's record, its exit line and any post of the call come before another call can claim the handle
// (DiagManager.h). The call's exit is told before the run ends: what a claim clears after that, it clears
// after the call.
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
            // A test host holds the run here, between its exit and its end (not on the quick path, which
            // every fetch takes).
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
