/*
 * Fetches a credentials endpoint over HTTP and turns the JSON it sends into credentials. The two
 * steps are separate: GetResource reports whether an answer came, with its status and body, and
 * the caller checks the status before giving the body to ParseCredentialsDocument. Both report
 * failure through their results with a reason text. No connection or answer is kept in the object,
 * as each fetch creates its own client.
 */
#include "AwsCore/Auth/AWSHttpResourceClient.h"

#include <sstream>

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Http/HttpClient.h"
#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Http/HttpResponse.h"
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Internal
{
namespace
{
// These limits apply to one request. A caller that makes several in a row, as the instance
// metadata read does with up to three, can wait for their sum.
const long s_connectTimeoutMs = 1000;
const long s_requestTimeoutMs = 2000;
}  // namespace

HttpResourceAnswer AWSHttpResourceClient::GetResource(const std::string& in_url, Http::HttpMethod in_method,
                                                      const Http::HeaderValueCollection& in_headers) const
{
    HttpResourceAnswer answer;
    const Http::URI uri(in_url);
    if (!uri.IsValid())
    {
        answer.failure = "Invalid endpoint URL: " + in_url;
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, m_logTag, answer.failure);
        return answer;
    }

    Client::ClientConfiguration configuration;
    configuration.scheme = uri.GetScheme();
    configuration.connectTimeoutMs = s_connectTimeoutMs;
    configuration.requestTimeoutMs = s_requestTimeoutMs;
    configuration.maxConnections = 2;
    configuration.retryStrategy.reset();
    const std::shared_ptr<Http::HttpClient> client = Http::CreateHttpClient(configuration);

    auto request = std::make_shared<Http::HttpRequest>(uri, in_method);
    for (const auto& header : in_headers)
    {
        request->SetHeaderValue(header.first, header.second);
    }
    const std::shared_ptr<Http::HttpResponse> response = client->MakeRequest(request);
    // The pointer is tested first because the other two conditions read through it. The message
    // below makes the same distinction.
    if (!response || response->HasClientError() ||
        response->GetResponseCode() == Http::HttpResponseCode::REQUEST_NOT_MADE)
    {
        answer.failure = response ? response->GetClientErrorMessage() : std::string("no response");
        AWSCORE_LOG(Utils::Logging::LogLevel::Info, m_logTag,
                    "No answer from " << uri.GetURIString(false) << ": " << answer.failure);
        return answer;
    }
    // Set whatever the status is, not just for 200. The metadata client relies on this to tell a
    // 400 reply from no reply.
    answer.answered = true;
    answer.code = response->GetResponseCode();
    std::ostringstream body;
    // Inserting an empty body sets failbit on this local stream, but str() still returns an empty
    // string.
    body << response->GetResponseBody().rdbuf();
    answer.body = body.str();
    return answer;
}

bool ParseCredentialsDocument(const std::string& in_body, Auth::AWSCredentials& out_credentials,
                              std::string& out_reason)
{
    const Utils::Json::JsonValue document(in_body);
    if (!document.WasParseSuccessful())
    {
        out_reason = "the credentials document is not JSON: " + document.GetErrorMessage();
        return false;
    }
    const Utils::Json::JsonView view = document.View();
    if (!view.IsObject())
    {
        out_reason = "the credentials document is not a JSON object";
        return false;
    }
    // Checked before the keys so that the reason carries the endpoint's own code and message
    // instead of a complaint about absent keys. A document without "Code" passes.
    if (view.ValueExists("Code") && view.GetString("Code") != "Success")
    {
        out_reason =
            "the credentials endpoint reported " + view.GetString("Code") + ": " + view.GetString("Message");
        return false;
    }
    const std::string accessKeyId = view.GetString("AccessKeyId");
    const std::string secretKey = view.GetString("SecretAccessKey");
    if (accessKeyId.empty() || secretKey.empty())
    {
        out_reason = "the credentials document has no AccessKeyId or SecretAccessKey";
        return false;
    }
    Utils::DateTime expiration = Auth::AWSCredentials::NeverExpires();
    // A document without "Expiration" gives keys that never expire, while one whose value cannot
    // be parsed is rejected as a whole, so a garbled time is not mistaken for no limit.
    if (view.ValueExists("Expiration"))
    {
        const Utils::DateTime parsed(view.GetString("Expiration"), Utils::DateFormat::ISO_8601);
        if (!parsed.WasParseSuccessful())
        {
            out_reason = "the credentials document has an unreadable Expiration";
            return false;
        }
        expiration = parsed;
    }
    // The output is assigned only here, after the last check, so a false return leaves the
    // caller's credentials as they were.
    out_credentials = Auth::AWSCredentials(accessKeyId, secretKey, view.GetString("Token"), expiration);
    return true;
}
}  // namespace Internal
}  // namespace Aws
