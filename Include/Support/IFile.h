#pragma once

#include "Support/FileOpenMode.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IFile
{
public:
    enum SeekDirection : std::int32_t
    {
        SEEKDIR_FORWARD = 1,
        SEEKDIR_BACKWARD = 2,
        SEEKDIR_BEGIN = 3,
        SEEKDIR_END = 4
    };

    virtual ~IFile() {}

    virtual bool IsOpen() const = 0;

    virtual void Flush() = 0;

    virtual const orlek_wstring& GetName() const = 0;

    // -1 on failure.
    virtual std::int64_t GetPosition() = 0;

    // The count read, or -1.
    virtual std::int64_t Read(void* io_buffer, std::int64_t in_size) = 0;

    virtual bool ReOpen(FileOpenMode in_mode) = 0;

    // The new position, or -1.
    virtual std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) = 0;

    // The count written, or -1.
    virtual std::int64_t Write(const void* in_buffer, std::int64_t in_size) = 0;

    // The new size, or -1.
    virtual std::int64_t Extend(std::int64_t in_size) = 0;

    virtual void Clear() = 0;

    virtual void Close() = 0;
};
}  // namespace Support
}  // namespace Orlek
