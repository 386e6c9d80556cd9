// The pending task of a connection or statement.
#include "ODBC/Connection/ODBCTaskContainer.h"

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace ODBC
{

IODBCTask* ODBCTaskContainer::SetTask(IODBCTask* in_task)
{
    Support::AutoPtr<IODBCTask> newTask(in_task);
    if (m_operationExecutingSynchronously)
    {
        ::orlek_abort("SetTask", __FILE__, __LINE__, "Assertion Failed: %s",
                      "!m_operationExecutingSynchronously");
    }
    if (m_task.IsNull() && !newTask.IsNull())
    {
        OnTaskStarted();
    }
    else if (!m_task.IsNull() && newTask.IsNull())
    {
        OnTaskFinished();
    }
    m_task.Attach(newTask.Detach());
    return m_task.Get();
}

bool ODBCTaskContainer::HasRunningTask()
{
    Support::CriticalSectionLock lock(m_taskCondition);
    return !m_task.IsNull() && !m_task->IsDone();
}

}  // namespace ODBC
}  // namespace Orlek
