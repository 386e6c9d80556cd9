#pragma once

#include <atomic>
#include <string>

#include "AwsCore/Utils/Logging/LogSystemInterface.h"

namespace Aws
{
namespace Utils
{
namespace Logging
{
// Formats each statement into one line ("[LEVEL] time thread tag message") and hands it on.
class FormattedLogSystem : public LogSystemInterface
{
public:
    explicit FormattedLogSystem(LogLevel in_logLevel) : m_logLevel(in_logLevel) {}

    LogLevel GetLogLevel() const override { return m_logLevel.load(); }
    void Log(LogLevel in_level, const char* in_tag, const char* in_format, ...) override;
    void LogStream(LogLevel in_level, const char* in_tag, const std::ostringstream& in_message) override;
    void Flush() override {}

protected:
    virtual void ProcessFormattedStatement(std::string&& in_statement) = 0;

private:
    std::atomic<LogLevel> m_logLevel;
};
}  // namespace Logging
}  // namespace Utils
}  // namespace Aws
