// A logger that keeps every line written to it, for tests that check log output.
#include "fakes/Support/RecordingLogger.h"

#include <utility>

#include "Support/ErrorException.h"

#include <cstdio>

namespace Orlek
{
namespace Fake
{

// Turns each logging call into a Line held in memory, so that a test can ask afterwards what was
// logged. The printf-style methods go through RECORD_LINE to Record, which formats the text, while
// the other two build their Line themselves; both ways end in Add, the one place here that
// appends. Add and the three readers take m_lock, so lines from several threads stay whole, in the
// order they got the lock. Nothing here looks at m_level, so lines below the set level are kept
// too.
#define RECORD_LINE(level)                                                \
    do                                                                    \
    {                                                                     \
        va_list args;                                                     \
        va_start(args, in_format);                                        \
        Record((level), in_className, in_functionName, in_format, args);  \
        va_end(args);                                                     \
    } while (0)

void RecordingLogger::LogDebug(const char*, const char* in_className, const char* in_functionName,
                               const char* in_format, ...)
{
    // va_start must run inside the variadic function itself, so the macro expands here and relies
    // on the parameters being named alike in every method that uses it.
    RECORD_LINE(Support::LOG_DEBUG);
}

void RecordingLogger::LogError(const char*, const char* in_className, const char* in_functionName,
                               const Support::ErrorException& in_exception)
{
    // Goes to Add without formatting, so a percent sign in the exception's text is stored as it
    // is.
    Add({Support::LOG_ERROR, in_className, in_functionName,
                       in_exception.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8)});
}

void RecordingLogger::LogError(const char*, const char* in_className, const char* in_functionName,
                               const char* in_format, ...)
{
    RECORD_LINE(Support::LOG_ERROR);
}

void RecordingLogger::LogFatal(const char*, const char* in_className, const char* in_functionName,
                               const char* in_format, ...)
{
    RECORD_LINE(Support::LOG_FATAL);
}

void RecordingLogger::LogFunctionEntrance(const char*, const char* in_className, const char* in_functionName)
{
    // Stored at trace level, so Texts(LOG_TRACE) returns these entries among those of LogTrace.
    Add({Support::LOG_TRACE, in_className, in_functionName, "Entering function"});
}

void RecordingLogger::LogInfo(const char*, const char* in_className, const char* in_functionName,
                              const char* in_format, ...)
{
    RECORD_LINE(Support::LOG_INFO);
}

void RecordingLogger::LogTrace(const char*, const char* in_className, const char* in_functionName,
                               const char* in_format, ...)
{
    RECORD_LINE(Support::LOG_TRACE);
}

void RecordingLogger::LogWarning(const char*, const char* in_className, const char* in_functionName,
                                 const char* in_format, ...)
{
    RECORD_LINE(Support::LOG_WARNING);
}

#undef RECORD_LINE

void RecordingLogger::Record(Support::LogLevel in_level, const char* in_className, const char* in_functionName,
                             const char* in_format, va_list in_args)
{
    // Measuring uses up a va_list, so it works on a copy and leaves in_args for the second pass.
    va_list copy;
    va_copy(copy, in_args);
    const int length = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
    {
        // For "id %d" with 42 the length is 5: the buffer size passed is 6, and the terminator
        // falls on the string's own. A negative length, a formatting error, skips this and records
        // an empty text.
        std::vsnprintf(&text[0], text.size() + 1, in_format, in_args);
    }
    Add({in_level, in_className, in_functionName, text});
}

void RecordingLogger::Add(Line&& io_line)
{
    Support::CriticalSectionLock lock(m_lock);
    m_lines.push_back(std::move(io_line));
}

std::vector<std::string> RecordingLogger::Texts(Support::LogLevel in_level) const
{
    Support::CriticalSectionLock lock(m_lock);
    std::vector<std::string> texts;
    for (const Line& line : m_lines)
    {
        if (line.m_level == in_level)
        {
            texts.push_back(line.m_text);
        }
    }
    return texts;
}

bool RecordingLogger::Contains(const std::string& in_part) const
{
    Support::CriticalSectionLock lock(m_lock);
    for (const Line& line : m_lines)
    {
        if (std::string::npos != line.m_text.find(in_part))
        {
            return true;
        }
    }
    return false;
}

std::string RecordingLogger::Dump() const
{
    Support::CriticalSectionLock lock(m_lock);
    std::string all;
    for (const Line& line : m_lines)
    {
        all += line.m_className + "::" + line.m_functionName + ": " + line.m_text + "\n";
    }
    return all;
}

}  // namespace Fake
}  // namespace Orlek
