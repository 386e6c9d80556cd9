#ifndef ORLEK_DSI_DSILOGGER_H
#define ORLEK_DSI_DSILOGGER_H

#include "Support/ILogger.h"

#include <atomic>
#include <cstdarg>
#include <string>

namespace Orlek
{
namespace DSI
{

// A logger with level filtering and a namespace filter; where the lines go
// is left to the derived class (LogLine).
class DSILogger : public Support::ILogger
{
public:
    // Reads "LogLevel", "LogNamespace" and "DriverLocale" from the settings.
    DSILogger();
    ~DSILogger() override;

    std::string GetLocale() override;
    Support::LogLevel GetLogLevel() override;
    void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const Support::ErrorException& in_exception) override;
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogFunctionEntrance(const char* in_namespace, const char* in_className,
                             const char* in_functionName) override;
    void LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                 const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                    const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void SetLocale(const std::string& in_locale) override;
    // Safe while other threads log: the level is read once per line.
    void SetLogLevel(Support::LogLevel in_level) override;

    // Writes an INFO line whatever the level, unless logging is off; the
    // namespace filter still applies. For lines every log must carry, such
    // as the versions at start-up, without touching the level others read.
    void LogInfoUnlessOff(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_format, ...) __attribute__((format(printf, 5, 6)));

    // Writes one line that has passed the filters.
    virtual void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                         const char* in_functionName, const char* in_format, va_list in_args)
        __attribute__((format(printf, 6, 0))) = 0;

    // The five-character level name ("INFO ", "WARN ", ...), "UNKWN" for others.
    static const char* ConvertLogLevelToCString(Support::LogLevel in_level);
    static Support::LogLevel ConvertStringToLogLevel(const std::string& in_text);

protected:
    // Whether a line of the level from the namespace passes the filters.
    bool IsLogged(Support::LogLevel in_level, const char* in_namespace) const;

private:
    bool IsInLoggedNamespace(const char* in_namespace) const;

    void LogFiltered(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args)
        __attribute__((format(printf, 6, 0)));
    void LogFormatted(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                      const char* in_functionName, const char* in_format, ...)
        __attribute__((format(printf, 6, 7)));

    std::atomic<Support::LogLevel> m_logLevel;
    std::string m_logNamespace;
    std::string m_locale;
};

}  // namespace DSI
}  // namespace Orlek

#endif
