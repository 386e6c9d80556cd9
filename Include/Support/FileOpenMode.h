#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
enum FileOpenMode : std::int32_t
{
    OPENMODE_READONLY = 1,       // "rb"
    OPENMODE_WRITE_NEW = 2,      // "wb"
    OPENMODE_APPEND = 3,         // "ab"
    OPENMODE_READWRITE = 4,      // "r+b"
    OPENMODE_READWRITE_NEW = 5,  // "w+b"
    OPENMODE_READAPPEND = 6,     // "a+b"
    OPENMODE_SWAP = 7            // "w+b", and the name is removed right after opening
};

class FileUtils
{
public:
    // Writes the NUL-terminated stream mode text into a buffer of at least 4
    // bytes; a value outside 1 to 7 throws "UnrecognizedOpenMode".
    static void GetModeString(FileOpenMode in_mode, char* out_mode);

    // The mode's name as trace lines print it.
    static const char* GetModeName(FileOpenMode in_mode);
};
}  // namespace Support
}  // namespace Orlek
