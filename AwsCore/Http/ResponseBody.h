// A response body as a stream: one block that grows as it is written and is read from the front.
#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <utility>

namespace Aws
{
namespace Http
{
// What a string buffer does for a body, plus room taken ahead: a body whose
// length is announced is written into one block, without the doublings (each
// a new block, copied, its pages faulted in) of a string buffer that grows.
class ResponseBodyBuffer : public std::streambuf
{
public:
    ResponseBodyBuffer();
    // Writes into in_block's storage, its text dropped: the block of an earlier body, handed back,
    // takes the next one without new memory (and without its pages being faulted in again).
    explicit ResponseBodyBuffer(std::string&& io_block);

    // Room for in_bytes in all; what is written and the positions are kept. Never gives room back.
    void Reserve(std::size_t in_bytes);

    // The text written, with its block; the buffer is left empty.
    std::string ReleaseText();

protected:
    std::streamsize xsputn(const char* in_data, std::streamsize in_count) override;
    int_type overflow(int_type in_char) override;
    int_type underflow() override;
    pos_type seekoff(off_type in_offset, std::ios_base::seekdir in_way, std::ios_base::openmode in_which) override;
    pos_type seekpos(pos_type in_position, std::ios_base::openmode in_which) override;

private:
    std::size_t ReadOffset() const { return static_cast<std::size_t>(gptr() - eback()); }
    // The get area spans the whole text; it is set again whenever the text moves or grows.
    void SetReadArea(std::size_t in_offset);
    void Write(const char* in_data, std::size_t in_count);

    std::string m_text;
    std::size_t m_writeOffset;
};

namespace Detail
{
// Built before the stream that reads and writes through it.
struct ResponseBodyHolder
{
    ResponseBodyHolder() = default;
    explicit ResponseBodyHolder(std::string&& io_block) : m_buffer(std::move(io_block)) {}

    ResponseBodyBuffer m_buffer;
};
}  // namespace Detail

class ResponseBodyStream : private Detail::ResponseBodyHolder, public std::iostream
{
public:
    ResponseBodyStream() : std::iostream(&m_buffer) {}
    explicit ResponseBodyStream(std::string&& io_block)
        : Detail::ResponseBodyHolder(std::move(io_block)), std::iostream(&m_buffer)
    {
    }

    void Reserve(std::size_t in_bytes) { m_buffer.Reserve(in_bytes); }
    std::string ReleaseText() { return m_buffer.ReleaseText(); }
};

// The whole text of a body: a response body stream hands over its block as it is, any other stream
// is read from its start.
std::string TakeResponseBody(std::iostream& io_body);
}  // namespace Http
}  // namespace Aws
