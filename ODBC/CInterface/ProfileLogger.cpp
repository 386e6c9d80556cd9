// The entry and exit lines of one exported call, and the lines the C interface writes under its name.
#include "ODBC/CInterface/ProfileLogger.h"

#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TraceError.h"

namespace Orlek
{
namespace ODBC
{

// Writes the entrance, exit and error lines of an exported call to two places, the trace and the
// driver log. Each writer catches its own exceptions and passes them to LogSwallowedException,
// which has a last handler of its own, so a failure to log does not change the call's outcome.
const char* const CINTERFACE_NAMESPACE = "";
const char* const CINTERFACE_CLASS = "CInterface";

namespace
{

// Shared by the trace and the log, so that both show the same exit line.
const char* const EXIT_TEXT = "----- exit -----";

}  // namespace

void ProfileLogger::WriteEntrance()
{
    try
    {
        if (0 != orlek_trace_mode)
        {
            ::orlek_trace(4, "ProfileLogger", __FILE__, __LINE__, "Entering function");
        }
        // The flag is the only guard before m_log is used. It stays false when reading the level
        // threw, and the line is then left out.
        if (m_isTraceLogged)
        {
            m_log->LogFunctionEntrance(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, m_functionName);
        }
    }
    catch (...)
    {
        LogSwallowedException(m_log, "ProfileLogger");
    }
}

void ProfileLogger::WriteExit()
{
    // Runs from the destructor, where an escaping exception would end the process.
    try
    {
        if (0 != orlek_trace_mode)
        {
            ::orlek_trace(4, "~ProfileLogger", __FILE__, __LINE__, "%s", EXIT_TEXT);
        }
        if (m_isTraceLogged)
        {
            m_log->LogTrace(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, m_functionName, "%s", EXIT_TEXT);
        }
    }
    catch (...)
    {
        LogSwallowedException(m_log, "~ProfileLogger");
    }
}

void ProfileLogger::LogInvalidHandle(const char* in_text)
{
    // The qualification is needed: inside the class the bare name finds the member, which hides
    // the free function.
    ODBC::LogInvalidHandle(m_log, m_functionName, in_text);
}

void LogInvalidHandle(Support::ILogger* in_log, const char* in_functionName, const char* in_text)
{
    try
    {
        // Traced before the log is looked at, so the line appears even without a log.
        ORLEK_TRACE(1, "%s: %s", in_functionName, in_text);
        if ((nullptr != in_log) && (Support::LOG_ERROR <= in_log->GetLogLevel()))
        {
            // The text goes in as an argument to "%s", so a percent sign in it is printed as it
            // stands.
            in_log->LogError(CINTERFACE_NAMESPACE, CINTERFACE_CLASS, in_functionName, "%s", in_text);
        }
    }
    catch (...)
    {
        LogSwallowedException(in_log, in_functionName);
    }
}

void LogSwallowedException(Support::ILogger* in_log, const char* in_functionName)
{
    try
    {
        if (nullptr != in_log)
        {
            Support::ErrorException::LogCurrentException(in_log, CINTERFACE_NAMESPACE, CINTERFACE_CLASS,
                                                         in_functionName);
        }
        // Asks for a positive mode, while the entrance and exit lines accept any mode but 0.
        if (0 < orlek_trace_mode)
        {
            Support::Impl::TraceError(in_functionName, __FILE__, __LINE__,
                                      Support::ErrorException::GetCurrentExceptionAsErrorException(0));
        }
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
}

}  // namespace ODBC
}  // namespace Orlek
