#pragma once

#include "DSI/DSILogger.h"
#include "Support/SharedPtr.h"

#include <string>

namespace Orlek
{
namespace Support
{
class FileHandler;
}

namespace DSI
{

// Writes each line to a size-limited, rotated log file below "LogPath";
// lines that cannot be written go to the standard error of the library's load (Support/StdErr.h).
class DSIFileLogger : public DSILogger
{
public:
    // The file is created by the first line that passes the filters.
    explicit DSIFileLogger(const std::string& in_fileName);
    ~DSIFileLogger() override;

    DSIFileLogger(const DSIFileLogger&) = delete;
    DSIFileLogger& operator=(const DSIFileLogger&) = delete;

    void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                 const char* in_functionName, const char* in_format, va_list in_args) override
        __attribute__((format(printf, 6, 0)));

    // Appends the line's prefix (time, level, thread, class::function) and the
    // caller's format to io_format.
    virtual void CreateFormatString(Support::LogLevel in_level, const char* in_namespace,
                                    const char* in_className, const char* in_functionName,
                                    const char* in_format, std::string& io_format);

    static const std::uint64_t DEFAULT_MAX_FILE_SIZE = 20971520;
    static const std::uint32_t DEFAULT_MAX_FILE_COUNT = 50;

private:
    Support::SharedPtr<Support::FileHandler> m_fileHandler;
};

}  // namespace DSI
}  // namespace Orlek
