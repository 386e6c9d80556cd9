#pragma once

#include "Support/IFile.h"

#include <cstdio>

namespace Orlek
{
namespace Support
{
class ILogger;

// A file over a buffered C stream. Failures are traced and logged and show in
// the results; only the stated operations throw.
class BinaryFile : public IFile
{
public:
    // Opens at once. With in_throwOnOpenError a failed open throws
    // "CannotOpenFile"; otherwise the file stays closed. in_logger may be null.
    BinaryFile(const orlek_wstring& in_fileName, FileOpenMode in_mode, ILogger* in_logger,
               bool in_throwOnOpenError);

    ~BinaryFile() override;

    bool IsOpen() const override { return nullptr != m_file; }

    void Flush() override;

    const orlek_wstring& GetName() const override { return m_fileName; }

    std::int64_t GetPosition() override;

    std::int64_t Read(void* io_buffer, std::int64_t in_size) override;

    bool ReOpen(FileOpenMode in_mode) override;

    std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) override;

    std::int64_t Write(const void* in_buffer, std::int64_t in_size) override;

    std::int64_t Extend(std::int64_t in_size) override;

    void Clear() override;

    void Close() override;

    // Removes the file's name, then closes it.
    virtual void Delete();

    // Size in bytes from a status query on the name; 0 when that fails.
    std::uint64_t GetSize();

    void TruncateAtCurrent();

    int GetFD();

    // The stream, for formatted writing by TextFile.
    std::FILE* GetStream() const { return m_file; }

    // Reports a failure through the trace facility and the logger.
    void ReportError(const char* in_className, const char* in_function, const char* in_format, ...)
        __attribute__((format(printf, 4, 5)));

    // Reports a debug message the same way, with a trace at in_level.
    void ReportDebug(int in_level, const char* in_className, const char* in_function, const char* in_format,
                     ...) __attribute__((format(printf, 5, 6)));

    // The name as UTF-8, for messages.
    const char* GetNameForMessages() const { return m_nameUtf8.c_str(); }

private:
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool DoDelete();
    bool ReportNotOpen(const char* in_function);

    std::int32_t m_writeState;
    orlek_wstring m_fileName;
    std::FILE* m_file;
    ILogger* m_logger;
    bool m_shouldDeleteOnClose;
    std::string m_nameUtf8;
};
}  // namespace Support
}  // namespace Orlek
