// The HTTP client of the identity-provider logins: its settings, its answers and the request-body helpers.
#pragma once

#include "AwsCore/Http/HttpTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

struct HttpClientConfig
{
    // Empty sends "curl/7.44.0".
    std::string m_userAgent;
    // A directory of CA certificates; used when not empty.
    std::string m_caPath;
    // Empty uses the CA file beside the driver.
    std::string m_caFile;
    // A non-empty host turns the proxy on.
    std::string m_proxyHost;
    std::string m_proxyUser;
    std::string m_proxyPassword;
    std::uint16_t m_proxyPort = 0;
    bool m_verifySsl = true;
    bool m_followRedirects = true;
    // A server that does not complete the connection (TLS included) in this time fails the request.
    long m_connectTimeoutMs = 30000;
    // A transfer that moves no byte for this many seconds fails, so a silent server never hangs a login.
    long m_stallSeconds = 60;
};

struct HttpResponse
{
    // The code of the last response received.
    std::uint16_t m_statusCode = 0;
    // Every header line as received.
    std::string m_headers;
    std::string m_body;
};

typedef std::map<std::string, std::string> HttpFields;

class IAMHttpClient
{
public:
    virtual ~IAMHttpClient() = default;

    // Failures raise "IAMConnectionError" (08S01).
    HttpResponse MakeHttpRequest(const std::string& in_url, Aws::Http::HttpMethod in_method,
                                 const HttpFields& in_headers, const std::string& in_body) const
    {
        return DoMakeHttpRequest(in_url, in_method, in_headers, in_body);
    }

    // One string member per entry, in key order.
    static std::string CreateHttpJsonRequestBody(const HttpFields& in_fields);

    // key=value pairs joined by "&", URL-encoded, blanks written as "+".
    static std::string CreateHttpFormRequestBody(const HttpFields& in_fields);

    // Passes 200; anything else raises "IAMConnectionError" with in_text and the code.
    static void CheckHttpResponseStatus(const HttpResponse& in_response, const std::string& in_text);

    // Received header text as a log shows it: the status lines and the header names, without values, since
    // cookies, tokens and redirect addresses travel in values.
    static std::string HeaderNames(const std::string& in_headers);

protected:
    virtual HttpResponse DoMakeHttpRequest(const std::string& in_url, Aws::Http::HttpMethod in_method,
                                           const HttpFields& in_headers, const std::string& in_body) const = 0;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
