// A response body's block: written at the write position, read through a get area over the whole text.
#include "AwsCore/Http/ResponseBody.h"

#include "AwsCore/Http/HttpTypes.h"

#include <algorithm>
#include <utility>

namespace Aws
{
namespace Http
{
ResponseBodyBuffer::ResponseBodyBuffer() : m_writeOffset(0)
{
    SetReadArea(0);
}

ResponseBodyBuffer::ResponseBodyBuffer(std::string&& io_block) : m_text(std::move(io_block)), m_writeOffset(0)
{
    m_text.clear();
    SetReadArea(0);
}

void ResponseBodyBuffer::Reserve(std::size_t in_bytes)
{
    if (in_bytes <= m_text.capacity())
    {
        return;
    }
    const std::size_t readOffset = ReadOffset();
    // A block is written again by later responses: an eighth more keeps one a few bytes longer
    // (a longer token) from moving it to a new block of twice the size.
    m_text.reserve(in_bytes + in_bytes / 8);
    SetReadArea(readOffset);
}

std::string ResponseBodyBuffer::ReleaseText()
{
    std::string text;
    text.swap(m_text);
    m_writeOffset = 0;
    SetReadArea(0);
    return text;
}

void ResponseBodyBuffer::SetReadArea(std::size_t in_offset)
{
    char* begin = &m_text[0];
    setg(begin, begin + in_offset, begin + m_text.size());
}

void ResponseBodyBuffer::Write(const char* in_data, std::size_t in_count)
{
    const std::size_t readOffset = ReadOffset();
    if (m_writeOffset == m_text.size())
    {
        m_text.append(in_data, in_count);
    }
    else
    {
        // Over what is there, then past its end, as a string buffer writes after a seek back.
        const std::size_t overwritten = std::min(in_count, m_text.size() - m_writeOffset);
        m_text.replace(m_writeOffset, overwritten, in_data, in_count);
    }
    m_writeOffset += in_count;
    SetReadArea(readOffset);
}

std::streamsize ResponseBodyBuffer::xsputn(const char* in_data, std::streamsize in_count)
{
    if (in_count <= 0)
    {
        return 0;
    }
    Write(in_data, static_cast<std::size_t>(in_count));
    return in_count;
}

ResponseBodyBuffer::int_type ResponseBodyBuffer::overflow(int_type in_char)
{
    if (traits_type::eq_int_type(in_char, traits_type::eof()))
    {
        return traits_type::not_eof(in_char);
    }
    const char character = traits_type::to_char_type(in_char);
    Write(&character, 1);
    return in_char;
}

ResponseBodyBuffer::int_type ResponseBodyBuffer::underflow()
{
    return (gptr() < egptr()) ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

ResponseBodyBuffer::pos_type ResponseBodyBuffer::seekoff(off_type in_offset, std::ios_base::seekdir in_way,
                                                         std::ios_base::openmode in_which)
{
    const pos_type failed(off_type(-1));
    const bool isRead = 0 != (in_which & std::ios_base::in);
    const bool isWrite = 0 != (in_which & std::ios_base::out);
    // As for a string buffer: both positions cannot move from their own current places at once.
    if ((!isRead && !isWrite) || (isRead && isWrite && (std::ios_base::cur == in_way)))
    {
        return failed;
    }
    const off_type size = static_cast<off_type>(m_text.size());
    auto target = [&](off_type in_current)
    {
        const off_type base = (std::ios_base::beg == in_way) ? 0 : ((std::ios_base::end == in_way) ? size : in_current);
        return base + in_offset;
    };
    const off_type read = isRead ? target(static_cast<off_type>(ReadOffset())) : 0;
    const off_type write = isWrite ? target(static_cast<off_type>(m_writeOffset)) : 0;
    if ((read < 0) || (read > size) || (write < 0) || (write > size))
    {
        return failed;
    }
    if (isRead)
    {
        SetReadArea(static_cast<std::size_t>(read));
    }
    if (isWrite)
    {
        m_writeOffset = static_cast<std::size_t>(write);
    }
    return pos_type(isRead ? read : write);
}

ResponseBodyBuffer::pos_type ResponseBodyBuffer::seekpos(pos_type in_position, std::ios_base::openmode in_which)
{
    return seekoff(off_type(in_position), std::ios_base::beg, in_which);
}

std::string TakeResponseBody(std::iostream& io_body)
{
    auto* body = dynamic_cast<ResponseBodyStream*>(&io_body);
    return (nullptr != body) ? body->ReleaseText() : ReadWholeStream(io_body);
}
}  // namespace Http
}  // namespace Aws
