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

    // The dispatcher's side; the caller holds the task lock for all of them.
    Support::ConditionVariable& GetTaskCondition() { return m_taskCondition; }
    IODBCTask* GetTask() { return m_task.Get(); }
    bool IsAsyncEnabledLocked() const { return m_isAsyncEnabled; }
    bool IsExecutingSynchronously() const { return m_operationExecutingSynchronously; }
    void SetExecutingSynchronously(bool in_isExecuting) { m_operationExecutingSynchronously = in_isExecuting; }

    // Makes in_task (null for none) the pending task and deletes the old one.
    // The hooks run when a task arrives where none was, or leaves without a
    // successor; when a hook throws, in_task is deleted and the old task
    // stays. Never called while a synchronous call runs on the handle.
    IODBCTask* SetTask(IODBCTask* in_task);

    // Whether a task is pending whose run has not stored its result yet: its
    // worker may still touch the handle. Takes the task lock.
    bool HasRunningTask();

protected:
    ~ODBCTaskContainer() {}

    Support::ConditionVariable m_taskCondition;
    Support::AutoPtr<IODBCTask> m_task;
    bool m_isAsyncEnabled;
    bool m_operationExecutingSynchronously;
};

}  // namespace ODBC
}  // namespace Orlek
