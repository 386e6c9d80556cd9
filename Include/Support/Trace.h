// The low-level trace facility and its ORLEK_TRACE macros.
#pragma once

#include <cstdarg>
#include <cstddef>

// Low-level trace facility, configured once per process from the variable
// "BB2ZX": "<level><flags>[:<file>]". Call sites test orlek_trace_mode first,
// so a disabled trace costs one comparison.

// Bits 0-7 the level, bits 8-15 the flags; ORLEK_TRACE_UNREAD until read.
extern int orlek_trace_mode;

const int ORLEK_TRACE_UNREAD = 2147483647;
const int ORLEK_TRACE_LEVEL_MASK = 0xFF;
const int ORLEK_TRACE_FLUSH = 0x100;    // f
const int ORLEK_TRACE_SECONDS = 0x200;  // s
const int ORLEK_TRACE_THREAD = 0x400;   // t
const int ORLEK_TRACE_NO_FILE = 0x800;  // n
const int ORLEK_TRACE_PID = 0x1000;     // p
const int ORLEK_TRACE_LOCK = 0x2000;    // l
const int ORLEK_TRACE_CLOCK = 0x8000;   // T

void orlek_trace(int in_level, const char* in_function, const char* in_file, int in_line,
                 const char* in_format, ...) __attribute__((format(printf, 5, 6)));
void orlek_trace_va(int in_level, const char* in_function, const char* in_file, int in_line,
                    const char* in_format, va_list in_args) __attribute__((format(printf, 5, 0)));
void orlek_tdump(int in_level, const char* in_function, const char* in_file, int in_line, const void* in_data,
                 int in_length, const char* in_label);
void orlek_stack(int in_level, const char* in_function, const char* in_file, int in_line);

// Reads the trace variable (once per process).
void _orlek_trace_check();

void do_orlek_trace_va(const char* in_function, const char* in_file, int in_line, int in_errno, bool in_flush,
                       const char* in_format, va_list in_args) __attribute__((format(printf, 6, 0)));
void do_orlek_trace(const char* in_function, const char* in_file, int in_line, int in_errno, bool in_flush,
                    const char* in_format, ...) __attribute__((format(printf, 6, 7)));
void orlek_trace_write(const char* in_bytes, size_t in_length, bool in_flush);

// getenv with a level-2 trace of the result.
const char* orlek_getenv(const char* in_name);

// Fills out_id[0] with the first call's time and out_id[1] with a counter.
void uuid_gen(double out_id[2]);

// True when a line of that level would be written.
inline bool orlek_trace_enabled(int in_level)
{
    if (ORLEK_TRACE_UNREAD == orlek_trace_mode)
    {
        _orlek_trace_check();
    }
    return 0 != orlek_trace_mode && in_level <= (orlek_trace_mode & ORLEK_TRACE_LEVEL_MASK);
}

#define ORLEK_TRACE(level, ...)                                                \
    do                                                                         \
    {                                                                          \
        if (0 != orlek_trace_mode)                                             \
        {                                                                      \
            ::orlek_trace((level), __func__, __FILE__, __LINE__, __VA_ARGS__); \
        }                                                                      \
    } while (0)

#define ORLEK_TDUMP(level, data, length, label)                                              \
    do                                                                                       \
    {                                                                                        \
        if (0 != orlek_trace_mode)                                                           \
        {                                                                                    \
            ::orlek_tdump((level), __func__, __FILE__, __LINE__, (data), (length), (label)); \
        }                                                                                    \
    } while (0)

// Throws after the level-1 trace line "Throwing: <expression>".
#define ORLEK_THROW(...)                                                                  \
    do                                                                                    \
    {                                                                                     \
        if (0 != orlek_trace_mode)                                                        \
        {                                                                                 \
            ::orlek_trace(1, __func__, __FILE__, __LINE__, "Throwing: %s", #__VA_ARGS__); \
        }                                                                                 \
        throw __VA_ARGS__;                                                                \
    } while (0)
