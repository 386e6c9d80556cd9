/*
 * Builds the headers and the form body of an STS query request from the action name and the
 * parameters that the derived request returns.
 */
#include "AwsCore/STS/STSRequest.h"

#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace STS
{
Http::HeaderValueCollection STSRequest::GetHeaders() const
{
    Http::HeaderValueCollection headers = GetRequestSpecificHeaders();
    // Set after the request's own headers, so this content type replaces one they may carry.
    headers["content-type"] = "application/x-www-form-urlencoded; charset=utf-8";
    return headers;
}

Aws::String STSRequest::SerializePayload() const
{
    std::string body = "Action=";
    body += Utils::StringUtils::URLEncode(GetServiceRequestName());
    for (const auto& parameter : GetParameters())
    {
        body += "&" + Utils::StringUtils::URLEncode(parameter.first) + "=" +
                Utils::StringUtils::URLEncode(parameter.second);
    }
    body += "&Version=2011-06-15";
    return body;
}
}  // namespace STS
}  // namespace Aws
