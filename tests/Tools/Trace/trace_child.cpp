// Writes a fixed set of trace lines; the trace test runs it with different
// values of the trace variable and inspects what it wrote.
#include "Support/Trace.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{
void* TraceOnSmallStack(void*)
{
    ORLEK_TRACE(1, "from a small stack %d", 64);
    return nullptr;
}
}  // namespace

int main()
{
    ORLEK_TRACE(3, "level three %d", 3);
    ORLEK_TRACE(4, "level four is filtered");
    errno = ENOENT;
    ORLEK_TRACE(1, "open failed:");
    const int afterTrace = errno;
    errno = 0;
    ORLEK_TRACE(1, "no error:");
    // An empty format: the line gets no newline.
    const char* emptyFormat = "";
    orlek_trace(2, __func__, __FILE__, __LINE__, emptyFormat, 0);

    unsigned char data[40];
    for (int i = 0; i < 40; ++i)
    {
        data[i] = static_cast<unsigned char>('A' + i % 26);
    }
    data[1] = 0x01;
    ORLEK_TDUMP(2, data, 40, "buf");

    try
    {
        ORLEK_THROW(std::runtime_error("thrown"));
    }
    catch (const std::exception&)
    {
    }

    // Worker threads may have small stacks; a trace line must not need more.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    if (0 != pthread_create(&thread, &attributes, TraceOnSmallStack, nullptr))
    {
        return 2;
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    // Longer than the line area: built on the heap instead.
    static char longText[200001];
    std::memset(longText, 'L', sizeof(longText) - 1);
    ORLEK_TRACE(1, "long %s", longText);

    const char* value = orlek_getenv("TRACE_CHILD_PROBE");
    std::fflush(nullptr);
    return (ENOENT == afterTrace && nullptr != value) ? 0 : 1;
}
