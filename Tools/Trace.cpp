/*
 * Writes trace lines to a file or stderr, steered by one environment variable read at load time.
 * Its leading number sets the level, letters add options and text after a colon names the file. A
 * call passes a level check, then do_orlek_trace_va builds the line in a BUF and orlek_trace_write
 * sends it out, under a mutex and a file lock when the l option is on. Mode, stream, lock and
 * start time are shared by all threads and set in _orlek_trace_check. orlek_trace_va and
 * orlek_tdump restore errno for their callers.
 */
#include "Support/Trace.h"

#include "Support/Mutex.h"

#include "Support/Buf.h"
#include "Support/OrlekSprintf.h"
#include "Support/Transcoders.h"

#include <execinfo.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

// Holds the unread mark until the variable is read, then 0 for off or the level with option bits
// added.
int orlek_trace_mode = ORLEK_TRACE_UNREAD;

namespace
{
const char TRACE_VARIABLE[] = "BB2ZX";

FILE* orlek_trace_file = nullptr;
// Created once and not deleted, so it stays usable while the process exits.
Orlek::Support::RecursiveMutex* orlek_trace_lock = nullptr;
double trace_start = 0.0;

double CurrentSeconds()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

// Folds the thread id to at most four hex digits; 0x12345 gives 0x2344. Different ids can share a
// tag.
unsigned ThreadTag()
{
    const unsigned long id = static_cast<unsigned long>(syscall(SYS_gettid));
    return static_cast<unsigned>((id ^ (id >> 16)) & 0xFFFF);
}

FILE* TraceStream()
{
    return nullptr != orlek_trace_file ? orlek_trace_file : stderr;
}

// Every thread builds its lines in one lazily allocated area of buf_local_max
// bytes instead of on its stack, which may be small on worker threads.
struct LineArea
{
    char* m_data = nullptr;
    // True while this thread builds a line in the area.
    bool m_busy = false;

    ~LineArea() { std::free(m_data); }
};

thread_local LineArea t_lineArea;

// Builds and writes the line; the area is borrowed so that a long line moves
// to the heap without touching it.
void WriteLine(BUF* io_line, bool in_flush)
{
    orlek_trace_write(io_line->data + io_line->start, buf_len(io_line), in_flush);
}

// Runs the load-time read of the trace variable.
struct TraceCheckAtLoad
{
    TraceCheckAtLoad()
    {
        if (ORLEK_TRACE_UNREAD == orlek_trace_mode)
        {
            _orlek_trace_check();
        }
    }
};

TraceCheckAtLoad s_traceCheckAtLoad;
}  // namespace

