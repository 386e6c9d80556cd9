#include "Support/StdErr.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace StdErr
{
namespace
{

// The identity of fd 2 at load; plain data with constant initialisation, filled by the load hook below
// before any other code of the library runs, and only read afterwards.
struct LoadTimeStdErr
{
    bool m_isOpen;
    dev_t m_device;
    ino_t m_inode;
};
LoadTimeStdErr s_loadTime = {false, 0, 0};

__attribute__((constructor)) void NoteStdErrAtLoad()
{
    AdoptCurrentStdErr();
}

// Whether the open file behind fd 2 is the load-time one; also whether it is a socket.
bool MatchesLoadTime(bool& out_isSocket)
{
    struct stat status;
    if (!s_loadTime.m_isOpen || (0 != fstat(STDERR_FILENO, &status)))
    {
        return false;
    }
    out_isSocket = S_ISSOCK(status.st_mode);
    return (status.st_dev == s_loadTime.m_device) && (status.st_ino == s_loadTime.m_inode);
}

// write() on a pipe or terminal whose reader is gone raises SIGPIPE, which ends a host that keeps the
// default action. The signal is blocked on this thread for the write, and the one the write raised, if it
// was not pending already, is taken before it is unblocked.
ssize_t WriteWithoutSigPipe(const char* in_bytes, std::size_t in_length)
{
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    if (0 != pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous))
    {
        return -1;
    }
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool wasPending = (1 == sigismember(&pending, SIGPIPE));
    ssize_t written = 0;
    do
    {
        written = write(STDERR_FILENO, in_bytes, in_length);
    } while ((written < 0) && (EINTR == errno));
    const int error = errno;
    if ((written < 0) && (EPIPE == error) && !wasPending)
    {
        const struct timespec now = {0, 0};
        while ((sigtimedwait(&pipeOnly, nullptr, &now) < 0) && (EINTR == errno))
        {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

}  // namespace

void AdoptCurrentStdErr()
{
    struct stat status;
    s_loadTime = (0 == fstat(STDERR_FILENO, &status)) ? LoadTimeStdErr{true, status.st_dev, status.st_ino}
                                                      : LoadTimeStdErr{false, 0, 0};
}

bool IsLoadTimeStdErr()
{
    bool isSocket = false;
    return MatchesLoadTime(isSocket);
}

void Write(const char* in_bytes, std::size_t in_length)
{
    const int savedErrno = errno;
    bool isSocket = false;
    if (!MatchesLoadTime(isSocket))
    {
        return;
    }
    while (0 != in_length)
    {
        const ssize_t written = isSocket ? send(STDERR_FILENO, in_bytes, in_length, MSG_NOSIGNAL)
                                         : WriteWithoutSigPipe(in_bytes, in_length);
        if (written < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            break;
        }
        in_bytes += written;
        in_length -= static_cast<std::size_t>(written);
    }
    errno = savedErrno;
}

void VPrintLine(const char* in_format, va_list in_args)
{
    va_list copy;
    va_copy(copy, in_args);
    const int needed = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    if (needed < 0)
    {
        return;
    }
    std::vector<char> text(static_cast<std::size_t>(needed) + 2);
    std::vsnprintf(text.data(), text.size(), in_format, in_args);
    text[static_cast<std::size_t>(needed)] = '\n';
    Write(text.data(), static_cast<std::size_t>(needed) + 1);
}

void PrintLine(const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    VPrintLine(in_format, args);
    va_end(args);
}

}  // namespace StdErr
}  // namespace Support
}  // namespace Orlek
