// Entrance and error lines that the handle objects of the ODBC layer write.
#pragma once

namespace Orlek
{
namespace Support
{
class ErrorException;
class ILogger;
}  // namespace Support

namespace ODBC
{

extern const char* const ODBC_LOG_NAMESPACE;

// The trace line "Entering function" and, at TRACE, the log's entrance line.
void LogEntrance(Support::ILogger* in_log, const char* in_className, const char* in_functionName);

// Traces the exception and logs it at ERROR or finer. Never throws: a failure
// while logging is traced and dropped.
void LogErrorSwallowing(Support::ILogger* in_log, const char* in_className, const char* in_functionName,
                        const Support::ErrorException& in_exception);

// The trace line written when logging itself failed inside a handler.
void TraceSwallowedLogFailure();

}  // namespace ODBC
}  // namespace Orlek
