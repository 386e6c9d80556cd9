// The HTTP client of the identity-provider logins: its settings, its answers and the request-body helpers.
#include "DriverIamSupport/Core/IAMHttpClient.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "DriverIamSupport/Core/IAMUtils.h"

namespace Orlek
{
namespace DriverIamSupport
{

std::string IAMHttpClient::CreateHttpJsonRequestBody(const HttpFields& in_fields)
{
    Aws::Utils::Json::JsonValue document;
    for (const HttpFields::value_type& field : in_fields)
    {
        document.WithString(field.first, field.second);
    }
    return Aws::Utils::Json::JsonView(document).WriteReadable();
}

std::string IAMHttpClient::CreateHttpFormRequestBody(const HttpFields& in_fields)
{
    std::string body;
    for (const HttpFields::value_type& field : in_fields)
    {
        if (!body.empty())
        {
            body += "&";
        }
        body += Aws::Utils::StringUtils::URLEncode(field.first) + "=" + Aws::Utils::StringUtils::URLEncode(field.second);
    }
    // Only an encoded blank becomes "+": a literal "%20" was encoded as "%2520" and stays.
    Aws::Utils::StringUtils::Replace(body, "%20", "+");
    return body;
}

void IAMHttpClient::CheckHttpResponseStatus(const HttpResponse& in_response, const std::string& in_text)
{
    if (200 != in_response.m_statusCode)
    {
        IAMUtils::ThrowConnectionError(in_text + " Response code: " + std::to_string(in_response.m_statusCode));
    }
}

}  // namespace DriverIamSupport
}  // namespace Orlek
