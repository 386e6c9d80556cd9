// What the setting readers share: their log lines and the driver-wide section as a source.
#pragma once

#include "Support/LogLevel.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DriverSupport
{

// Formats once; writes to the logger at in_level when it is that fine, and to
// the trace at in_traceLevel.
void LogReaderLine(Support::ILogger* in_logger, Support::LogLevel in_level, int in_traceLevel,
                   const char* in_className, const char* in_functionName, const char* in_format, ...)
    __attribute__((format(printf, 6, 7)));

// True when the policy asks for the driver-wide section or the identity file enables it.
bool IsUseDriverWideConfigurations(bool in_useDriverWideConfiguration);

// The key's value in the driver-wide section, under the driver's key folding; an empty value counts.
bool FindInDriverWide(const Support::orlek_wstring& in_key, Support::orlek_wstring& out_value);

}  // namespace DriverSupport
}  // namespace Orlek
