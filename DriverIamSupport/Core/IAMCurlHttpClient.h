// The libcurl implementation of the identity-provider HTTP client.
#pragma once

#include "DriverIamSupport/Core/IAMHttpClient.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

// One easy handle serves every request of one login flow, so connections and
// the in-memory cookie store span the flow. One thread at a time. A request ends
// soon after the continue scopes of its thread stop wanting it (see ContinueScope).
class IAMCurlHttpClient : public IAMHttpClient
{
public:
    // "Failed to initialize CurlHttpClient." when libcurl gives no handle.
    explicit IAMCurlHttpClient(const HttpClientConfig& in_config);
    ~IAMCurlHttpClient() override;

    IAMCurlHttpClient(const IAMCurlHttpClient&) = delete;
    IAMCurlHttpClient& operator=(const IAMCurlHttpClient&) = delete;

protected:
    // GET and POST; a transfer failure raises "Failed to authenticate server: " and libcurl's text.
    HttpResponse DoMakeHttpRequest(const std::string& in_url, Aws::Http::HttpMethod in_method,
                                   const HttpFields& in_headers, const std::string& in_body) const override;

private:
    void SetOptions();
    // Before each request: every new connection verifies against the CA file as it is then. Raises a
    // connection error naming the file when it is no regular file.
    void TrustCaFile() const;

    void* m_curl;
    // Runs m_curl's transfers, so that a login given up ends while it waits.
    void* m_multi;
    std::string m_userAgent;
    std::string m_caPath;
    std::string m_caFile;
    bool m_verifySsl;
    bool m_followRedirects;
    bool m_isProxyUsed;
    Support::orlek_wstring m_proxyUser;
    Support::orlek_wstring m_proxyPassword;
    Support::orlek_wstring m_proxyAddress;
    std::uint16_t m_proxyPort;
    long m_connectTimeoutMs;
    long m_stallSeconds;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
