// The driver's Divero client: the generated operations plus the results request whose answer stays unparsed.
#pragma once

#include "AwsCore/Http/URI.h"
#include "ServiceClients/Divero/DiveroClient.h"

#include <memory>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
class AOResultSetBuffer;

class AODiveroClientExt : public Aws::Divero::DiveroClient
{
public:
    AODiveroClientExt(const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
                      Support::ILogger* in_log, const Aws::Client::ClientConfiguration& in_configuration);

    ~AODiveroClientExt() override;

    // Sends GetQueryResults and keeps its body, headers and status in the
    // buffer, unparsed; the body is written into the block of the buffer's raw
    // body. On failure the buffer's outcome holds the error, its raw body may
    // be emptied and the rest of the buffer is left as it was. True on success.
    bool GetQueryResultsDelayedParsing(const Aws::Divero::Model::GetQueryResultsRequest& in_request,
                                       AOResultSetBuffer& io_buffer) const;

    const std::string& GetEndpointText() const { return m_endpointText; }

private:
    void InitEndpoint(const Aws::Client::ClientConfiguration& in_configuration);

    std::string m_endpointText;
    Aws::Http::URI m_endpoint;
    Support::ILogger* m_log;
};
}  // namespace Divero
}  // namespace Orlek
