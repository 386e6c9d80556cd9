/*
 * Formats into a fixed buffer and returns the length, or -1 when the size is zero, formatting
 * fails or the text had to be cut.
 */
#include "Support/OrlekSprintf.h"

#include <cstdarg>
#include <cstdio>

int orlek_sprintf(char* out_buffer, size_t in_size, const char* in_format, ...)
{
    if (0 == in_size)
    {
        return -1;
    }
    va_list args;
    va_start(args, in_format);
    const int length = std::vsnprintf(out_buffer, in_size, in_format, args);
    va_end(args);
    if (length < 0 || static_cast<size_t>(length) > in_size - 1)
    {
        return -1;
    }
    return length;
}
