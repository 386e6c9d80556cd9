/*
 * Wraps basic file operations and path splitting for wide strings, and finds out where the driver
 * library itself lies. Paths pass through ToAppNarrowName before they reach the C library. The
 * driver's location is looked up on first request, kept in one shared DriverPaths object and then
 * served from there by the three getters.
 */
#include "Support/FileSystemUtils.h"

#include "NarrowName.h"

#include "Support/CriticalSection.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
// The driver library's location, filled once under its lock.
struct DriverPaths
{
    orlek_wstring m_driverBinaryPath;
    orlek_wstring m_driverDirectoryPath;
    orlek_wstring m_driverLibFileName;
    CriticalSection m_lock{LockRank::FILE_SYSTEM};
};

DriverPaths& GetDriverPaths()
{
    // A function-local static is built on first use, so the paths and their lock exist whenever a
    // getter needs them.
    static DriverPaths s_paths;
    return s_paths;
}
}  // namespace

// Returns 0 on success and a nonzero value on failure, with the reason in errno. On POSIX systems
// this also removes an empty directory.
int FileSystemUtils::RemoveFile(const orlek_wstring& in_path)
{
    return std::remove(ToAppNarrowName(in_path).c_str());
}

int FileSystemUtils::RenameFile(const orlek_wstring& in_from, const orlek_wstring& in_to)
{
    return std::rename(ToAppNarrowName(in_from).c_str(), ToAppNarrowName(in_to).c_str());
}

// The directory keeps its trailing slash: "/a/b.txt" gives "/a/" and "b.txt", while "b.txt" gives
// "" and "b.txt". out_directory must not be the same object as in_path, because it is written
// before in_path is read for the file name.
void FileSystemUtils::SplitPath(const orlek_wstring& in_path, orlek_wstring& out_directory,
                                orlek_wstring& out_fileName)
{
    const std::int32_t slash = in_path.IsNull() ? -1 : in_path.FindLast(orlek_wstring("/"));
    if (slash < 0)
    {
        out_directory = orlek_wstring("");
        out_fileName = in_path.IsNull() ? orlek_wstring("") : in_path;
        return;
    }
    out_directory = in_path.Substr(0, slash + 1);
    out_fileName = in_path.Substr(slash + 1);
    if (out_fileName.IsNull())
    {
        out_fileName = orlek_wstring("");
    }
}

// Splits at the last period, which stays with the extension: "archive.tar.gz" gives "archive.tar"
// and ".gz". The caller must have removed any directory part first.
void FileSystemUtils::SplitFilenameExt(const orlek_wstring& in_baseName, orlek_wstring& out_stem,
                                       orlek_wstring& out_extension)
{
    ORLEK_ASSERT(-1 == in_baseName.Find(orlek_wstring("/")));
    ORLEK_ASSERT(-1 == in_baseName.Find(orlek_wstring("\\")));
    const std::int32_t period = in_baseName.FindLast(orlek_wstring("."));
    if (period >= 2)
    {
        out_stem = in_baseName.Substr(0, period);
        out_extension = in_baseName.Substr(period);
        return;
    }
    out_stem = in_baseName.IsNull() ? orlek_wstring("") : in_baseName;
    out_extension = orlek_wstring("");
}

// Creates only the innermost directory, so its parents must exist already; otherwise mkdir fails
// and this throws. A path without a slash needs no directory and returns early.
void FileSystemUtils::CreateFileDirectory(const orlek_wstring& in_path)
{
    orlek_wstring directory;
    orlek_wstring fileName;
    SplitPath(in_path, directory, fileName);
    if (directory.IsEmpty())
    {
        return;
    }
    const std::string narrow = ToAppNarrowName(directory);
    // Owner-only: the files below it hold SQL text.
    const int result = mkdir(narrow.c_str(), S_IRWXU);
    // Saved at once, since later calls could overwrite errno before it is tested and reported.
    const int error = errno;
    // EEXIST counts as success, so repeated calls, or two processes creating the directory at
    // once, do not fail.
    if ((0 == result) || (EEXIST == error))
    {
        return;
    }
    ORLEK_THROW(ProductException(MSG_KEY("CannotOpenFile"),
                                 {in_path, NumberConverter::ConvertInt32ToWString(error)}));
}

const orlek_wstring& DirectoryUtil::GetDirectoryPath()
{
    DriverPaths& paths = GetDriverPaths();
    {
        CriticalSectionLock lock(paths.m_lock);
        // A null directory path marks the location as not yet found, so a failed lookup is tried
        // again on the next call.
        if (paths.m_driverDirectoryPath.IsNull())
        {
            // This ends in ExtractDriverLibDirPathAndLibFileName, which takes the same lock again
            // on this thread, so CriticalSection has to allow recursive locking.
            ReadDriverLibDirPathAndLibFileName();
        }
    }
    return paths.m_driverDirectoryPath;
}

void DirectoryUtil::ReadDriverLibDirPathAndLibFileName()
{
    Dl_info info;
    // Looking up the address of a function in this library makes dladdr report the driver's own
    // file, not the host program's.
    if ((0 != dladdr(reinterpret_cast<void*>(&DirectoryUtil::ReadDriverLibDirPathAndLibFileName), &info)) &&
        (nullptr != info.dli_fname))
    {
        ExtractDriverLibDirPathAndLibFileName(orlek_wstring(info.dli_fname));
    }
}

// Sets all three paths together under the lock. A path without a slash stores nothing, leaving the
// location unset.
void DirectoryUtil::ExtractDriverLibDirPathAndLibFileName(const orlek_wstring& in_path)
{
    const std::int32_t slash = in_path.FindLast(orlek_wstring("/"));
    if (slash < 0)
    {
        return;
    }
    DriverPaths& paths = GetDriverPaths();
    CriticalSectionLock lock(paths.m_lock);
    paths.m_driverBinaryPath = in_path;
    paths.m_driverDirectoryPath = in_path.Substr(0, slash + 1);
    paths.m_driverLibFileName = in_path.Substr(slash + 1);
}

const orlek_wstring& DirectoryUtil::GetDriverBinaryPath()
{
    // Called only for its side effect of filling the shared paths; the returned directory is
    // ignored.
    GetDirectoryPath();
    return GetDriverPaths().m_driverBinaryPath;
}

const orlek_wstring& DirectoryUtil::GetDriverLibFileName()
{
    GetDirectoryPath();
    return GetDriverPaths().m_driverLibFileName;
}
}  // namespace Support
}  // namespace Orlek
