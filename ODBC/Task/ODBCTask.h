// One ODBC call run as a task on a pool worker: its result, its done flag and its failure reporting.
#pragma once

#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/HandleKinds.h"
#include "ODBC/Connection/IODBCTask.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/CallStart.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/TraceError.h"

#include <sql.h>

#include <cstdint>
#include <new>
#include <optional>

namespace Orlek
{
namespace ODBC
{

// TaskT derives from ODBCTask<HandleT, TaskT> and gives FUNCTION_ID,
// TASK_NAME, its TaskParameters record m_parameters and a static
// DoSynchronously(HandleT&, const TaskParameters&); a class whose pool work
// differs hides DoWork.
template <typename HandleT, typename TaskT>
class ODBCTask : public IODBCTask
{
public:
    explicit ODBCTask(HandleT* in_handle) : m_handle(in_handle), m_result(SQL_STILL_EXECUTING), m_isDone(false) {}

    // Runs once on a pool worker and lets nothing escape. Once the result is
    // stored the task may be deleted at any moment: only the event scope,
    // which holds copies, is touched afterwards.
    void Run() override
    {
        const RunningScope running(this);
        const Support::CallStartScope callStart(m_callStart);
        EventHandlerHelper events(TaskT::FUNCTION_ID, m_eventHandler);
        Store(RunWork(events));
    }

    ODBCFunctionId GetODBCFunctionID() const override { return TaskT::FUNCTION_ID; }

    bool IsDone() override
    {
        Support::CriticalSectionLock lock(m_taskLock);
        return m_isDone;
    }

    SQLRETURN GetResult() override
    {
        Support::CriticalSectionLock lock(m_taskLock);
        return m_result;
    }

    // What the completing call reports; the wide classes that hand outputs
    // back hide it.
    template <typename Parameters>
    SQLRETURN GetResults(Parameters&)
    {
        return GetResult();
    }

protected:
    SQLRETURN DoWork() { return TaskT::DoSynchronously(*m_handle, static_cast<TaskT*>(this)->m_parameters); }

    HandleT* m_handle;

private:
    SQLRETURN RunWork(EventHandlerHelper& io_events)
    {
        try
        {
            HandleKind<HandleT>::Start(io_events, *m_handle);
            return static_cast<TaskT*>(this)->DoWork();
        }
        catch (Support::ErrorException& e)
        {
            LogErrorException(e);
        }
        catch (const std::bad_alloc&)
        {
            LogError(Support::DIAG_MEM_ALLOC_ERROR, MSG_KEY("MemAllocErr"));
        }
        catch (...)
        {
            LogUnknownFailure();
        }
        return SQL_ERROR;
    }

    void Store(SQLRETURN in_result)
    {
        Support::CriticalSectionLock lock(m_taskLock);
        m_result = in_result;
        m_isDone = true;
    }

    // The failure replaces whatever the run posted before it, but not the refusals of calls made beside
    // the run, which their callers read after the run's own records.
    void LogErrorException(Support::ErrorException& in_exception)
    {
        try
        {
            Support::ILogger* log = Driver::GetDriver()->GetDSILog();
            if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
            {
                log->LogError("", TaskT::TASK_NAME, "Run", in_exception);
            }
            DiagManager& diagnostics = m_handle->GetDiagManager();
            diagnostics.ClearAllButAside();
            diagnostics.PostError(in_exception);
        }
        catch (...)
        {
            // The stored SQL_ERROR stands without its record.
        }
    }

    void LogError(Support::DiagState in_state, const char* in_messageKey)
    {
        try
        {
            Support::ErrorException error(in_state, Support::ODBC_ERROR, Support::orlek_wstring(in_messageKey));
            LogErrorException(error);
        }
        catch (...)
        {
            // As above.
        }
    }

    // Inside the handler of something that is neither an ErrorException nor
    // an exhausted heap.
    void LogUnknownFailure()
    {
        try
        {
            Support::ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr1"),
                                          {Support::ErrorException::GetCurrentExceptionMessage()});
            LogErrorException(error);
        }
        catch (...)
        {
            try
            {
                Support::ILogger* log = Driver::GetDriver()->GetDSILog();
                if (nullptr != log)
                {
                    Support::ErrorException::LogCurrentException(log, "", TaskT::TASK_NAME, "Run");
                }
                if (0 < orlek_trace_mode)
                {
                    Support::Impl::TraceError("Run", __FILE__, __LINE__,
                                              Support::ErrorException::GetCurrentExceptionAsErrorException(0));
                }
            }
            catch (...)
            {
                TraceSwallowedLogFailure();
            }
        }
    }

    // Copied when the task is made, so the run never reads the driver's field.
    Support::ThreadEventHandler m_eventHandler = Driver::GetDriver()->GetEventHandler();
    // The application's call that posted the task, made on its thread: its query timeout counts from there.
    const std::optional<Support::CallStartScope::TimePoint> m_callStart = Support::CallStartScope::Current();
    Support::CriticalSection m_taskLock{Support::LockRank::TASK};
    SQLRETURN m_result;
    bool m_isDone;
};

template <typename TaskT>
using ConnectionTask = ODBCTask<Connection, TaskT>;

}  // namespace ODBC
}  // namespace Orlek
