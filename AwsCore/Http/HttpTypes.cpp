/*
 * Reads a body stream without moving its read position, and maps methods and schemes to and from
 * their names.
 */
#include "AwsCore/Http/HttpTypes.h"

#include <cstring>
#include <istream>
#include <iterator>

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Http
{
std::string ReadWholeStream(std::iostream& io_stream)
{
    // A stream already read to its end has its fail bit set, and tellg would then give -1 and lose
    // the position.
    io_stream.clear();
    const std::streampos start = io_stream.tellg();
    io_stream.seekg(0, std::ios_base::beg);
    std::string text((std::istreambuf_iterator<char>(io_stream)), std::istreambuf_iterator<char>());
    io_stream.clear();
    // When the position could not be told, the stream is left at its start.
    io_stream.seekg(start == std::streampos(-1) ? std::streampos(0) : start, std::ios_base::beg);
    return text;
}

namespace HttpMethodMapper
{
const char* GetNameForHttpMethod(HttpMethod in_method)
{
    switch (in_method)
    {
        case HttpMethod::HTTP_GET:
            return "GET";
        case HttpMethod::HTTP_POST:
            return "POST";
        case HttpMethod::HTTP_DELETE:
            return "DELETE";
        case HttpMethod::HTTP_PUT:
            return "PUT";
        case HttpMethod::HTTP_HEAD:
            return "HEAD";
        case HttpMethod::HTTP_PATCH:
            return "PATCH";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new method lacks a case.
    return "GET";
}
}  // namespace HttpMethodMapper

namespace SchemeMapper
{
const char* ToString(Scheme in_scheme)
{
    return in_scheme == Scheme::HTTPS ? "https" : "http";
}

Scheme FromString(const char* in_name)
{
    return Utils::StringUtils::ToLower(in_name) == "http" ? Scheme::HTTP : Scheme::HTTPS;
}
}  // namespace SchemeMapper
}  // namespace Http
}  // namespace Aws