// Sets up level, options and stream from the variable. For 3st:out.log, atoi gives 3, the letters
// before the colon add seconds and thread tags, and output goes to out.log. A value whose number
// is 0 turns tracing off, and its letters are ignored.
void _orlek_trace_check()
{
    const int savedErrno = errno;
    const char* value = std::getenv(TRACE_VARIABLE);
    if (nullptr == value)
    {
        orlek_trace_mode = 0;
        errno = savedErrno;
        return;
    }
    int mode = std::atoi(value);
    orlek_trace_mode = mode;
    if (0 == mode)
    {
        errno = savedErrno;
        return;
    }
    // A repeated check keeps the first start time, so elapsed seconds go on from one origin.
    if (0.0 == trace_start)
    {
        trace_start = CurrentSeconds();
    }
    const char* colon = std::strchr(value, ':');
    // Letters after the colon belong to the path and must not set options.
    const char* flagsEnd = nullptr != colon ? colon : value + std::strlen(value);
    static const struct
    {
        char m_letter;
        int m_bit;
    } s_flags[] = {{'f', ORLEK_TRACE_FLUSH},   {'s', ORLEK_TRACE_SECONDS}, {'t', ORLEK_TRACE_THREAD},
                   {'n', ORLEK_TRACE_NO_FILE}, {'p', ORLEK_TRACE_PID},     {'l', ORLEK_TRACE_LOCK},
                   {'T', ORLEK_TRACE_CLOCK}};
    for (const char* c = value; c < flagsEnd; ++c)
    {
        for (const auto& flag : s_flags)
        {
            if (*c == flag.m_letter)
            {
                mode |= flag.m_bit;
            }
        }
    }
    if (nullptr == orlek_trace_file)
    {
        if (nullptr != colon)
        {
            const char* path = colon + 1;
            // Append mode puts writes at the file's end, also when several processes share it; e
            // closes the descriptor on exec.
            orlek_trace_file = std::fopen(path, "ae");
            if (nullptr == orlek_trace_file)
            {
                std::fprintf(stderr, "Failed to open \"%s\" for %s, reverting to stderr: %s\n", path,
                             TRACE_VARIABLE, errname(errno));
                orlek_trace_file = stderr;
                mode &= ~ORLEK_TRACE_LOCK;
            }
        }
        else
        {
            orlek_trace_file = stderr;
            // File locking applies just to a named file, so l is dropped for stderr.
            mode &= ~ORLEK_TRACE_LOCK;
        }
    }
    if (0 != (mode & ORLEK_TRACE_LOCK))
    {
        // Without a buffer, fwrite hands its bytes to the file before orlek_trace_write drops the
        // lock; buffered bytes could come out later, among another process's lines.
        std::setvbuf(orlek_trace_file, nullptr, _IONBF, 0);
        if (nullptr == orlek_trace_lock)
        {
            // If this allocation fails, the pointer stays null and orlek_trace_write takes its
            // unlocked path.
            orlek_trace_lock = new (std::nothrow) Orlek::Support::RecursiveMutex(Orlek::Support::LockRank::TRACE);
        }
    }
    else if (0 != (mode & ORLEK_TRACE_FLUSH))
    {
        std::setvbuf(orlek_trace_file, nullptr, _IOLBF, 4096);
    }
    // The full mode must be in place before the trace below, which formats by these bits.
    orlek_trace_mode = mode;
    // The n option suppresses this opening line as well as the file names.
    if (0 == (mode & ORLEK_TRACE_NO_FILE))
    {
        orlek_trace(1, "_orlek_trace_check", __FILE__, __LINE__,
                    "Starting to trace with %s=\"%s\" from PID=%d\n", TRACE_VARIABLE, value,
                    static_cast<int>(getpid()));
    }
    errno = savedErrno;
}

// Writes finished bytes as they are. Flushing needs both the caller's request and the f option,
// which lets orlek_tdump write many rows and flush once.
void orlek_trace_write(const char* in_bytes, size_t in_length, bool in_flush)
{
    FILE* stream = TraceStream();
    if (0 == (orlek_trace_mode & ORLEK_TRACE_LOCK) || nullptr == orlek_trace_lock)
    {
        std::fwrite(in_bytes, 1, in_length, stream);
        if (in_flush && 0 != (orlek_trace_mode & ORLEK_TRACE_FLUSH))
        {
            std::fflush(stream);
        }
        return;
    }
    // flock works between open files, so threads sharing this stream would not exclude one another
    // by it; the mutex covers them.
    Orlek::Support::RecursiveMutexGuard guard(*orlek_trace_lock);
    const int fd = fileno(stream);
    // When the lock can't be had, this text goes to stderr and the shared file is left alone.
    if (0 != flock(fd, LOCK_EX))
    {
        static const char s_fallback[] = "Failed to lock tracefile, falling back to stderr...\n";
        std::fwrite(s_fallback, 1, sizeof(s_fallback) - 1, stderr);
        std::fwrite(in_bytes, 1, in_length, stderr);
        return;
    }
    std::fwrite(in_bytes, 1, in_length, stream);
    if (in_flush && 0 != (orlek_trace_mode & ORLEK_TRACE_FLUSH))
    {
        std::fflush(stream);
    }
    // Other processes could wait forever on a lock that stays held, so a failed unlock ends the
    // process.
    if (0 != flock(fd, LOCK_UN))
    {
        std::fprintf(stderr, "Failed to unlock tracefile: %s\n", errname(errno));
        std::abort();
    }
}

