/*
 * Keeps a growable byte buffer whose live bytes lie from start up to end within capacity.
 * Appending needs room first: _buf_fit moves the live bytes to the front, then enlarges the block,
 * and buf_vprintf calls it before and between formatting attempts. Flags tell whether the block
 * may be freed here; borrowed memory is replaced by an owned copy when it must grow, and mapped
 * memory can't be fitted at all.
 */
#include "Support/Buf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

void orlek_tool_assert_failed(const char* in_function, int in_line, const char* in_condition)
{
    std::fprintf(stderr, "%s:%d: failed: %s\n", in_function, in_line, in_condition);
    std::fflush(nullptr);
    std::abort();
}

// Aborts instead of truncating when the source is larger than the destination. The ranges may
// overlap, and a zero length touches neither pointer.
void bytecopy(void* out_dst, size_t in_dstsize, const void* in_src, size_t in_srclen)
{
    const size_t srclen = in_srclen;
    const size_t dstsize = in_dstsize;
    if (!(srclen <= dstsize))
    {
        orlek_tool_assert_failed("bytecopy", __LINE__, "srclen <= dstsize");
    }
    if (0 < srclen)
    {
        std::memmove(out_dst, in_src, srclen);
    }
}

void buf_release(BUF* io_buf)
{
    if (0 == (io_buf->flags & (BUF_NOT_OWNED | BUF_MAPPED)))
    {
        std::free(io_buf->data);
    }
    // Clearing the fields makes a second release harmless, since free then gets null.
    io_buf->data = nullptr;
    io_buf->capacity = 0;
    io_buf->flags = 0;
    io_buf->start = 0;
    io_buf->end = 0;
}

// Can move or replace the block, so pointers into data must be fetched again afterwards. With end
// 100 and a need of 1024, capacity doubles from 8 to 2048, the first power of two that holds 1124.
void _buf_fit(BUF* my, size_t in_count)
{
    ORLEK_TOOL_ASSERT(!buf_mapped(my));
    if (my->capacity - my->end >= in_count)
    {
        return;
    }
    // Reclaim the consumed front first.
    if (0 != my->start)
    {
        std::memmove(my->data, my->data + my->start, my->end - my->start);
        my->end -= my->start;
        my->start = 0;
    }
    if (my->capacity - my->end >= in_count)
    {
        return;
    }
    size_t capacity = 8;
    while (capacity < my->end + in_count)
    {
        if (capacity > (static_cast<size_t>(-1) >> 1))
        {
            throw std::bad_alloc();
        }
        capacity <<= 1;
    }
    // Borrowed memory can't go to realloc, so the bytes are copied and the lender keeps its block.
    if (0 != (my->flags & BUF_NOT_OWNED))
    {
        char* grown = static_cast<char*>(std::malloc(capacity));
        if (nullptr == grown)
        {
            throw std::bad_alloc();
        }
        if (0 < my->end)
        {
            std::memcpy(grown, my->data, my->end);
        }
        my->data = grown;
        my->flags &= ~BUF_NOT_OWNED;
    }
    else
    {
        char* grown = static_cast<char*>(std::realloc(my->data, capacity));
        if (nullptr == grown)
        {
            throw std::bad_alloc();
        }
        my->data = grown;
    }
    my->capacity = capacity;
}

BUF* buf_vprintf(BUF* my, const char* in_format, va_list in_args)
{
    const size_t minBufferForFormattedStr = 1024;
    _buf_fit(my, minBufferForFormattedStr);
    size_t available = buf_left(my);
    ORLEK_TOOL_ASSERT(available >= minBufferForFormattedStr);
    for (;;)
    {
        // vsnprintf uses up its list, so each retry needs a fresh copy.
        va_list args;
        va_copy(args, in_args);
        const int ret = std::vsnprintf(my->data + my->end, available, in_format, args);
        va_end(args);
        ORLEK_TOOL_ASSERT(ret >= 0);
        // A result equal to the room fails too, because the terminator needs one more byte; end
        // doesn't count that terminator.
        if (static_cast<size_t>(ret) < available)
        {
            my->end += static_cast<size_t>(ret);
            return my;
        }
        // Double the room until the text and its terminator fit.
        while (available <= static_cast<size_t>(ret))
        {
            available *= 2;
        }
        _buf_fit(my, available);
        available = buf_left(my);
    }
}

BUF* buf_printf(BUF* my, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    buf_vprintf(my, in_format, args);
    va_end(args);
    return my;
}

BUF* buf_pack(BUF* my)
{
    if (0 != my->start)
    {
        std::memmove(my->data, my->data + my->start, my->end - my->start);
        my->end -= my->start;
        my->start = 0;
    }
    return my;
}
