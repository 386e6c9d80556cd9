// Entrance and error lines that the handle objects of the ODBC layer write.
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"

#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"
#include "Support/TraceError.h"

namespace Orlek
{
namespace ODBC
{

// Writes lines to two outputs that are switched separately: the trace, governed by
// orlek_trace_mode, and the ILogger handed in. The error path swallows its own failures, because
// it runs while another exception is being handled.
const char* const ODBC_LOG_NAMESPACE = "Orlek::ODBC";

void LogEntrance(Support::ILogger* in_log, const char* in_className, const char* in_functionName)
{
    if (0 != orlek_trace_mode)
    {
        ::orlek_trace(4, in_functionName, __FILE__, __LINE__, "Entering function");
    }
    ORLEK_LOG_FUNCTION_ENTRANCE(in_log, ODBC_LOG_NAMESPACE, in_className, in_functionName);
}

void WriteEntrance(Support::ILogger* in_log, bool in_isLogged, const char* in_className,
                   const char* in_functionName)
{
    if (0 != orlek_trace_mode)
    {
        ::orlek_trace(4, in_functionName, __FILE__, __LINE__, "Entering function");
    }
    // The pointer is not tested here, so in_isLogged must come from IsEntranceLogged, which is
    // false for a null log.
    if (in_isLogged)
    {
        in_log->LogFunctionEntrance(ODBC_LOG_NAMESPACE, in_className, in_functionName);
    }
}


void LogErrorSwallowing(Support::ILogger* in_log, const char* in_className, const char* in_functionName,
                        const Support::ErrorException& in_exception)
{
    // The trace is inside the try as well, so a failure in either output ends in the handler
    // below.
    try
    {
        ORLEK_ERROR_TRACE(in_exception);
        // Levels grow with detail, so a log set to exactly LOG_ERROR still gets the line.
        if ((nullptr != in_log) && (Support::LOG_ERROR <= in_log->GetLogLevel()))
        {
            in_log->LogError(ODBC_LOG_NAMESPACE, in_className, in_functionName, in_exception);
        }
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
}

void TraceSwallowedLogFailure()
{
    ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
}

}  // namespace ODBC
}  // namespace Orlek
