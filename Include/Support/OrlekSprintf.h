// Bounded formatted printing into a caller's buffer.
#pragma once

#include <cstddef>

// Bounded print: the text's length when it fit, -1 when it was cut, the
// formatter failed or the size is 0 (then the buffer is untouched).
int orlek_sprintf(char* out_buffer, size_t in_size, const char* in_format, ...)
    __attribute__((format(printf, 3, 4)));
