/*
 * Declares the logging interface that the layers write through, plus two macros that log function
 * entrances. A caller compares GetLogLevel with the level it wants and only then calls the
 * matching Log method, passing namespace, class and function name ahead of the message. The macros
 * do the same for entrances: they evaluate the logger expression once, skip a null logger, and
 * call LogFunctionEntrance only when the level is above LOG_DEBUG.
 */
#pragma once

#include "Support/LogLevel.h"

#include <string>

namespace Orlek
{
namespace Support
{
// A forward declaration is enough because the interface only takes the exception by reference.
class ErrorException;

// The logging interface. Callers ask GetLogLevel before building a message; a
// null logger logs nothing. Names are NUL-terminated narrow texts.
class ILogger
{
public:
    virtual ~ILogger() {}

    virtual std::string GetLocale() = 0;

    // Larger values let more through: the entrance macro tests LOG_DEBUG < GetLogLevel(), so a
    // logger set to exactly LOG_DEBUG gets no entrance lines.
    virtual LogLevel GetLogLevel() = 0;

    // The format attribute counts the implicit this as argument 1, so the format string is
    // argument 5 and its values start at 6. Adding or removing a parameter before in_format means
    // changing both numbers.
    virtual void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    // Takes the exception itself instead of a format, so no text has to be built by the caller.
    virtual void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const ErrorException& in_exception) = 0;

    virtual void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    // Has no format or values; the three names are the whole record. The entrance macro checks the
    // level before it calls this.
    virtual void LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                     const char* in_functionName) = 0;

    virtual void LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                            const char* in_format, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void SetLocale(const std::string& in_locale) = 0;

    virtual void SetLogLevel(LogLevel in_level) = 0;
};

}  // namespace Support
}  // namespace Orlek

// Logs a function's entrance when the logger is at TRACE.
#define ORLEK_LOG_FUNCTION_ENTRANCE(logger, namespaceName, className, functionName)                 \
    do                                                                                              \
    {                                                                                               \
        ::Orlek::Support::ILogger* orlekEntranceLogger = (logger);                                  \
        if (nullptr != orlekEntranceLogger &&                                                       \
            ::Orlek::Support::LOG_DEBUG < orlekEntranceLogger->GetLogLevel())                       \
        {                                                                                           \
            orlekEntranceLogger->LogFunctionEntrance((namespaceName), (className), (functionName)); \
        }                                                                                           \
    } while (0)

// The support runtime's form, with the namespace "Orlek::Support".
#define ORLEK_SUPPORT_LOG_ENTRANCE(logger, className, functionName) \
    ORLEK_LOG_FUNCTION_ENTRANCE(logger, "Orlek::Support", className, functionName)
