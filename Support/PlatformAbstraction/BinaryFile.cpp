/*
 * Wraps a stdio stream for binary files, opened by the constructor in one of several modes and
 * closed by Close or the destructor. Modes that write pass through a stricter open than plain
 * reading, and a swap file loses its name as soon as it is open. The stream pointer is the shared
 * state: it is null after a failed open or a close, and methods that use the stream test it first.
 * Failures go to trace and logger; reading, writing and seeking then return a value, while
 * flushing and truncating throw.
 */
#include "Support/BinaryFile.h"

#include "NarrowName.h"

#include "Support/ErrorException.h"
#include "Support/FileSystemUtils.h"
#include "Support/ICUUtils.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace
{
const char* const NAMESPACE_NAME = "Orlek::Support";
const char* const CLASS_NAME = "BinaryFile";

// Asks the open stream rather than the name, so the answer concerns the very file that was opened.
// A failing fstat counts as not a directory.
bool IsDirectory(std::FILE* in_file)
{
    struct stat status;
    return (0 == fstat(fileno(in_file), &status)) && S_ISDIR(status.st_mode);
}

std::string OpenName(const orlek_wstring& in_name)
{
    return ToNarrowName(in_name, ICUUtils::GetDefaultAnsiEncoding());
}

// Keeps the descriptor from being inherited by programs the process later starts with exec. The
// existing flags are read first so that only the one bit is added; a failure leaves the descriptor
// as it is.
void MarkCloseOnExec(std::FILE* in_file)
{
    const int fd = fileno(in_file);
    if (0 <= fd)
    {
        const int flags = fcntl(fd, F_GETFD);
        if (0 <= flags)
        {
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

// Formats in two passes: the first only measures, the second writes into a buffer of exactly that
// size. For "%d" with 123 the first pass yields 3, the buffer gets 4 chars for the terminating
// zero, and the string takes 3. An empty result or a format error gives an empty string.
std::string FormatVa(const char* in_format, va_list in_args)
{
    va_list copy;
    // The measuring pass consumes its argument list, so it works on a copy and leaves in_args for
    // the second pass.
    va_copy(copy, in_args);
    const int needed = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    if (needed <= 0)
    {
        return std::string();
    }
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), in_format, in_args);
    return std::string(text.data(), static_cast<std::size_t>(needed));
}

// Opens a file the driver writes: created readable by its owner only, never reached through a symlink
// (the last component), and only when it is a regular file of the effective user. A log folder is often
// one another local user can write (under /tmp, say), and the files hold SQL text. The checks come before
// any truncation, so that a planted file is left as it was. Null with errno set when refused.
std::FILE* OpenOwnFile(const std::string& in_name, FileOpenMode in_mode, const char* in_modeText)
{
    // Flags common to the modes; O_TRUNC is left out on purpose, and truncate remembers the wish
    // until the checks have passed.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_CREAT;
    bool truncate = false;
    switch (in_mode)
    {
        case OPENMODE_WRITE_NEW:
            flags |= O_WRONLY;
            truncate = true;
            break;
        case OPENMODE_APPEND:
            flags |= O_WRONLY | O_APPEND;
            break;
        case OPENMODE_READWRITE:
            // Read-write on an existing file: with O_CREAT removed, a missing file fails with
            // ENOENT, as "r+b" does in fopen.
            flags = (flags & ~O_CREAT) | O_RDWR;
            break;
        case OPENMODE_READAPPEND:
            flags |= O_RDWR | O_APPEND;
            break;
        // OPENMODE_READWRITE_NEW and OPENMODE_SWAP arrive here: readable, writable and emptied.
        default:
            flags |= O_RDWR;
            truncate = true;
            break;
    }
    // The permission bits apply only when this call creates the file; an existing one keeps its
    // own.
    const int fd = open(in_name.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0)
    {
        return nullptr;
    }
    struct stat status;
    int error = 0;
    // Examines the descriptor, not the name, so what is checked is also what gets truncated and
    // used, even if the name is pointed elsewhere meanwhile.
    if (0 != fstat(fd, &status))
    {
        error = errno;
    }
    else if (S_ISDIR(status.st_mode))
    {
        error = EISDIR;
    }
    else if (!S_ISREG(status.st_mode) || (status.st_uid != geteuid()))
    {
        error = EPERM;
    }
    else if (truncate && (0 != ftruncate(fd, 0)))
    {
        error = errno;
    }
    // From here the stream owns the descriptor, and fclose will close it too. A "w" mode does not
    // truncate in fdopen, which is why ftruncate did it above.
    std::FILE* file = (0 == error) ? fdopen(fd, in_modeText) : nullptr;
    if (nullptr == file)
    {
        // Keeps the first cause of failure. It is stored across close, which may overwrite errno,
        // and put back for the caller's message.
        error = (0 == error) ? errno : error;
        close(fd);
        errno = error;
    }
    return file;
}

[[noreturn]] void ThrowIOError()
{
    ORLEK_THROW(ProductException(MSG_KEY("IOError")));
}
}  // namespace

// Writes up to four chars, "r+b" plus the terminating zero, so out_mode must have room for them. A
// mode outside the range throws before the table is read.
void FileUtils::GetModeString(FileOpenMode in_mode, char* out_mode)
{
    // Indexed by mode minus one, so the order must follow the enum, starting at 1 for
    // OPENMODE_READONLY. The last entry gives a swap file the same string as a new read-write
    // file.
    static const char* const MODES[] = {"rb", "wb", "ab", "r+b", "w+b", "a+b", "w+b"};
    if ((in_mode < OPENMODE_READONLY) || (in_mode > OPENMODE_SWAP))
    {
        ORLEK_THROW(ProductException(MSG_KEY("UnrecognizedOpenMode")));
    }
    std::strcpy(out_mode, MODES[in_mode - 1]);
}

// Unlike GetModeString this never throws on a bad mode, so it can be used while building a
// message.
const char* FileUtils::GetModeName(FileOpenMode in_mode)
{
    static const char* const NAMES[] = {"OPENMODE_READONLY",  "OPENMODE_WRITE_NEW",     "OPENMODE_APPEND",
                                        "OPENMODE_READWRITE", "OPENMODE_READWRITE_NEW", "OPENMODE_READAPPEND",
                                        "OPENMODE_SWAP"};
    if ((in_mode < OPENMODE_READONLY) || (in_mode > OPENMODE_SWAP))
    {
        return "OPENMODE_INVALID";
    }
    return NAMES[in_mode - 1];
}

// An invalid mode aborts and an empty name throws, whatever in_throwOnOpenError says; that flag
// only governs a failed open. With it false the object is still constructed, without a stream, and
// later calls report that the file is not open.
BinaryFile::BinaryFile(const orlek_wstring& in_fileName, FileOpenMode in_mode, ILogger* in_logger,
                       bool in_throwOnOpenError)
    : m_writeState(0),
      m_fileName(in_fileName),
      m_file(nullptr),
      m_logger(in_logger),
      m_shouldDeleteOnClose(false),
      m_nameUtf8(in_fileName.GetAsAnsiString(ENC_UTF8))
{
    if ((in_mode < OPENMODE_READONLY) || (in_mode > OPENMODE_SWAP))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Invalid enum value: %d", static_cast<int>(in_mode));
    }
    // Zero for read-only, one otherwise; Flush uses it to skip files that cannot hold unwritten
    // data.
    m_writeState = (OPENMODE_READONLY == in_mode) ? 0 : 1;
    m_shouldDeleteOnClose = (OPENMODE_SWAP == in_mode);

    ReportDebug(3, CLASS_NAME, "BinaryFile", "opening file \"%s\" with openmode=%s", m_nameUtf8.c_str(),
                FileUtils::GetModeName(in_mode));

    if (in_fileName.IsNull() || in_fileName.IsEmpty())
    {
        ORLEK_THROW(ProductException(MSG_KEY("InvalidFileName")));
    }

    char mode[4];
    FileUtils::GetModeString(in_mode, mode);
    // Reading must not create folders as a side effect, so the directory step is left to the
    // writing modes.
    if (OPENMODE_READONLY != in_mode)
    {
        FileSystemUtils::CreateFileDirectory(in_fileName);
    }

    const std::string name = OpenName(in_fileName);
    m_file = (OPENMODE_READONLY == in_mode) ? std::fopen(name.c_str(), mode) : OpenOwnFile(name, in_mode, mode);
    if ((nullptr != m_file) && IsDirectory(m_file))
    {
        // A directory opens for reading here, but every read of it fails: it is no file.
        std::fclose(m_file);
        m_file = nullptr;
        errno = EISDIR;
    }
    if (nullptr != m_file)
    {
        // Needed for the fopen branch, whose mode string does not ask for close-on-exec;
        // OpenOwnFile has already set it.
        MarkCloseOnExec(m_file);
        // Removes a swap file's name while the stream stays open. On POSIX the contents live until
        // the last descriptor closes, so the space is released even if the process dies. A failed
        // unlink is only reported and the file remains usable.
        if (m_shouldDeleteOnClose && (0 != unlink(name.c_str())))
        {
            ReportError(CLASS_NAME, "BinaryFile", "unlink(\"%s\") failed: %s", m_nameUtf8.c_str(),
                        orlek_strerror(errno).c_str());
        }
        return;
    }

    const std::string reason = orlek_strerror(errno);
    if (in_throwOnOpenError)
    {
        ORLEK_THROW(ProductException(MSG_KEY("CannotOpenFile"), {in_fileName, orlek_wstring(reason)}));
    }
    ReportError(CLASS_NAME, "BinaryFile", "Failed to open file \"%s\": %s", m_nameUtf8.c_str(),
                reason.c_str());
}

