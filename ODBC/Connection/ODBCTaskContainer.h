// What a connection or statement holds for the task dispatcher.
#pragma once

#include "ODBC/Connection/IODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/ConditionVariable.h"

namespace Orlek
{
namespace ODBC
{

// The pending task of one handle and the flags the dispatcher reads; the
// condition variable's lock (the handle's task lock) guards the three fields.
// Destroyed only as part of its owner, never through this base.
class ODBCTaskContainer
{
public:
    ODBCTaskContainer() : m_isAsyncEnabled(false), m_operationExecutingSynchronously(false) {}

    ODBCTaskContainer(const ODBCTaskContainer&) = delete;
    ODBCTaskContainer& operator=(const ODBCTaskContainer&) = delete;

    virtual void OnTaskStarted() {}
    virtual void OnTaskFinished() {}

    // Set under the task lock by the owner's attribute handling.
    void SetAsyncEnabled(bool in_isEnabled)
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        m_isAsyncEnabled = in_isEnabled;
    }

    bool IsAsyncEnabled()
    {
        Support::CriticalSectionLock lock(m_taskCondition);
        return m_isAsyncEnabled;
    }

protected:
    ~ODBCTaskContainer() {}

    Support::ConditionVariable m_taskCondition;
    Support::AutoPtr<IODBCTask> m_task;
    bool m_isAsyncEnabled;
    bool m_operationExecutingSynchronously;
};

}  // namespace ODBC
}  // namespace Orlek
