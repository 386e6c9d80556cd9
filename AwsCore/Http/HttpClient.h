#pragma once

#include <memory>

#include "AwsCore/Http/HttpRequest.h"
#include "AwsCore/Http/HttpResponse.h"

namespace Aws
{
namespace Client
{
struct ClientConfiguration;
}  // namespace Client

namespace Http
{
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    // Sends the request and waits for the whole answer. Never throws: a failure below HTTP is the
    // response's client error, with the response code REQUEST_NOT_MADE.
    virtual std::shared_ptr<HttpResponse> MakeRequest(
        const std::shared_ptr<HttpRequest>& in_request) const = 0;
};

// The transport for a client configuration (timeouts, TLS, proxy, connection limit, user agent).
std::shared_ptr<HttpClient> CreateHttpClient(const Client::ClientConfiguration& in_configuration);
}  // namespace Http
}  // namespace Aws
