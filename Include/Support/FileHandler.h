#pragma once

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/FileOpenMode.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/orlek_wstring.h"

#include <cstdarg>
#include <cstdint>

namespace Orlek
{
namespace Support
{
class TextFile;

// Owns one log file: opens it on first use, appends lines under its lock and
// rotates it at a size limit, keeping a bounded number of numbered older
// files ("driver.1.log" is newer than "driver.2.log").
class FileHandler : public ThreadSafeSharedObject
{
public:
    // in_maxFileSize 0 means no limit; in_maxFileCount counts the live file
    // and the older ones, and 0 throws InvalidArgumentException.
    FileHandler(const orlek_wstring& in_filePath, std::uint64_t in_maxFileSize,
                std::uint32_t in_maxFileCount);

    ~FileHandler() override;

    // Opens the file when no open has succeeded yet; whether a file is open.
    bool CanWrite();

    // Writes one line, flushes it and rotates when the file reached the
    // limit; true when the line was written.
    bool WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError)
        __attribute__((format(printf, 2, 0)));

    // "20M", "20 MB", "1.5k", "20971520"; anything unusable gives the default.
    static std::uint64_t ConvertStringToMaxFileSize(const std::string& in_text, std::uint64_t in_default);

    // Digits with an optional "+"; 0 and anything unusable give the default.
    static std::uint32_t ConvertStringToMaxFileCount(const std::string& in_text, std::uint32_t in_default);

private:
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    bool OpenFile(FileOpenMode in_mode, bool in_throwOnError);
    void RotateLogFiles();
    std::uint32_t FindOldestExistingFile(const orlek_wstring& in_directory);
    orlek_wstring NumberedName(std::int64_t in_number) const;

    bool m_openCalled;
    std::uint64_t m_maxFileSize;
    std::uint32_t m_maxFileCount;
    std::int64_t m_highestFileNumber;
    CriticalSection m_lock{LockRank::LOG};
    orlek_wstring m_filePath;
    AutoPtr<TextFile> m_textFile;
    orlek_wstring m_directory;
    orlek_wstring m_baseName;
    orlek_wstring m_extension;
};
}  // namespace Support
}  // namespace Orlek
