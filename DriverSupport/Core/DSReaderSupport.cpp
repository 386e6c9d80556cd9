// What the setting readers share: their log lines and the driver-wide section as a source.
#include "DriverSupport/Core/DSReaderSupport.h"

#include "DriverSupport/Core/DSODBCSemantics.h"
#include "DriverSupport/Core/DSProductHelper.h"

#include "Support/ILogger.h"
#include "Support/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Orlek
{
namespace DriverSupport
{

void LogReaderLine(Support::ILogger* in_logger, Support::LogLevel in_level, int in_traceLevel,
                   const char* in_className, const char* in_functionName, const char* in_format, ...)
{
    const bool toLog = (nullptr != in_logger) && (in_level <= in_logger->GetLogLevel());
    if (!toLog && !orlek_trace_enabled(in_traceLevel))
    {
        return;
    }
    va_list args;
    va_start(args, in_format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), in_format, args);
    va_end(args);
    if (toLog)
    {
        if (Support::LOG_WARNING == in_level)
        {
            in_logger->LogWarning("Orlek::DriverSupport", in_className, in_functionName, "%s", buffer);
        }
        else
        {
            in_logger->LogDebug("Orlek::DriverSupport", in_className, in_functionName, "%s", buffer);
        }
    }
    ORLEK_TRACE(in_traceLevel, "%s", buffer);
}

bool IsUseDriverWideConfigurations(bool in_useDriverWideConfiguration)
{
    return in_useDriverWideConfiguration ||
           (DSProductHelper::GetDriverIDValue(Support::orlek_wstring(L"UseDriverWideConfigurations")) ==
            Support::orlek_wstring(L"1"));
}

bool FindInDriverWide(const Support::orlek_wstring& in_key, Support::orlek_wstring& out_value)
{
    const Support::ConfigurationMap& section =
        DSProductHelper::GetDriverConfigurations(DSODBCSemantics::GetCaseInsensitiveBehaviourForDriver());
    Support::ConfigurationMap::const_iterator found = section.find(in_key);
    if (section.end() == found)
    {
        return false;
    }
    out_value = found->second.GetWStringValue();
    return true;
}

}  // namespace DriverSupport
}  // namespace Orlek
