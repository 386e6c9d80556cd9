// The failure barrier of the exported functions.
#include "ODBC/CInterface/CallFrame.h"

#include "ODBC/CInterface/HeldDiagnostics.h"
#include "ODBC/Connection/ODBCTaskContainer.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Inside the handler of an exception that is neither an ErrorException nor
// an exhausted heap: "GenErr1" with the exception's text, or "GenErr" when
// even that record cannot be built.
void PostGeneralError(SQLSMALLINT in_handleType, SQLHANDLE in_handle, ProfileLogger& io_logger)
{
    try
    {
        Support::ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr1"),
                                      {Support::ErrorException::GetCurrentExceptionMessage()});
        LogErrorMessage(in_handleType, in_handle, error, io_logger.GetFunctionName());
    }
    catch (...)
    {
        LogSwallowedException(io_logger.GetLog(), io_logger.GetFunctionName());
        LogErrorMessage(in_handleType, in_handle, Support::DIAG_GENERAL_ERROR, MSG_KEY("GenErr"),
                        io_logger.GetFunctionName());
    }
}

// Another call runs on the handle (a task pending, or another thread's synchronous run).
bool IsBesideRun(ODBCTaskContainer* in_tasks)
{
    return (nullptr != in_tasks) && in_tasks->IsBesideRun();
}

// A failure or a refusal beside a run: aside, after paying the run's owed clear if it is the first call
// met beside the run (DiagManager.h).
void PostBesideRun(ODBCTaskContainer& io_tasks, DiagManager& io_records, Support::ErrorException& in_error)
{
    if (io_tasks.TakeOwedClear())
    {
        io_records.Clear();
    }
    io_records.PostErrorAside(in_error);
}

// A failure or a refusal with no run on the handle: the call's one record. A run that claims the handle
// meanwhile either clears it, or stood before it was posted and is seen here, and the record goes aside
// (a run claims before it clears, and the fence pairs with the one between its post and its look; a poll
// that takes a task's end claims in the same hold of the task lock).
void PostAlone(ODBCTaskContainer* in_tasks, DiagManager& io_records, Support::ErrorException& in_error)
{
    io_records.Clear();
    const std::uint64_t posted = io_records.PostErrorNumbered(in_error);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if ((0 != posted) && IsBesideRun(in_tasks))
    {
        io_records.PutAside(posted);
    }
}

}  // namespace

void LogErrorMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle, Support::ErrorException& in_exception,
                     const char* in_functionName)
{
    try
    {
        Driver* driver = Driver::GetDriver();
        Support::ILogger* log = driver->GetDSILog();
        if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
        {
            log->LogError(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, in_functionName, in_exception);
        }
        HeldDiagnostics diagnostics(in_handleType, in_handle);
        if (nullptr == diagnostics.Get())
        {
            return;
        }
        if (IsBesideRun(diagnostics.GetTasks()))
        {
            PostBesideRun(*diagnostics.GetTasks(), *diagnostics.Get(), in_exception);
        }
        else
        {
            PostAlone(diagnostics.GetTasks(), *diagnostics.Get(), in_exception);
        }
    }
    catch (...)
    {
        // Reporting a failure must not fail the report's caller.
    }
}

void LogErrorMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle, Support::DiagState in_state,
                     const Support::orlek_wstring& in_messageKey, const char* in_functionName)
{
    try
    {
        Support::ErrorException error(in_state, Support::ODBC_ERROR, in_messageKey);
        LogErrorMessage(in_handleType, in_handle, error, in_functionName);
    }
    catch (...)
    {
        // As above: nothing leaves the reporting of a failure.
    }
}

SQLRETURN PostFrameFailure(SQLSMALLINT in_handleType, SQLHANDLE in_handle, ProfileLogger& io_logger,
                           MemoryFailure in_memoryFailure)
{
    try
    {
        throw;
    }
    catch (Support::ErrorException& e)
    {
        LogErrorMessage(in_handleType, in_handle, e, io_logger.GetFunctionName());
    }
    catch (const std::bad_alloc&)
    {
        if (MemoryFailure::AS_MEM_ALLOC_ERROR == in_memoryFailure)
        {
            LogErrorMessage(in_handleType, in_handle, Support::DIAG_MEM_ALLOC_ERROR, MSG_KEY("MemAllocErr"),
                            io_logger.GetFunctionName());
        }
        else
        {
            PostGeneralError(in_handleType, in_handle, io_logger);
        }
    }
    catch (...)
    {
        PostGeneralError(in_handleType, in_handle, io_logger);
    }
    return SQL_ERROR;
}

namespace Frame
{

namespace
{

SQLRETURN PostRefusal(const HeldDiagnostics& in_held, SQLHANDLE in_handle, const char* in_functionName,
                      bool in_mayGoAside)
{
    Support::ErrorException refusal(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr"));
    Support::ILogger* log = Driver::GetDriver()->GetDSILog();
    if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
    {
        log->LogError(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, in_functionName, refusal);
    }
    DiagManager* records = in_held.Get();
    if (nullptr == records)
    {
        return SQL_ERROR;
    }
    // Beside a run, beside a long call, or alone (DiagManager.h): alone, the handle's records are those of
    // a call that has ended (an execute a cancel ended, while a free waits for that cancel), and an
    // application reading one record would read the ended call's.
    ODBCTaskContainer* tasks = in_held.GetTasks();
    if (IsBesideRun(tasks))
    {
        PostBesideRun(*tasks, *records, refusal);
    }
    else if (in_mayGoAside && HandleSlots::IsHeldByLongCall(HandleSlots::Find(in_handle)))
    {
        records->Clear();
        records->PostErrorAside(refusal);
    }
    else
    {
        PostAlone(tasks, *records, refusal);
    }
    return SQL_ERROR;
}

}  // namespace

SQLRETURN ReportRefusedCall(const HeldDiagnostics& in_held, SQLHANDLE in_handle, const char* in_functionName,
                            bool in_mayGoAside)
{
    try
    {
        Support::StepUtilities::SendStepMessage("Refused_Call");
        return PostRefusal(in_held, in_handle, in_functionName, in_mayGoAside);
    }
    catch (...)
    {
        // Reporting a refusal must not fail its caller.
    }
    return SQL_ERROR;
}

SQLRETURN ReportRefusedCall(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_functionName,
                            bool in_mayGoAside)
{
    try
    {
        Support::StepUtilities::SendStepMessage("Refused_Call");
        const HeldDiagnostics diagnostics(in_handleType, in_handle);
        return PostRefusal(diagnostics, in_handle, in_functionName, in_mayGoAside);
    }
    catch (...)
    {
        // As above.
    }
    return SQL_ERROR;
}

}  // namespace Frame

SQLRETURN ReportDriverCreationFailure(const char* in_functionName)
{
    try
    {
        ORLEK_TRACE(1, "%s: the driver could not be created.", in_functionName);
    }
    catch (...)
    {
        // Tracing is all there is without a driver.
    }
    return SQL_ERROR;
}

}  // namespace ODBC
}  // namespace Orlek
