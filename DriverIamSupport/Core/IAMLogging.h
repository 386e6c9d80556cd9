// The credentials code's log lines: its namespace, and a level check before any text is formatted.
#pragma once

#include "Support/ILogger.h"

// Gives the credentials code one log namespace and wraps the logger's calls, so that debug and
// trace lines cost only a null and level check when they are not wanted.
#define IAM_LOG_NAMESPACE "Orlek::DriverIamSupport"

// The null and level checks of IAM_LOG_AT do not apply here; the logger goes to
// ORLEK_LOG_FUNCTION_ENTRANCE as it is.
#define IAM_LOG_ENTRANCE(logger, className, functionName) \
    ORLEK_LOG_FUNCTION_ENTRANCE(logger, IAM_LOG_NAMESPACE, className, functionName)

// Formats only when the logger is at in_level or finer.
#define IAM_LOG_AT(logger, level, method, className, functionName, ...)                    \
    do                                                                                     \
    {                                                                                      \
        ::Orlek::Support::ILogger* iamLogger = (logger);                                   \
        if (nullptr != iamLogger && (level) <= iamLogger->GetLogLevel())                   \
        {                                                                                  \
            iamLogger->method(IAM_LOG_NAMESPACE, className, functionName, __VA_ARGS__);    \
        }                                                                                  \
    } while (0)

// The level and the logger method are a pair and must be changed together. Arguments are evaluated
// only when the line is written, so they must have no side effects.
#define IAM_LOG_DEBUG(logger, className, functionName, ...) \
    IAM_LOG_AT(logger, ::Orlek::Support::LOG_DEBUG, LogDebug, className, functionName, __VA_ARGS__)

#define IAM_LOG_TRACE(logger, className, functionName, ...) \
    IAM_LOG_AT(logger, ::Orlek::Support::LOG_TRACE, LogTrace, className, functionName, __VA_ARGS__)
