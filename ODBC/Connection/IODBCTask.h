// A pending asynchronous call of one handle, as the task dispatcher keeps it.
#pragma once

#include "ODBC/Connection/ODBCFunctionId.h"
#include "Support/ThreadPool.h"

#include <sql.h>

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// One ODBC call carried onto a pool worker. The handle's container owns it;
// the pool only runs it.
class IODBCTask : public Support::ITask
{
public:
    virtual ~IODBCTask() {}

    virtual ODBCFunctionId GetODBCFunctionID() const = 0;

    // Read under the task's own lock: whether the run has stored its return
    // code, and that code (SQL_STILL_EXECUTING until then).
    virtual bool IsDone() = 0;
    virtual SQLRETURN GetResult() = 0;

    // The task a pool worker runs now, null on any other thread: a call the run makes on its own
    // handle is the run's, not a call beside it.
    static const IODBCTask* Running() { return t_running; }

protected:
    class RunningScope
    {
    public:
        explicit RunningScope(const IODBCTask* in_task) : m_outer(t_running) { t_running = in_task; }
        ~RunningScope() { t_running = m_outer; }

        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        const IODBCTask* m_outer;
    };

private:
    static inline thread_local const IODBCTask* t_running = nullptr;
};

}  // namespace ODBC
}  // namespace Orlek
