// The driver log as seen from anywhere in DSI, and writing a line to it.
#pragma once

#include "Support/LogLevel.h"

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DSI
{

// The driver log of the installed driver, or null when there is no driver or
// its log cannot be had. Never throws.
Support::ILogger* GetCurrentDriverLog();

// Formats a line, traces it at in_traceLevel and writes it to the driver log
// (namespace "Orlek::DSI") when its level admits in_level. A failure while
// logging is traced and swallowed.
void LogToDriverLog(Support::LogLevel in_level, int in_traceLevel, const char* in_className,
                    const char* in_functionName, const char* in_format, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace DSI
}  // namespace Orlek
