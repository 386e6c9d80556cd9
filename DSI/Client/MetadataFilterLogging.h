// Trace and log lines about the arguments of metadata filters.
#pragma once

#include "Support/orlek_wstring.h"

#include <functional>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DSI
{

// Writes one line about a filter's argument to the trace and, at TRACE level,
// to the logger. The text is made only when someone reads it. Never throws: a
// failure is logged as the current exception.
// in_prefix is the line's fixed text, such as "Filter value is ".
void LogMetadataFilter(Support::ILogger* in_log, const char* in_className, const char* in_prefix,
                       const std::function<std::string()>& in_makeText);

// The value in UTF-8, or "<NULL>".
std::string FilterTextForLog(const Support::orlek_wstring& in_value);

}  // namespace DSI
}  // namespace Orlek