BinaryFile::~BinaryFile()
{
    Close();
}

// Sends one message to the trace and, if its level admits errors, to the logger. Exceptions from
// either are caught here, so that a failing logger does not replace the I/O result the caller is
// about to return.
void BinaryFile::ReportError(const char* in_className, const char* in_function, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const std::string message = FormatVa(in_format, args);
    va_end(args);
    try
    {
        ORLEK_TRACE(1, "%s: %s", in_function, message.c_str());
        if ((nullptr != m_logger) && (LOG_ERROR <= m_logger->GetLogLevel()))
        {
            // Callers that pass an empty class name, such as DoDelete, are logged without a
            // namespace as well.
            m_logger->LogError(('\0' == in_className[0]) ? "" : NAMESPACE_NAME, in_className, in_function,
                               "%s", message.c_str());
        }
    }
    catch (...)
    {
        // Logging the exception may itself throw, hence the second guard, which falls back to a
        // fixed trace line.
        try
        {
            if (nullptr != m_logger)
            {
                ErrorException::LogCurrentException(m_logger, NAMESPACE_NAME, in_className, in_function);
            }
            if (0 != orlek_trace_mode)
            {
                ORLEK_TRACE(1, "Exception: %s",
                            ErrorException::GetCurrentExceptionMessage().GetAsAnsiString(ENC_UTF8).c_str());
            }
        }
        catch (...)
        {
            ORLEK_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}

void BinaryFile::ReportDebug(int in_level, const char* in_className, const char* in_function,
                             const char* in_format, ...)
{
    // Both destinations are settled before formatting, so a message nobody wants costs no string
    // building. A logger that throws when asked for its level counts as not interested.
    const bool traced = orlek_trace_enabled(in_level);
    bool logged = false;
    try
    {
        logged = (nullptr != m_logger) && (LOG_DEBUG <= m_logger->GetLogLevel());
    }
    catch (...)
    {
    }
    if (!traced && !logged)
    {
        return;
    }
    va_list args;
    va_start(args, in_format);
    const std::string message = FormatVa(in_format, args);
    va_end(args);
    try
    {
        if (traced)
        {
            ::orlek_trace(in_level, in_function, __FILE__, __LINE__, "%s", message.c_str());
        }
        if (logged)
        {
            m_logger->LogDebug(NAMESPACE_NAME, in_className, in_function, "%s", message.c_str());
        }
    }
    catch (...)
    {
        try
        {
            ErrorException::LogCurrentException(m_logger, NAMESPACE_NAME, in_className, in_function);
        }
        catch (...)
        {
            ORLEK_TRACE(1, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}

// Returns true when there is no stream, after reporting it under the calling method's name;
// callers use it as an early exit and choose their own failure value.
bool BinaryFile::ReportNotOpen(const char* in_function)
{
    if (nullptr != m_file)
    {
        return false;
    }
    ReportError(CLASS_NAME, in_function, "File \"%s\" is not open!", m_nameUtf8.c_str());
    return true;
}

// May be called repeatedly: clearing the pointer keeps the destructor from closing the same stream
// twice after an explicit Close.
void BinaryFile::Close()
{
    if (nullptr != m_file)
    {
        ORLEK_TRACE(2, "Closing file \"%s\"", m_nameUtf8.c_str());
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool BinaryFile::DoDelete()
{
    if (0 != unlink(OpenName(m_fileName).c_str()))
    {
        ReportError("", "DoDelete", "unlink(\"%s\") failed: %s", m_nameUtf8.c_str(),
                    orlek_strerror(errno).c_str());
        return false;
    }
    return true;
}

// A swap file was unlinked when it was opened, so unlinking again would fail or hit another file
// that has since taken the name. For other files the name goes first and the stream is closed
// afterwards, which POSIX allows.
void BinaryFile::Delete()
{
    if (!m_shouldDeleteOnClose)
    {
        DoDelete();
    }
    Close();
}

void BinaryFile::Flush()
{
    // Tested before the open check, so flushing a read-only file does nothing and does not throw,
    // even once it is closed.
    if (0 == m_writeState)
    {
        ORLEK_TRACE(2, "No need to flush...");
        return;
    }
    if (ReportNotOpen("Flush"))
    {
        ThrowIOError();
    }
    if (0 != std::fflush(m_file))
    {
        // Saved before clearerr and the reporting calls, which may change errno. Clearing the
        // error flag lets later operations on the stream be judged on their own.
        const int error = errno;
        std::clearerr(m_file);
        ReportError(CLASS_NAME, "Flush", "fflush failed on \"%s\": %s", m_nameUtf8.c_str(),
                    orlek_strerror(error).c_str());
        ThrowIOError();
    }
}

// Gives the logical position, counting bytes still in the stdio buffer, or -1 on failure.
std::int64_t BinaryFile::GetPosition()
{
    if (ReportNotOpen("GetPosition"))
    {
        return -1;
    }
    const off_t position = ftello(m_file);
    if (position < 0)
    {
        const int error = errno;
        ReportError("", "DoFTellO", "ftello() failed on \"%s\": %s", m_nameUtf8.c_str(),
                    orlek_strerror(error).c_str());
        std::clearerr(m_file);
        return -1;
    }
    return static_cast<std::int64_t>(position);
}

// Returns the bytes actually read: with 10 bytes left and in_size 16 it returns 10, and 0 at the
// next call. A size of 0 gives 0 after a report; a null buffer, a negative size or a closed file
// gives -1. A read error midway still returns the count obtained, so a short count alone does not
// tell an error from the end of the file.
std::int64_t BinaryFile::Read(void* io_buffer, std::int64_t in_size)
{
    if (nullptr == io_buffer)
    {
        ReportError(CLASS_NAME, "Read", "!io_buffer on \"%s\"", m_nameUtf8.c_str());
        return -1;
    }
    if (in_size < 1)
    {
        ReportError(CLASS_NAME, "Read", "in_size(%lld) <= 0 on \"%s\"", static_cast<long long>(in_size),
                    m_nameUtf8.c_str());
        return (0 == in_size) ? 0 : -1;
    }
    if (ReportNotOpen("Read"))
    {
        return -1;
    }
    ORLEK_TRACE(3, "in_size=%lld on \"%s\"", static_cast<long long>(in_size), m_nameUtf8.c_str());
    const std::size_t got = std::fread(io_buffer, 1, static_cast<std::size_t>(in_size), m_file);
    if (got < static_cast<std::size_t>(in_size))
    {
        if (std::ferror(m_file))
        {
            ReportError(CLASS_NAME, "Read", "fread(%llu) returned %lld on \"%s\": %s",
                        static_cast<unsigned long long>(in_size), static_cast<long long>(got),
                        m_nameUtf8.c_str(), orlek_strerror(errno).c_str());
        }
        else
        {
            ORLEK_TRACE(4, "EOF on \"%s\"", m_nameUtf8.c_str());
        }
        // Clears the end-of-file mark along with any error, so a later Read tries the file again
        // and can see data appended in the meantime.
        std::clearerr(m_file);
    }
    ORLEK_TRACE(3, "ret=%lld on \"%s\"", static_cast<long long>(got), m_nameUtf8.c_str());
    return static_cast<std::int64_t>(got);
}

// Follows the same argument rules as Read. The count is what stdio accepted, which may still sit
// in its buffer; an error in passing it to the system can surface only at Flush.
std::int64_t BinaryFile::Write(const void* in_buffer, std::int64_t in_size)
{
    if (nullptr == in_buffer)
    {
        ReportError(CLASS_NAME, "Write", "!in_buffer on \"%s\"", m_nameUtf8.c_str());
        return -1;
    }
    if (in_size < 1)
    {
        ReportError(CLASS_NAME, "Write", "in_size(%lld) <= 0 on \"%s\"", static_cast<long long>(in_size),
                    m_nameUtf8.c_str());
        return (0 == in_size) ? 0 : -1;
    }
    if (ReportNotOpen("Write"))
    {
        return -1;
    }
    ORLEK_TRACE(3, "in_size=%lld on \"%s\"", static_cast<long long>(in_size), m_nameUtf8.c_str());
    const std::size_t put = std::fwrite(in_buffer, 1, static_cast<std::size_t>(in_size), m_file);
    if (put < static_cast<std::size_t>(in_size))
    {
        if (std::ferror(m_file))
        {
            ReportError(CLASS_NAME, "Write", "fwrite(%llu) returned %lld on \"%s\": %s",
                        static_cast<unsigned long long>(in_size), static_cast<long long>(put),
                        m_nameUtf8.c_str(), orlek_strerror(errno).c_str());
        }
        std::clearerr(m_file);
    }
    ORLEK_TRACE(3, "ret=%lld on \"%s\"", static_cast<long long>(put), m_nameUtf8.c_str());
    return static_cast<std::int64_t>(put);
}

// Turns direction and offset into an fseeko origin and returns the new absolute position, or -1.
// From position 100, SEEKDIR_BACKWARD with 10 becomes offset -10 from the current position and
// returns 90. For SEEKDIR_END the offset is added to the end as given, so a negative one lands
// inside the file.
std::int64_t BinaryFile::Seek(std::int64_t in_offset, SeekDirection in_direction)
{
    if (ReportNotOpen("Seek"))
    {
        return -1;
    }
    std::int64_t offset = in_offset;
    int origin = SEEK_SET;
    switch (in_direction)
    {
        case SEEKDIR_FORWARD:
            origin = SEEK_CUR;
            break;
        case SEEKDIR_BACKWARD:
            // The smallest 64-bit value has no positive counterpart, so negating it would
            // overflow.
            if (INT64_MIN == in_offset)
            {
                ReportError(CLASS_NAME, "Seek", "Can't negate smallest value on \"%s\"", m_nameUtf8.c_str());
                return -1;
            }
            offset = -in_offset;
            origin = SEEK_CUR;
            break;
        case SEEKDIR_BEGIN:
            origin = SEEK_SET;
            break;
        case SEEKDIR_END:
            origin = SEEK_END;
            break;
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Should never happen.");
    }
    if (0 != fseeko(m_file, static_cast<off_t>(offset), origin))
    {
        const int error = errno;
        ReportError("", "DoFSeekO", "fseeko(% lld, %d) on \"%s\" failed: %s", static_cast<long long>(offset),
                    origin, m_nameUtf8.c_str(), orlek_strerror(error).c_str());
        std::clearerr(m_file);
        return -1;
    }
    return GetPosition();
}

// Grows the file to in_size and never shrinks it. With 100 bytes, a request for 300 returns 300, a
// request for 100 changes nothing and returns 100, and one for 50 returns -1. Success leaves the
// position at the start of the file. A failing flush throws instead of returning -1.
std::int64_t BinaryFile::Extend(std::int64_t in_size)
{
    if (in_size < 0)
    {
        ReportError(CLASS_NAME, "Extend", "in_size < 0 on \"%s\"", m_nameUtf8.c_str());
        return -1;
    }
    if (ReportNotOpen("Extend"))
    {
        return -1;
    }
    // ftruncate works on the descriptor and knows nothing of stdio's buffer, so pending bytes are
    // written out before the size is measured.
    Flush();
    const std::int64_t size = Seek(0, SEEKDIR_END);
    if (size < 0)
    {
        return -1;
    }
    if (in_size < size)
    {
        ReportError(CLASS_NAME, "Extend", "in_size(%lld) < size(%lld)", static_cast<long long>(in_size),
                    static_cast<long long>(size));
        return -1;
    }
    if (Seek(0, SEEKDIR_BEGIN) < 0)
    {
        return -1;
    }
    if (in_size == size)
    {
        return in_size;
    }
    // The added range reads as zeros.
    if (0 != ftruncate(fileno(m_file), static_cast<off_t>(in_size)))
    {
        ReportError(CLASS_NAME, "Extend", "ftruncate(%llu) failed on \"%s\": %s",
                    static_cast<unsigned long long>(in_size), m_nameUtf8.c_str(),
                    orlek_strerror(errno).c_str());
        return -1;
    }
    return in_size;
}

// Empties the file by cutting it at position 0, which also leaves the position there for the next
// write.
void BinaryFile::Clear()
{
    Seek(0, SEEKDIR_BEGIN);
    TruncateAtCurrent();
}

// Drops everything after the current position: at 40 in a file of 100 bytes, 40 remain. Buffered
// writes go out first, so that they are not written after the cut.
void BinaryFile::TruncateAtCurrent()
{
    Flush();
    const std::int64_t position = GetPosition();
    if ((position < 0) || (0 != ftruncate(fileno(m_file), static_cast<off_t>(position))))
    {
        ORLEK_TRACE(1, "ftruncate(%lld) failed on \"%s\": %s", static_cast<long long>(position),
                    m_nameUtf8.c_str(), orlek_strerror(errno).c_str());
        // A failed cut at position 0 means the file could not be emptied and gets its own message;
        // other positions, including the -1 of a failed GetPosition, give the general I/O error.
        if (0 != position)
        {
            ThrowIOError();
        }
        ORLEK_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, MSG_KEY("CannotClearFile"), -1, -1));
    }
}

// Lends the descriptor: the stream still owns it, so callers must not close it. Bytes written
// through this object may not be visible through it until Flush.
int BinaryFile::GetFD()
{
    const int fd = (nullptr == m_file) ? -1 : fileno(m_file);
    if (fd < 0)
    {
        ReportError(CLASS_NAME, "GetFD", "fileno() failed on \"%s\": %s", m_nameUtf8.c_str(),
                    orlek_strerror(errno).c_str());
        ThrowIOError();
    }
    return fd;
}

// Opens the same name again in another mode, reusing the stream object. A bad mode throws, while
// the other refusals return false. A swap file is turned down because its name was removed at
// opening, so there is nothing to open again.
bool BinaryFile::ReOpen(FileOpenMode in_mode)
{
    char mode[4];
    FileUtils::GetModeString(in_mode, mode);
    if (ReportNotOpen("ReOpen"))
    {
        return false;
    }
    if (m_shouldDeleteOnClose)
    {
        ReportError(CLASS_NAME, "ReOpen", "m_shouldDeleteOnClose on \"%s\"", m_nameUtf8.c_str());
        return false;
    }
    std::FILE* reopened = std::freopen(OpenName(m_fileName).c_str(), mode, m_file);
    if (nullptr == reopened)
    {
        // The system has closed the old stream: the file counts as closed.
        m_file = nullptr;
        ReportError(CLASS_NAME, "ReOpen", "freopen(\"%s\", \"%s\") failed: %s", m_nameUtf8.c_str(), mode,
                    orlek_strerror(errno).c_str());
        return false;
    }
    m_file = reopened;
    // The descriptor behind the stream may be a new one without the flag, so it is set again.
    MarkCloseOnExec(m_file);
    m_writeState = (OPENMODE_READONLY == in_mode) ? 0 : 1;
    return true;
}

// Asks by name, so it works after Close as well, but bytes still in the stdio buffer are not
// counted. Zero stands for both an empty file and a failed stat; only the report tells them apart.
std::uint64_t BinaryFile::GetSize()
{
    struct stat status;
    const std::string name = ToAppNarrowName(m_fileName);
    if (0 != stat(name.c_str(), &status))
    {
        ReportError(CLASS_NAME, "GetSize", "stat(\"%s\") failed: %s", m_nameUtf8.c_str(),
                    orlek_strerror(errno).c_str());
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}
}  // namespace Support
}  // namespace Orlek
