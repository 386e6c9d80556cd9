/*
 * Filters log lines by level and by namespace, and hands those that pass to the LogLine of the
 * derived class. The printf-style methods pack their arguments into a va_list and go through
 * LogFiltered, which asks IsLogged; LogInfoUnlessOff makes its own check and calls LogLine
 * directly. An exception is first turned into text in the logger's locale, with the driver's
 * message source if a driver exists. The level starts as a setting's text, which
 * ConvertStringToLogLevel accepts as a word or a number.
 */
#include "DSI/DSILogger.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/OrlekSettingReader.h"

#include <strings.h>
#include <cstring>

namespace Orlek
{
namespace DSI
{

using Support::LogLevel;

namespace
{

bool EqualsIgnoringCase(const std::string& in_left, const char* in_right)
{
    return 0 == strcasecmp(in_left.c_str(), in_right);
}

}  // namespace

// The settings are read once, here. Level and locale can be replaced later through their setters;
// the namespace filter has none and stays as read.
DSILogger::DSILogger()
    : m_logLevel(ConvertStringToLogLevel(Support::OrlekSettingReader::GetLogLevel())),
      m_logNamespace(Support::OrlekSettingReader::GetLogNamespace()),
      m_locale(Support::OrlekSettingReader::GetDriverLocale())
{
}

DSILogger::~DSILogger() {}

std::string DSILogger::GetLocale()
{
    return m_locale;
}

LogLevel DSILogger::GetLogLevel()
{
    return m_logLevel;
}

void DSILogger::SetLocale(const std::string& in_locale)
{
    m_locale = in_locale;
}

void DSILogger::SetLogLevel(LogLevel in_level)
{
    m_logLevel = in_level;
}

// Relies on the levels being ordered from off to trace: with m_logLevel at LOG_WARNING, a
// LOG_ERROR line passes and a LOG_INFO line does not.
bool DSILogger::IsLogged(LogLevel in_level, const char* in_namespace) const
{
    return (in_level <= m_logLevel) && IsInLoggedNamespace(in_namespace);
}

bool DSILogger::IsInLoggedNamespace(const char* in_namespace) const
{
    // Without a configured namespace nothing is filtered out, not even a line whose namespace is
    // null.
    if (m_logNamespace.empty())
    {
        return true;
    }
    // strncmp must not be given a null pointer. A null namespace counts as empty text, which fails
    // a non-empty filter.
    const char* callerNamespace = (nullptr == in_namespace) ? "" : in_namespace;
    // A case-sensitive prefix match: the filter "Orlek::DSI" lets through "Orlek::DSI" and
    // "Orlek::DSI::X", but also "Orlek::DSIExtra".
    return 0 == std::strncmp(callerNamespace, m_logNamespace.c_str(), m_logNamespace.size());
}

void DSILogger::LogInfoUnlessOff(const char* in_namespace, const char* in_className,
                                 const char* in_functionName, const char* in_format, ...)
{
    // The level is compared with LOG_OFF alone, so the INFO line is written even when the level is
    // LOG_FATAL, where IsLogged would reject it.
    if ((Support::LOG_OFF == m_logLevel) || !IsInLoggedNamespace(in_namespace))
    {
        return;
    }
    va_list args;
    va_start(args, in_format);
    LogLine(Support::LOG_INFO, in_namespace, in_className, in_functionName, in_format, args);
    va_end(args);
}

// The caller owns in_args and ends it. It is handed on at most once, since a va_list cannot be
// walked a second time without a copy.
void DSILogger::LogFiltered(LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_format, va_list in_args)
{
    if (IsLogged(in_level, in_namespace))
    {
        LogLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args);
    }
}

// Gives methods without variable arguments of their own, such as LogFunctionEntrance, a way to
// build the va_list that LogFiltered needs.
void DSILogger::LogFormatted(LogLevel in_level, const char* in_namespace, const char* in_className,
                             const char* in_functionName, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    LogFiltered(in_level, in_namespace, in_className, in_functionName, in_format, args);
    va_end(args);
}

// A macro because va_start has to run inside the variadic function itself. It expects the
// parameter names used below, with in_format as the last named one, and leaves the final semicolon
// to the place of use.
#define ORLEK_DSI_LOG_AT(level)                                                         \
    va_list args;                                                                       \
    va_start(args, in_format);                                                          \
    LogFiltered((level), in_namespace, in_className, in_functionName, in_format, args); \
    va_end(args)

void DSILogger::LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_DEBUG);
}

void DSILogger::LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_ERROR);
}

void DSILogger::LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_FATAL);
}

