// The vocabulary of HTTP requests: methods, schemes and response codes.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

namespace Aws
{
namespace Http
{
enum class HttpMethod
{
    HTTP_GET = 0,
    HTTP_POST = 1,
    HTTP_DELETE = 2,
    HTTP_PUT = 3,
    HTTP_HEAD = 4,
    HTTP_PATCH = 5
};

enum class Scheme
{
    HTTP,
    HTTPS
};

// Header names are kept in lower case by requests and responses.
using HeaderValueCollection = std::map<std::string, std::string>;
using HeaderValuePair = std::pair<std::string, std::string>;

// The whole text of a body stream, read from its start; the stream's read position is kept.
std::string ReadWholeStream(std::iostream& io_stream);

namespace HttpMethodMapper
{
const char* GetNameForHttpMethod(HttpMethod in_method);
}  // namespace HttpMethodMapper

namespace SchemeMapper
{
// "https" for HTTPS, "http" for any other value.
const char* ToString(Scheme in_scheme);
// HTTP for "http" in any case, HTTPS for anything else.
Scheme FromString(const char* in_name);
}  // namespace SchemeMapper

// Status codes of an HTTP answer; any received number is kept, also one without a name here.
enum class HttpResponseCode : int
{
    REQUEST_NOT_MADE = -1,
    CONTINUE = 100,
    OK = 200,
    CREATED = 201,
    ACCEPTED = 202,
    NO_CONTENT = 204,
    MOVED_PERMANENTLY = 301,
    FOUND = 302,
    NOT_MODIFIED = 304,
    BAD_REQUEST = 400,
    UNAUTHORIZED = 401,
    FORBIDDEN = 403,
    NOT_FOUND = 404,
    METHOD_NOT_ALLOWED = 405,
    REQUEST_TIMEOUT = 408,
    CONFLICT = 409,
    PRECONDITION_FAILED = 412,
    REQUEST_ENTITY_TOO_LARGE = 413,
    TOO_MANY_REQUESTS = 429,
    INTERNAL_SERVER_ERROR = 500,
    NOT_IMPLEMENTED = 501,
    BAD_GATEWAY = 502,
    SERVICE_UNAVAILABLE = 503,
    GATEWAY_TIMEOUT = 504
};
}  // namespace Http
}  // namespace Aws
