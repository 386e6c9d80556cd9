#pragma once

#include <iostream>
#include <memory>
#include <sstream>

namespace Aws
{
namespace Utils
{
namespace Stream
{
// The body of a response handed back unparsed; it owns its stream and can be moved, not copied.
class ResponseStream
{
public:
    ResponseStream() : m_stream(new std::stringstream) {}
    explicit ResponseStream(std::unique_ptr<std::iostream> in_stream)
        : m_stream(in_stream ? std::move(in_stream) : std::unique_ptr<std::iostream>(new std::stringstream))
    {
    }
    ResponseStream(ResponseStream&&) = default;
    ResponseStream& operator=(ResponseStream&&) = default;
    ResponseStream(const ResponseStream&) = delete;
    ResponseStream& operator=(const ResponseStream&) = delete;

    std::iostream& GetUnderlyingStream() const { return *m_stream; }

private:
    std::unique_ptr<std::iostream> m_stream;
};
}  // namespace Stream
}  // namespace Utils
}  // namespace Aws
