/*
 * Writes a filter's argument to the trace and to the logger. LogMetadataFilter first asks both
 * whether they want the line and only then calls the filter's callback, which usually goes through
 * FilterTextForLog to turn the value into UTF-8.
 */
#include "DSI/Client/MetadataFilterLogging.h"

#include "Support/EncodingType.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

std::string FilterTextForLog(const Support::orlek_wstring& in_value)
{
    // The marker keeps a null argument apart from an empty one, which gives an empty text.
    if (in_value.IsNull())
    {
        return "<NULL>";
    }
    return in_value.GetAsEncodedBytes(Support::ENC_UTF8);
}

void LogMetadataFilter(Support::ILogger* in_log, const char* in_className, const char* in_prefix,
                       const std::function<std::string()>& in_makeText)
{
    // Checked outside the try block because the handler below itself logs through in_log.
    if (nullptr == in_log)
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "in_log");
    }
    try
    {
        const bool isTraced = orlek_trace_enabled(4);
        const bool isLogged = Support::LOG_TRACE <= in_log->GetLogLevel();
        if (!isTraced && !isLogged)
        {
            return;
        }
        const std::string line = std::string(in_prefix) + in_makeText();
        if (isTraced)
        {
            // The line is passed as an argument to "%s", not as the format, since a catalog
            // argument may itself contain percent signs.
            orlek_trace(4, "LogFilter", __FILE__, __LINE__, "%s", line.c_str());
        }
        if (isLogged)
        {
            in_log->LogTrace("Orlek::DSI", in_className, "LogFilter", "%s", line.c_str());
        }
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(in_log, "Orlek::DSI", in_className, "LogFilter");
        ORLEK_TRACE(1, "%s", "Logging a catalog filter failed");
    }
}

}  // namespace DSI
}  // namespace Orlek
