/*
 * Reports a fatal condition and ends the process, and turns an errno value into text. The abort
 * path formats the reason first and then a header that expects the reason as its argument, so the
 * trace and stderr receive the same pair of texts.
 */
#include "Support/OrlekAbort.h"

#include "Support/Buf.h"
#include "Support/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void orlek_abort(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
{
    // Heap-backed texts (NUL-terminated by the formatter): the failing thread
    // may have little stack left.
    BUF reason;
    buf_init_borrowed(&reason, nullptr, 0);
    BUF header;
    buf_init_borrowed(&header, nullptr, 0);

    va_list args;
    va_start(args, in_format);
    buf_vprintf(&reason, in_format, args);
    va_end(args);
    // The doubled percent leaves a literal %s in the header, which the fprintf call below fills
    // with the reason.
    buf_printf(&header, "orlek_abort() called from %s%s at %s:%d for reason: %%s",
               nullptr != in_function ? in_function : "<UNKNOWN>", nullptr != in_function ? "()" : "",
               nullptr != in_file ? in_file : "", in_line);
    const char* reasonText = reason.data + reason.start;
    const char* headerText = header.data + header.start;

    if (0 != orlek_trace_mode)
    {
        orlek_trace(1, "orlek_abort_impl", "Orlek", __LINE__, headerText, reasonText);
    }
    std::fprintf(stderr, headerText, reasonText);
    std::fprintf(stderr, "\n");
    // abort() need not flush stdio buffers, so pending output of all streams is written first.
    std::fflush(nullptr);
    std::abort();
}

std::string orlek_strerror(int in_errorNumber)
{
    char buffer[256];
    // Zeroed so that the fallback return reads an empty, terminated string if nothing was written.
    std::memset(buffer, 0, sizeof(buffer));
    // The GNU form may return a static text instead of filling the buffer.
    const char* text = strerror_r(in_errorNumber, buffer, sizeof(buffer));
    return nullptr != text ? std::string(text) : std::string(buffer);
}
