// Entrance and error lines that the handle objects of the ODBC layer write.
#pragma once

#include "Support/ILogger.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Support
{
class ErrorException;
}  // namespace Support

namespace ODBC
{

extern const char* const ODBC_LOG_NAMESPACE;

// The trace line "Entering function" and, at TRACE, the log's entrance line.
void LogEntrance(Support::ILogger* in_log, const char* in_className, const char* in_functionName);

// Whether entrance lines are written: the log exists and is at TRACE. The frames
// that write several lines in one call read this once, at the call's start.
inline bool IsEntranceLogged(Support::ILogger* in_log)
{
    return (nullptr != in_log) && (Support::LOG_DEBUG < in_log->GetLogLevel());
}

// The trace line "Entering function" when tracing, and the log's entrance line when in_isLogged.
void WriteEntrance(Support::ILogger* in_log, bool in_isLogged, const char* in_className,
                   const char* in_functionName);

// LogEntrance with the level already read in this call (IsEntranceLogged): with
// neither a trace nor a log line to write, it costs two tests and no call.
inline void LogEntrance(Support::ILogger* in_log, bool in_isLogged, const char* in_className,
                        const char* in_functionName)
{
    if ((0 != orlek_trace_mode) || in_isLogged)
    {
        WriteEntrance(in_log, in_isLogged, in_className, in_functionName);
    }
}

// Traces the exception and logs it at ERROR or finer. Never throws: a failure
// while logging is traced and dropped.
void LogErrorSwallowing(Support::ILogger* in_log, const char* in_className, const char* in_functionName,
                        const Support::ErrorException& in_exception);

// The trace line written when logging itself failed inside a handler.
void TraceSwallowedLogFailure();

}  // namespace ODBC
}  // namespace Orlek
