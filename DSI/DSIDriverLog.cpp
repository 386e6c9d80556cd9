/*
 * Formats a printf-style message once and hands the same text to two places, the process trace and
 * the log of the installed driver. The driver is looked up through the singleton on each call, so
 * while none is installed a line goes to the trace alone. Exceptions from either path end here,
 * which lets callers log while they are already handling another error.
 */
#include "DSI/DSIDriverLog.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/ILogger.h"
#include "Support/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Orlek
{
namespace DSI
{

Support::ILogger* GetCurrentDriverLog()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return nullptr;
    }
    // The log is made on first use, which can fail; callers then get null, the same answer as for
    // a missing driver.
    try
    {
        return driver->GetDriverLog();
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "The driver log is not available.");
        return nullptr;
    }
}

void LogToDriverLog(Support::LogLevel in_level, int in_traceLevel, const char* in_className,
                    const char* in_functionName, const char* in_format, ...)
{
    try
    {
        va_list args;
        va_start(args, in_format);
        // The measuring pass uses up its own copy, because a va_list cannot be read twice and args
        // is still needed for the real output.
        va_list sizing;
        va_copy(sizing, args);
        const int length = vsnprintf(nullptr, 0, in_format, sizing);
        va_end(sizing);
        std::string line((length > 0) ? static_cast<std::size_t>(length) : 0, '\0');
        if (length > 0)
        {
            // The limit counts the terminator: for "abc" length is 3 and the limit 4, and the
            // final null lands on the string's own.
            vsnprintf(&line[0], line.size() + 1, in_format, args);
        }
        va_end(args);

        // The finished line is passed as an argument of "%s", so percent signs in it are not
        // expanded a second time.
        ORLEK_TRACE(in_traceLevel, "%s", line.c_str());
        Support::ILogger* log = GetCurrentDriverLog();
        if ((nullptr == log) || (log->GetLogLevel() < in_level))
        {
            return;
        }
        switch (in_level)
        {
            case Support::LOG_FATAL:
                log->LogFatal("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
            case Support::LOG_ERROR:
                log->LogError("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
            case Support::LOG_WARNING:
                log->LogWarning("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
            case Support::LOG_INFO:
                log->LogInfo("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
            case Support::LOG_DEBUG:
                log->LogDebug("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
            default:
                log->LogTrace("Orlek::DSI", in_className, in_functionName, "%s", line.c_str());
                break;
        }
    }
    catch (...)
    {
        ORLEK_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
    }
}

}  // namespace DSI
}  // namespace Orlek
