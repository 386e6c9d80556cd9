// The HTTP client of the identity-provider logins: its settings, its answers and the request-body helpers.
#include "DriverIamSupport/Core/IAMHttpClient.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "DriverIamSupport/Core/IAMUtils.h"

namespace Orlek
{
namespace DriverIamSupport
{

// Builds the bodies of login requests and evaluates what comes back. The two body builders walk a
// sorted map, so the same fields give the same text each time, as JSON or as a form.
// CheckHttpResponseStatus turns a response other than 200 into a connection error, and HeaderNames
// cuts received headers down to what a log may show. The functions share no state and can be
// called in any order.
std::string IAMHttpClient::CreateHttpJsonRequestBody(const HttpFields& in_fields)
{
    Aws::Utils::Json::JsonValue document;
    for (const HttpFields::value_type& field : in_fields)
    {
        document.WithString(field.first, field.second);
    }
    return Aws::Utils::Json::JsonView(document).WriteReadable();
}

// Keys and values are encoded before joining, so a "&" or "=" inside them cannot split a pair: key
// "a b" with value "1&2" gives "a+b=1%262".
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
    // Other success codes such as 204 raise as well, and so does a redirect that was not followed.
    if (200 != in_response.m_statusCode)
    {
        IAMUtils::ThrowConnectionError(in_text + " Response code: " + std::to_string(in_response.m_statusCode));
    }
}

std::string IAMHttpClient::HeaderNames(const std::string& in_headers)
{
    // "HTTP/1.1 302 Found", "Location: x", "Set-Cookie: y", a blank line and "HTTP/1.1 200 OK"
    // give "HTTP/1.1 302 Found: Location, Set-Cookie; HTTP/1.1 200 OK".
    std::string shown;
    bool isFirstName = false;
    std::size_t start = 0;
    while (start < in_headers.size())
    {
        std::size_t end = in_headers.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop ends.
        end = (std::string::npos == end) ? in_headers.size() : end;
        std::string line = in_headers.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && ('\r' == line.back()))
        {
            line.pop_back();
        }
        const std::size_t colon = line.find(':');
        const bool isStatus = (0 == line.compare(0, 5, "HTTP/"));
        // A line with neither a status nor a colon is dropped whole, since it has no name that
        // could be told from a value.
        if (line.empty() || (!isStatus && (std::string::npos == colon)))
        {
            continue;
        }
        if (isStatus)
        {
            shown += (shown.empty() ? "" : "; ") + line;
            isFirstName = true;
            continue;
        }
        shown += (isFirstName ? ": " : (shown.empty() ? "" : ", ")) + line.substr(0, colon);
        isFirstName = false;
    }
    return shown;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
