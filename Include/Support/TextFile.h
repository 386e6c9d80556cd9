#pragma once

#include "Support/BinaryFile.h"

#include <cstdarg>
#include <string>

namespace Orlek
{
namespace Support
{
// A BinaryFile with line reading and formatted writing. Lines are bytes in
// the file's own encoding; only a line feed ends a line.
class TextFile : public IFile
{
public:
    TextFile(const orlek_wstring& in_fileName, FileOpenMode in_mode, ILogger* in_logger,
             bool in_throwOnOpenError);

    ~TextFile() override;

    bool IsOpen() const override { return m_file.IsOpen(); }
    void Flush() override { m_file.Flush(); }
    const orlek_wstring& GetName() const override { return m_file.GetName(); }
    std::int64_t GetPosition() override { return m_file.GetPosition(); }
    std::uint64_t GetSize() { return m_file.GetSize(); }
    std::int64_t Read(void* io_buffer, std::int64_t in_size) override
    {
        return m_file.Read(io_buffer, in_size);
    }
    std::int64_t Write(const void* in_buffer, std::int64_t in_size) override
    {
        return m_file.Write(in_buffer, in_size);
    }
    std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) override
    {
        return m_file.Seek(in_offset, in_direction);
    }
    bool ReOpen(FileOpenMode in_mode) override { return m_file.ReOpen(in_mode); }
    void Clear() override { m_file.Clear(); }
    void Close() override { m_file.Close(); }

    // Not supported for text files: reported, -1.
    std::int64_t Extend(std::int64_t in_size) override;

    // Reads the next line without its line feed; false at the end of the
    // file with nothing read. A read error throws "IOError".
    bool ReadLine(std::string& out_line);

    // Formats straight into the file; a failure throws "IOError".
    void WriteFormattedString(const char* in_format, va_list in_args) __attribute__((format(printf, 2, 0)));

    // Writes one line feed; a failure throws "IOError".
    void WriteLine();

private:
    BinaryFile m_file;
};
}  // namespace Support
}  // namespace Orlek
