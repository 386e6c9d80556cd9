// The log conventions of the Divero driver: its log namespace, function entrances and DEBUG lines.
#pragma once

#include "Support/ILogger.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace Divero
{
const char* const AO_LOG_NAMESPACE = "Orlek::DiveroODBC";
}  // namespace Divero
}  // namespace Orlek

// The entrance line of a function, written when the log is at TRACE.
#define AO_LOG_ENTRANCE(log, className, function) \
    ORLEK_LOG_FUNCTION_ENTRANCE((log), ::Orlek::Divero::AO_LOG_NAMESPACE, (className), (function))

// A DEBUG line of the log, also written to the trace at level 3.
#define AO_LOG_DEBUG(log, className, function, ...)                                                        \
    do                                                                                                     \
    {                                                                                                      \
        ORLEK_TRACE(3, __VA_ARGS__);                                                                       \
        ::Orlek::Support::ILogger* aoDebugLog = (log);                                                     \
        if ((nullptr != aoDebugLog) && (::Orlek::Support::LOG_INFO < aoDebugLog->GetLogLevel()))           \
        {                                                                                                  \
            aoDebugLog->LogDebug(::Orlek::Divero::AO_LOG_NAMESPACE, (className), (function), __VA_ARGS__); \
        }                                                                                                  \
    } while (0)
