// One receive, one send or a close on a socket, traced.
#include "Support/Sockets.h"

#include "Support/Trace.h"

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace
{

// The result of a failed call: -2 would block, -1 any other error, 0 none reported.
int GetSockErr(int in_errno)
{
    const int result = (EAGAIN == in_errno) ? -2 : ((0 != in_errno) ? -1 : 0);
    if (0 != orlek_trace_mode)
    {
        ::orlek_trace(4, "getSockErr", __FILE__, __LINE__, "err = %d ", in_errno);
    }
    return result;
}

template <typename t_Call>
int Transfer(int in_socket, const void* in_buffer, int in_size, int in_dumpLevel, t_Call in_call)
{
    for (;;)
    {
        errno = 0;
        int result = static_cast<int>(in_call());
        const int error = errno;
        ORLEK_TRACE(3, "skt=%d size=%d: %d ", in_socket, in_size, result);
        ORLEK_TDUMP(in_dumpLevel, in_buffer, (0 < result) ? result : 0, "buf");
        if (0 > result)
        {
            if (EINTR == error)
            {
                continue;
            }
            result = GetSockErr(error);
        }
        ORLEK_TRACE(2, "skt=%d size=%d > %d ", in_socket, in_size, result);
        return result;
    }
}

}  // namespace

int sock_recv(int in_socket, void* out_buffer, int in_size)
{
    return Transfer(in_socket, out_buffer, in_size, 3,
                    [&] { return ::recv(in_socket, out_buffer, static_cast<size_t>(in_size), 0); });
}

int sock_send(int in_socket, const void* in_data, int in_size)
{
    // A peer that went away must not end the host with SIGPIPE: the send fails instead.
    return Transfer(in_socket, in_data, in_size, 4,
                    [&] { return ::send(in_socket, in_data, static_cast<size_t>(in_size), MSG_NOSIGNAL); });
}

void sock_close(int in_socket)
{
    if (-1 == in_socket)
    {
        return;
    }
    ORLEK_TRACE(2, "skt=%d", in_socket);
    ::close(in_socket);
}
