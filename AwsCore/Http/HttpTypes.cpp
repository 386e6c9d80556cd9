#include "AwsCore/Http/HttpTypes.h"

#include <cstring>

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Http
{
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
