#pragma once

#include <memory>

#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Http/HttpClient.h"

namespace Aws
{
namespace Http
{
// HTTP(S) over libcurl. Connections are kept and reused through a pool of at most maxConnections handles;
// a request waits for a free handle when all are busy.
class CurlHttpClient : public HttpClient
{
public:
    explicit CurlHttpClient(const Client::ClientConfiguration& in_configuration);
    ~CurlHttpClient() override;

    std::shared_ptr<HttpResponse> MakeRequest(const std::shared_ptr<HttpRequest>& in_request) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
}  // namespace Http
}  // namespace Aws