void DSILogger::LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                        const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_INFO);
}

void DSILogger::LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_TRACE);
}

void DSILogger::LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                           const char* in_format, ...)
{
    ORLEK_DSI_LOG_AT(Support::LOG_WARNING);
}

#undef ORLEK_DSI_LOG_AT

void DSILogger::LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                    const char* in_functionName)
{
    LogFormatted(Support::LOG_TRACE, in_namespace, in_className, in_functionName, "%s", "+++++ enter +++++");
}

void DSILogger::LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const Support::ErrorException& in_exception)
{
    // Checked before the text is built, so that a filtered line costs no message lookup.
    // LogFormatted applies the same filter again.
    if (!IsLogged(Support::LOG_ERROR, in_namespace))
    {
        return;
    }
    Support::orlek_wstring text;
    // Without a driver there is no message source to look the text up in, so the exception's own
    // ToString is logged instead.
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    if (nullptr != driver)
    {
        Support::SharedPtr<Support::IMessageSource> messageSource = driver->GetMessageSource();
        if (messageSource.IsNull())
        {
            ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "msgSource");
        }
        // The text is fetched through a copy, which leaves the caller's const exception as it was.
        Support::ErrorException copy(in_exception);
        text = copy.GetMessageText(messageSource, m_locale);
    }
    else
    {
        text = in_exception.ToString();
    }
    // The text goes in as an argument of "%s", because a percent sign in it would otherwise be
    // read as a conversion.
    LogFormatted(Support::LOG_ERROR, in_namespace, in_className, in_functionName, "%s",
                 text.GetAsAnsiString(Support::ENC_UTF8).c_str());
}

const char* DSILogger::ConvertLogLevelToCString(LogLevel in_level)
{
    switch (in_level)
    {
        case Support::LOG_OFF:
            return "OFF  ";
        case Support::LOG_FATAL:
            return "FATAL";
        case Support::LOG_ERROR:
            return "ERROR";
        case Support::LOG_WARNING:
            return "WARN ";
        case Support::LOG_INFO:
            return "INFO ";
        case Support::LOG_DEBUG:
            return "DEBUG";
        case Support::LOG_TRACE:
            return "TRACE";
        default:
            return "UNKWN";
    }
}

LogLevel DSILogger::ConvertStringToLogLevel(const std::string& in_text)
{
    std::string name = in_text;
    // The size check demands at least one character after the prefix: "LOG_INFO" becomes "INFO",
    // while a bare "LOG_" is kept whole.
    if ((name.size() >= 5) && (0 == strncasecmp(name.c_str(), "LOG_", 4)))
    {
        name = name.substr(4);
    }
    static const struct
    {
        const char* m_word;
        const char* m_digit;
        LogLevel m_level;
    } s_names[] = {{"Off", "0", Support::LOG_OFF},
                   {"Fatal", "1", Support::LOG_FATAL},
                   {"Error", "2", Support::LOG_ERROR},
                   {"Warning", "3", Support::LOG_WARNING},
                   // The name the log lines print for the level is taken too.
                   {"Warn", "3", Support::LOG_WARNING},
                   {"Info", "4", Support::LOG_INFO},
                   {"Debug", "5", Support::LOG_DEBUG},
                   {"Trace", "6", Support::LOG_TRACE}};
    for (const auto& entry : s_names)
    {
        // Words match in whatever case, digits exactly. "log_warn" and "LOG_3" both give
        // LOG_WARNING; "03" matches nothing here and is left to the number conversion below.
        if (EqualsIgnoringCase(name, entry.m_word) || (name == entry.m_digit))
        {
            return entry.m_level;
        }
    }
    if (in_text.empty())
    {
        return Support::LOG_OFF;
    }
    // The whole text, prefix included, as a signed 32-bit number.
    std::int32_t number = -1;
    // Text that is neither a known name nor a number turns logging off instead of letting the
    // exception out of the logger's constructor.
    try
    {
        number = Support::NumberConverter::ConvertStringToInt32(in_text, true);
    }
    catch (const Support::ErrorException&)
    {
        return Support::LOG_OFF;
    }
    if (number < 0)
    {
        return Support::LOG_OFF;
    }
    // Numbers above the scale mean the most detailed level: "9" gives LOG_TRACE, just as "-1" gave
    // LOG_OFF above.
    if (number > 6)
    {
        return Support::LOG_TRACE;
    }
    // Only 0 to 6 get here. The cast needs the enumerators to have the same values as the digits
    // in s_names, so both must change together.
    return static_cast<LogLevel>(number);
}

}  // namespace DSI
}  // namespace Orlek
