/*
 * Writes driver log lines through a file handler with limits on file size and count, and falls
 * back to standard error when a line could not be written. LogLine puts time, level, thread and
 * function in front of the caller's format, and the handler then expands the whole with the
 * caller's arguments in one pass. Path and limits are read from the settings once, when the logger
 * is constructed.
 */
#include "DSI/DSIFileLogger.h"

#include "Support/ErrorException.h"
#include "Support/FileHandler.h"
#include "Support/OrlekSettingReader.h"
#include "Support/StdErr.h"
#include "Support/Thread.h"
#include "Support/TraceError.h"

#include <sys/time.h>
#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace Orlek
{
namespace DSI
{

namespace
{

// Month names are fixed English abbreviations: log lines never depend on the
// application's locale.
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A name placed into a format text: its percent signs must stay literal.
void AppendEscaped(const char* in_text, std::string& io_format)
{
    // Null counts as empty text. "a%b" is stored as "a%%b", which prints as "a%b" again; a single
    // sign would consume one of the caller's arguments.
    for (const char* at = (nullptr == in_text) ? "" : in_text; '\0' != *at; ++at)
    {
        io_format += *at;
        if ('%' == *at)
        {
            io_format += '%';
        }
    }
}

}  // namespace

DSIFileLogger::DSIFileLogger(const std::string& in_fileName)
{
    // The two parts are joined as they are; no separator is added here.
    const std::string path = Support::OrlekSettingReader::GetLogPath() + in_fileName;
    const std::uint64_t maxSize = Support::FileHandler::ConvertStringToMaxFileSize(
        Support::OrlekSettingReader::GetLogFileSize(), DEFAULT_MAX_FILE_SIZE);
    const std::uint32_t maxCount = Support::FileHandler::ConvertStringToMaxFileCount(
        Support::OrlekSettingReader::GetLogFileCount(), DEFAULT_MAX_FILE_COUNT);
    m_fileHandler = Support::SharedPtr<Support::FileHandler>(
        new Support::FileHandler(Support::orlek_wstring(path), maxSize, maxCount));
}

DSIFileLogger::~DSIFileLogger() {}

// The namespace parameter is unnamed because it does not appear in the line.
void DSIFileLogger::CreateFormatString(Support::LogLevel in_level, const char*, const char* in_className,
                                       const char* in_functionName, const char* in_format,
                                       std::string& io_format)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm local;
    const time_t seconds = now.tv_sec;
    // Fills the local struct instead of the static buffer that localtime shares between threads.
    localtime_r(&seconds, &local);
    char timeText[64];
    // Microseconds are cut, not rounded, to milliseconds: month index 2, day 7 and 42999
    // microseconds at 14:05:09 give "Mar 07 14:05:09.042".
    snprintf(timeText, sizeof(timeText), "%s %02d %02d:%02d:%02d.%03d", MONTHS[local.tm_mon % 12],
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
    char threadText[32];
    snprintf(threadText, sizeof(threadText), "%" PRIu32, Support::Thread::GetThreadId());

    io_format += timeText;
    io_format += ' ';
    io_format += ConvertLogLevelToCString(in_level);
    io_format += ' ';
    io_format += threadText;
    io_format += ' ';
    AppendEscaped(in_className, io_format);
    io_format += "::";
    AppendEscaped(in_functionName, io_format);
    io_format += ": ";
    // Appended without escaping, since its conversions are meant to consume the caller's
    // arguments.
    io_format += (nullptr == in_format) ? "" : in_format;
}

void DSIFileLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_format, va_list in_args)
{
    std::string format;
    format.reserve(256);
    CreateFormatString(in_level, in_namespace, in_className, in_functionName, in_format, format);

    // Stays false when the handler cannot write, reports failure or throws, and each of these
    // leads to the fallback below.
    bool written = false;
    try
    {
        if (m_fileHandler->CanWrite())
        {
            va_list args;
            // Reading goes through a copy, because the fallback may have to walk in_args from the
            // start again.
            va_copy(args, in_args);
            written = m_fileHandler->WriteFormattedLine(format.c_str(), args, false);
            va_end(args);
        }
    }
    catch (...)
    {
        // The exception ends here, so a failing log file does not interrupt the operation being
        // logged.
        ORLEK_TRACE(
            1, "WriteFormattedLine: %s",
            Support::ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(Support::ENC_UTF8).c_str());
    }
    if (!written)
    {
        va_list args;
        va_copy(args, in_args);
        // Uses the caller's own format, so this output lacks the time, level, thread and function
        // prefix.
        Support::StdErr::VPrintLine(in_format, args);
        va_end(args);
    }
}

}  // namespace DSI
}  // namespace Orlek
