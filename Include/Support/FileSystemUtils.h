#pragma once

#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace Support
{
// Names are converted in the application's narrow encoding.
class FileSystemUtils
{
public:
    // 0 on success, -1 on failure; nothing is reported.
    static int RemoveFile(const orlek_wstring& in_path);
    static int RenameFile(const orlek_wstring& in_from, const orlek_wstring& in_to);

    // The directory up to and including the last "/", and the rest.
    static void SplitPath(const orlek_wstring& in_path, orlek_wstring& out_directory,
                          orlek_wstring& out_fileName);

    // The extension starts at the last period when that period stands at
    // index 2 or later; the base name must hold neither "/" nor "\".
    static void SplitFilenameExt(const orlek_wstring& in_baseName, orlek_wstring& out_stem,
                                 orlek_wstring& out_extension);

    // Creates the path's directory (one level, mode 0755); a failure other
    // than an existing directory throws "CannotOpenFile".
    static void CreateFileDirectory(const orlek_wstring& in_path);
};

// Where the loaded driver library lies, found once per process.
class DirectoryUtil
{
public:
    // The library's directory, ending in "/"; the null string while unknown.
    static const orlek_wstring& GetDirectoryPath();

    static void ReadDriverLibDirPathAndLibFileName();
    static void ExtractDriverLibDirPathAndLibFileName(const orlek_wstring& in_path);

    static const orlek_wstring& GetDriverBinaryPath();
    static const orlek_wstring& GetDriverLibFileName();
};
}  // namespace Support
}  // namespace Orlek
