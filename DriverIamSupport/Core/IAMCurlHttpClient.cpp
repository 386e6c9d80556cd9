// The libcurl implementation of the identity-provider HTTP client.
#include "DriverIamSupport/Core/IAMCurlHttpClient.h"

#include "AwsCore/Http/ContinueScope.h"
#include "AwsCore/Http/Curl/MultiTransfer.h"
#include "AwsCore/Http/Curl/SharedCaStore.h"
#include "DriverIamSupport/Core/IAMUtils.h"

#include <curl/curl.h>

namespace Orlek
{
namespace DriverIamSupport
{

using Support::orlek_wstring;

namespace
{

const char DEFAULT_USER_AGENT[] = "curl/7.44.0";

orlek_wstring FromUtf8(const std::string& in_text)
{
    return orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Support::ENC_UTF8);
}

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Support::ENC_UTF8);
}

// Body and header lines alike: everything is appended and reported as handled.
size_t WriteDataCallback(char* in_data, size_t in_size, size_t in_count, void* io_target)
{
    static_cast<std::string*>(io_target)->append(in_data, in_size * in_count);
    return in_size * in_count;
}

// The header list is freed, and unhooked from the handle, in every outcome.
class HeaderList
{
public:
    HeaderList(CURL* in_curl, const HttpFields& in_headers) : m_curl(in_curl), m_list(nullptr)
    {
        for (const HttpFields::value_type& header : in_headers)
        {
            m_list = curl_slist_append(m_list, (header.first + ": " + header.second).c_str());
        }
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_list);
    }
    ~HeaderList()
    {
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        curl_slist_free_all(m_list);
    }

    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

private:
    CURL* m_curl;
    curl_slist* m_list;
};

// Runs the transfer on the multi handle, looking at least every cancel-check interval whether the work of
// this thread still wants it: a login for a connect that was cancelled, or for a request given up, ends
// within that time wherever it waits (TCP connect, TLS handshake, an answer).
CURLcode PerformWhileWanted(CURL* in_curl, CURLM* in_multi)
{
    return Aws::Http::PerformOnMulti(in_curl, in_multi, []() { return !Aws::Http::ContinueScope::IsWanted(); });
}

}  // namespace

IAMCurlHttpClient::IAMCurlHttpClient(const HttpClientConfig& in_config)
    : m_curl(curl_easy_init()),
      m_multi(curl_multi_init()),
      m_userAgent(in_config.m_userAgent),
      m_caPath(in_config.m_caPath),
      m_caFile(in_config.m_caFile),
      m_verifySsl(in_config.m_verifySsl),
      m_followRedirects(in_config.m_followRedirects),
      m_isProxyUsed(!in_config.m_proxyHost.empty()),
      m_proxyUser(FromUtf8(in_config.m_proxyUser)),
      m_proxyPassword(FromUtf8(in_config.m_proxyPassword)),
      m_proxyAddress(FromUtf8("http://" + in_config.m_proxyHost)),
      m_proxyPort(in_config.m_proxyPort),
      m_connectTimeoutMs(in_config.m_connectTimeoutMs),
      m_stallSeconds(in_config.m_stallSeconds)
{
    if ((nullptr == m_curl) || (nullptr == m_multi))
    {
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
        IAMUtils::ThrowConnectionError("Failed to initialize CurlHttpClient.");
    }
    SetOptions();
}

IAMCurlHttpClient::~IAMCurlHttpClient()
{
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

void IAMCurlHttpClient::SetOptions()
{
    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.empty() ? DEFAULT_USER_AGENT : m_userAgent.c_str());
    if (m_caFile.empty())
    {
        m_caFile = IAMUtils::GetDefaultCaFile().GetAsAnsiString(orlek_wstring::s_appCharEncoding);
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, m_verifySsl ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, m_verifySsl ? 2L : 0L);
    if (m_followRedirects)
    {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 50L);
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
    // An empty name turns the in-memory cookie engine on without reading a file.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_stallSeconds);
    if (m_isProxyUsed)
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, Utf8(m_proxyAddress).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(m_proxyPort));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, Utf8(m_proxyUser).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, Utf8(m_proxyPassword).c_str());
    }
    else
    {
        // Otherwise a proxy named by the environment would be used.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
}

void IAMCurlHttpClient::TrustCaFile() const
{
    if (!m_verifySsl)
    {
        return;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    // With a directory of its own the handle reads its certificates itself. Its proxy is never HTTPS.
    if (Aws::Http::CaFileTrust::NOT_A_REGULAR_FILE ==
        Aws::Http::TrustCaFile(curl, m_caFile, m_caPath.empty()))
    {
        IAMUtils::ThrowConnectionError("Failed to authenticate server: error setting certificate file: " +
                                       m_caFile + " (not a regular file)");
    }
    if (!m_caPath.empty())
    {
        curl_easy_setopt(curl, CURLOPT_CAPATH, m_caPath.c_str());
    }
}

HttpResponse IAMCurlHttpClient::DoMakeHttpRequest(const std::string& in_url, Aws::Http::HttpMethod in_method,
                                                  const HttpFields& in_headers, const std::string& in_body) const
{
    CURL* curl = static_cast<CURL*>(m_curl);
    TrustCaFile();
    if (Aws::Http::HttpMethod::HTTP_GET == in_method)
    {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    else if (Aws::Http::HttpMethod::HTTP_POST == in_method)
    {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(in_body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, in_body.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, in_url.c_str());
    HeaderList headers(curl, in_headers);
    HttpResponse response;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteDataCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.m_body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteDataCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.m_headers);
    const CURLcode result = PerformWhileWanted(curl, static_cast<CURLM*>(m_multi));
    // The targets are locals of this call; the handle must not keep them.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    if (CURLE_OK != result)
    {
        IAMUtils::ThrowConnectionError(std::string("Failed to authenticate server: ") + curl_easy_strerror(result));
    }
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    response.m_statusCode = static_cast<std::uint16_t>(code & 0xFFFF);
    return response;
}

}  // namespace DriverIamSupport
}  // namespace Orlek
