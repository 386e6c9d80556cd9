// Plain HTTP reads of credential endpoints (instance metadata, container credentials).
#pragma once

#include <string>

#include "AwsCore/Auth/AWSCredentials.h"
#include "AwsCore/Http/HttpTypes.h"

namespace Aws
{
namespace Internal
{
struct HttpResourceAnswer
{
    // False when no HTTP answer arrived (no connection, timeout).
    bool answered = false;
    Http::HttpResponseCode code = Http::HttpResponseCode::REQUEST_NOT_MADE;
    std::string body;
    // Why no answer arrived.
    std::string failure;

    bool IsOk() const { return answered && code == Http::HttpResponseCode::OK; }
};

// One request per call, no retries and short timeouts, so that a credentials chain moves on quickly
// when an endpoint is not there.
class AWSHttpResourceClient
{
public:
    explicit AWSHttpResourceClient(const char* in_logTag) : m_logTag(in_logTag) {}
    virtual ~AWSHttpResourceClient() = default;

    HttpResourceAnswer GetResource(const std::string& in_url, Http::HttpMethod in_method,
                                   const Http::HeaderValueCollection& in_headers) const;

protected:
    const char* const m_logTag;
};

// Reads the JSON document that the instance-metadata and container endpoints answer with:
// "AccessKeyId", "SecretAccessKey", "Token", "Expiration" (ISO 8601) and an optional "Code".
// False, with the reason, when the document is not usable.
bool ParseCredentialsDocument(const std::string& in_body, Auth::AWSCredentials& out_credentials,
                              std::string& out_reason);
}  // namespace Internal
}  // namespace Aws