// Builds one line: function and line number, the message, an errno name if asked for, then the
// option columns in fixed order and the file's base name. It uses the thread's line area, or a
// heap buffer when that is busy. The level is not checked here; callers do that first.
void do_orlek_trace_va(const char* in_function, const char* in_file, int in_line, int in_errno, bool in_flush,
                       const char* in_format, va_list in_args)
{
    LineArea& area = t_lineArea;
    const bool useArea = !area.m_busy;
    BUF line;
    if (useArea)
    {
        if (nullptr == area.m_data)
        {
            area.m_data = static_cast<char*>(std::malloc(buf_local_max));
        }
        buf_init_borrowed(&line, area.m_data, nullptr != area.m_data ? buf_local_max : 0);
        // Set before formatting, so a trace raised meanwhile on this thread can't overwrite the
        // line.
        area.m_busy = true;
    }
    else
    {
        // A trace from inside a trace: a private heap buffer.
        buf_init_borrowed(&line, nullptr, 0);
    }
    try
    {
        const int mode = orlek_trace_mode;
        const char* function = nullptr != in_function ? in_function : "(NULL Function)";
        if ('`' == function[0])
        {
            const char* marker = std::strstr(function, "':");
            if (nullptr != marker)
            {
                function = marker + 2;
            }
        }
        buf_printf(&line, "%s:%d\t", function, in_line);
        if (nullptr != in_format)
        {
            buf_vprintf(&line, in_format, in_args);
        }
        const size_t formatLength = nullptr != in_format ? std::strlen(in_format) : 0;
        // A format that ends in a space or colon asks for the errno name: "open failed: " gets it
        // appended, "done" doesn't.
        if (0 < formatLength && (' ' == in_format[formatLength - 1] || ':' == in_format[formatLength - 1]))
        {
            buf_printf(&line, "%s", errname(in_errno));
        }
        if (0 != (mode & (ORLEK_TRACE_SECONDS | ORLEK_TRACE_THREAD | ORLEK_TRACE_LOCK | ORLEK_TRACE_CLOCK)))
        {
            buf_printf(&line, "\t");
        }
        if (0 != (mode & ORLEK_TRACE_CLOCK))
        {
            const time_t now = std::time(nullptr);
            struct tm local;
            localtime_r(&now, &local);
            buf_printf(&line, " %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        }
        if (0 != (mode & ORLEK_TRACE_SECONDS))
        {
            // Printed without the C library so that the application's locale
            // cannot change the decimal mark.
            const double elapsed = CurrentSeconds() - trace_start;
            // Elapsed 1.234567 becomes 123457 units of 10 microseconds, printed as 1.23457; adding
            // 0.5 rounds to the nearest unit.
            const long long units = static_cast<long long>(elapsed * 100000.0 + 0.5);
            buf_printf(&line, " @%lld.%05lld", units / 100000, units % 100000);
        }
        if (0 != (mode & ORLEK_TRACE_THREAD))
        {
            buf_printf(&line, " #%04X", ThreadTag());
        }
        if (0 != (mode & ORLEK_TRACE_PID))
        {
            buf_printf(&line, " pid:%u", static_cast<unsigned>(getpid()));
        }
        if (0 == (mode & ORLEK_TRACE_NO_FILE))
        {
            const char* file = "(NULL File)";
            if (nullptr != in_file)
            {
                const char* slash = std::strrchr(in_file, '/');
                file = nullptr != slash ? slash + 1 : in_file;
            }
            buf_printf(&line, " %s", file);
        }
        // A null or empty format leaves the line open, without a newline.
        if (0 < formatLength)
        {
            buf_printf(&line, "\n");
        }
        WriteLine(&line, in_flush);
    }
    catch (const std::bad_alloc&)
    {
        // Without memory the line is dropped; tracing never fails its caller.
    }
    if (useArea)
    {
        // If the text outgrew the area, _buf_fit moved it to a heap block, which is freed here;
        // the area itself stays for the next line.
        if (line.data != area.m_data)
        {
            buf_release(&line);
        }
        area.m_busy = false;
    }
    else
    {
        buf_release(&line);
    }
}

void do_orlek_trace(const char* in_function, const char* in_file, int in_line, int in_errno, bool in_flush,
                    const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    do_orlek_trace_va(in_function, in_file, in_line, in_errno, in_flush, in_format, args);
    va_end(args);
}

void orlek_trace_va(int in_level, const char* in_function, const char* in_file, int in_line,
                    const char* in_format, va_list in_args)
{
    // Saved first, both to be named in the line and to be restored for the caller.
    const int savedErrno = errno;
    if (orlek_trace_enabled(in_level))
    {
        do_orlek_trace_va(in_function, in_file, in_line, savedErrno, true, in_format, in_args);
    }
    errno = savedErrno;
}

void orlek_trace(int in_level, const char* in_function, const char* in_file, int in_line,
                 const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    orlek_trace_va(in_level, in_function, in_file, in_line, in_format, args);
    va_end(args);
}

// Prints a header with label and length, then rows of 32 bytes as characters and hex. Null data or
// a length below 1 gives the header alone. A 40-byte block makes two rows, the second with 8 bytes
// and blanks filling its text column.
void orlek_tdump(int in_level, const char* in_function, const char* in_file, int in_line, const void* in_data,
                 int in_length, const char* in_label)
{
    if (!orlek_trace_enabled(in_level))
    {
        return;
    }
    const int savedErrno = errno;
    char labelText[512];
    if (nullptr == in_label)
    {
        // The C library prints an absent string as "(null)".
        std::snprintf(labelText, sizeof(labelText), "%s", "(null)");
    }
    else if ('\0' == in_label[0])
    {
        labelText[0] = '\0';
    }
    else
    {
        std::snprintf(labelText, sizeof(labelText), "(%s) ", in_label);
    }
    // Asks for no flush, since one flush follows after the rows.
    do_orlek_trace(in_function, in_file, in_line, 0, false, "%s[%d]", labelText, in_length);

    char suffix[16];
    if (0 != (orlek_trace_mode & ORLEK_TRACE_THREAD))
    {
        orlek_sprintf(suffix, sizeof(suffix), " #%04X\n", ThreadTag());
    }
    else
    {
        orlek_sprintf(suffix, sizeof(suffix), "\n");
    }
    const unsigned char* data = static_cast<const unsigned char*>(in_data);
    for (int offset = 0; nullptr != data && offset < in_length; offset += 32)
    {
        // A full row takes 2 + 33 + 1 + 97 characters plus a suffix of at most 7, 140 in all,
        // which fits the array.
        char text[256];
        size_t at = 0;
        text[at++] = ' ';
        text[at++] = ' ';
        for (int i = 0; i < 32; ++i)
        {
            if (16 == i)
            {
                text[at++] = ' ';
            }
            if (offset + i < in_length)
            {
                const unsigned char byte = data[offset + i];
                text[at++] = std::isprint(byte) ? static_cast<char>(byte) : '.';
            }
            else
            {
                text[at++] = ' ';
            }
        }
        text[at++] = '|';
        for (int i = 0; i < 32 && offset + i < in_length; ++i)
        {
            if (16 == i)
            {
                text[at++] = ' ';
            }
            // The result is added unchecked, and orlek_sprintf returns -1 on truncation, so a
            // wider row layout needs a larger array.
            at += static_cast<size_t>(orlek_sprintf(text + at, sizeof(text) - at, " %02X", data[offset + i]));
        }
        const size_t suffixLength = std::strlen(suffix);
        std::memcpy(text + at, suffix, suffixLength);
        at += suffixLength;
        orlek_trace_write(text, at, false);
    }
    if (0 != (orlek_trace_mode & ORLEK_TRACE_FLUSH))
    {
        std::fflush(TraceStream());
    }
    errno = savedErrno;
}

void orlek_stack(int in_level, const char* in_function, const char* in_file, int in_line)
{
    if (!orlek_trace_enabled(in_level))
    {
        return;
    }
    orlek_trace(in_level, in_function, in_file, in_line, "<stack trace>");
    void* addresses[128];
    const int count = backtrace(addresses, 128);
    FILE* stream = TraceStream();
    // backtrace_symbols_fd writes to the descriptor and bypasses stdio, so the header must be
    // flushed first to come out ahead of the frames.
    std::fflush(stream);
    backtrace_symbols_fd(addresses, count, fileno(stream));
    std::fflush(stream);
}

// Reads a variable and traces its name and value. The pointer belongs to the environment and must
// not be freed.
const char* orlek_getenv(const char* in_name)
{
    const char* value = std::getenv(in_name);
    if (0 != orlek_trace_mode)
    {
        orlek_trace(2, "orlek_getenv", __FILE__, __LINE__, "\"%s\" -> %s%s%s", in_name,
                    nullptr != value ? "\"" : "", nullptr != value ? value : "NULL",
                    nullptr != value ? "\"" : "");
    }
    return value;
}

// Descriptors are made on several connections' threads at once: the start is taken once, on first use,
// and each caller gets its own count.
void uuid_gen(double out_id[2])
{
    static const double s_start = CurrentSeconds();
    static std::atomic<std::uint64_t> s_counter{0};
    out_id[0] = s_start;
    // Counts start at 1. Relaxed order is enough, since callers need just distinct values, which
    // the atomic add gives.
    out_id[1] = static_cast<double>(s_counter.fetch_add(1, std::memory_order_relaxed) + 1);
}
