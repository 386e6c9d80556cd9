// BUF, the growable byte buffer of the trace and transcoding tools.
#pragma once

#include <cstdarg>
#include <cstddef>

// Growable byte buffer. The content is [data + start, data + end).
struct BUF
{
    char* data;
    size_t capacity;
    int flags;
    size_t start;
    size_t end;
};

// BUF flags.
const int BUF_MAPPED = 1;     // storage that may not be grown
const int BUF_NOT_OWNED = 2;  // storage the buffer does not own (stack or borrowed)

// Size of the area a trace line is first built in.
const size_t buf_local_max = 131072;

// Initialises a buffer over storage it does not own.
inline void buf_init_borrowed(BUF* out_buf, void* in_storage, size_t in_capacity)
{
    out_buf->data = static_cast<char*>(in_storage);
    out_buf->capacity = in_capacity;
    out_buf->flags = BUF_NOT_OWNED;
    out_buf->start = 0;
    out_buf->end = 0;
}

// Frees owned heap storage and empties the buffer.
void buf_release(BUF* io_buf);

inline size_t buf_left(const BUF* in_buf)
{
    return in_buf->capacity - in_buf->end;
}
inline size_t buf_len(const BUF* in_buf)
{
    return in_buf->end - in_buf->start;
}
inline bool buf_mapped(const BUF* in_buf)
{
    return 0 != (in_buf->flags & BUF_MAPPED);
}

// Makes room for in_count more bytes after end.
void _buf_fit(BUF* io_buf, size_t in_count);

BUF* buf_vprintf(BUF* io_buf, const char* in_format, va_list in_args) __attribute__((format(printf, 2, 0)));
BUF* buf_printf(BUF* io_buf, const char* in_format, ...) __attribute__((format(printf, 2, 3)));

// Drops the consumed bytes.
BUF* buf_pack(BUF* io_buf);

// Copies in_srclen bytes; the contract in_srclen <= in_dstsize is asserted.
void bytecopy(void* out_dst, size_t in_dstsize, const void* in_src, size_t in_srclen);

// Contract failure of the C tools: "%s:%d: failed: %s\n" and abort.
[[noreturn]] void orlek_tool_assert_failed(const char* in_function, int in_line, const char* in_condition);

#define ORLEK_TOOL_ASSERT(condition)                                    \
    do                                                                  \
    {                                                                   \
        if (!(condition))                                               \
        {                                                               \
            ::orlek_tool_assert_failed(__func__, __LINE__, #condition); \
        }                                                               \
    } while (0)
