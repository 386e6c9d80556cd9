// A logger that keeps every line written to it, for tests that check log output.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/ILogger.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace Orlek
{
namespace Fake
{

class RecordingLogger : public Support::ILogger
{
public:
    struct Line
    {
        Support::LogLevel m_level;
        std::string m_className;
        std::string m_functionName;
        std::string m_text;
    };

    explicit RecordingLogger(Support::LogLevel in_level = Support::LOG_TRACE) : m_level(in_level) {}

    std::string GetLocale() override { return "en-US"; }
    Support::LogLevel GetLogLevel() override { return m_level; }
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
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Support::LogLevel in_level) override { m_level = in_level; }

    // The texts of the lines at one level, in order.
    std::vector<std::string> Texts(Support::LogLevel in_level) const;
    // True when some line's text contains in_part.
    bool Contains(const std::string& in_part) const;
    // Every line's text, one per line, for failure messages.
    std::string Dump() const;

    Support::LogLevel m_level;
    // Read directly only once no other thread logs any more.
    std::vector<Line> m_lines;

private:
    // Drivers log from worker threads too.
    void Add(Line&& io_line);

    mutable Support::CriticalSection m_lock{Support::LockRank::TEST};
    void Record(Support::LogLevel in_level, const char* in_className, const char* in_functionName,
                const char* in_format, va_list in_args) __attribute__((format(printf, 5, 0)));
};

}  // namespace Fake
}  // namespace Orlek
