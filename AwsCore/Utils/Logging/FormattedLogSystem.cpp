/*
 * Puts level, GMT time, thread hash and tag in front of a message, ends it with a newline and
 * hands the text to ProcessFormattedStatement(), which a derived class supplies. The two entry
 * points differ only in taking the message from a printf format or from a filled stream. Neither
 * checks the level; AWSCORE_LOG does that before it calls.
 */
#include "AwsCore/Utils/Logging/FormattedLogSystem.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Utils
{
namespace Logging
{
namespace
{
const char* LevelName(LogLevel in_level)
{
    switch (in_level)
    {
        case LogLevel::Fatal:
            return "FATAL";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Trace:
            return "TRACE";
        default:
            return "OFF";
    }
}

std::string Prefix(LogLevel in_level, const char* in_tag)
{
    const DateTime now = DateTime::Now();
    char millis[8];
    // The second modulo keeps times before 1970 within 0 to 999 as well: -1 stays -1, becomes 999
    // and prints "999", while 5 becomes 1005, then 5, and prints "005".
    std::snprintf(millis, sizeof(millis), "%03d", static_cast<int>(((now.Millis() % 1000) + 1000) % 1000));
    std::ostringstream prefix;
    prefix << '[' << LevelName(in_level) << "] " << now.ToGmtString("%Y-%m-%d %H:%M:%S") << '.' << millis
           << ' ' << std::hash<std::thread::id>()(std::this_thread::get_id()) << ' ' << (in_tag ? in_tag : "")
           << " ";
    return prefix.str();
}
}  // namespace

void FormattedLogSystem::Log(LogLevel in_level, const char* in_tag, const char* in_format, ...)
{
    std::string statement = Prefix(in_level, in_tag);
    va_list args;
    va_start(args, in_format);
    // Measuring the length uses up a va_list, so that pass works on a copy and args is still
    // unread for the real one.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    if (length > 0)
    {
        // One byte more for the NUL that vsnprintf writes; the append leaves it out.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), in_format, args);
        statement.append(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    statement.push_back('\n');
    ProcessFormattedStatement(std::move(statement));
}

void FormattedLogSystem::LogStream(LogLevel in_level, const char* in_tag,
                                   const std::ostringstream& in_message)
{
    std::string statement = Prefix(in_level, in_tag) + in_message.str() + "\n";
    ProcessFormattedStatement(std::move(statement));
}
}  // namespace Logging
}  // namespace Utils
}  // namespace Aws
