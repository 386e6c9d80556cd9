/*
 * Sets up the signed JSON client, works out the address it posts to and sends its requests there.
 * The constructor derives the base address from either the configured override or the region, and
 * each request starts from that stored address. The destructor holds the client in place until its
 * queued tasks are done.
 */
#include "ServiceClients/Divero/DiveroClient.h"

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/Threading/Executor.h"
#include "ServiceClients/Common/RegionalHost.h"
#include "ServiceClients/Divero/DiveroEndpoint.h"
#include "ServiceClients/Divero/DiveroErrorMarshaller.h"

namespace Aws
{
namespace Divero
{
namespace
{
// The signing name of the service; GetServiceClientName reports "Divero".
const char SERVICE_NAME[] = "divero";
}  // namespace

DiveroClient::DiveroClient(const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
                           const Aws::Client::ClientConfiguration& in_configuration)
    : BASECLASS(in_configuration,
                std::make_shared<Aws::Client::AWSAuthV4Signer>(
                    in_credentialsProvider, SERVICE_NAME, in_configuration.region,
                    Aws::Client::AWSAuthV4Signer::PayloadSigningPolicy::RequestDependent, true),
                std::make_shared<Aws::Client::DiveroErrorMarshaller>()),
      m_executor(in_configuration.executor)
{
    // The signer has already taken the configured region, so an endpoint override changes the
    // address but not the signing region.
    init(in_configuration);
}

DiveroClient::~DiveroClient()
{
    // Waiting in the body keeps the members and the base class alive for tasks that still use
    // them.
    m_queuedTasks.WaitForAll();
}

void DiveroClient::init(const Aws::Client::ClientConfiguration& in_configuration)
{
    // The scheme must be stored first, because OverrideEndpoint reads it.
    m_scheme = Aws::Http::SchemeMapper::ToString(in_configuration.scheme);
    if (!in_configuration.endpointOverride.empty())
    {
        OverrideEndpoint(in_configuration.endpointOverride);
        return;
    }
    m_uri =
        m_scheme + "://" + DiveroEndpoint::ForRegion(in_configuration.region, in_configuration.useDualStack);
}

void DiveroClient::OverrideEndpoint(const std::string& in_endpoint)
{
    m_uri = Aws::ServiceClients::EndpointWithScheme(m_scheme, in_endpoint);
}

Aws::Client::JsonOutcome DiveroClient::SendJsonRequest(const Aws::ZazireWebServiceRequest& in_request) const
{
    // The path is extended on a local copy, so the slash does not pile up in m_uri from one
    // request to the next.
    Aws::Http::URI uri(m_uri);
    uri.SetPath(uri.GetPath() + "/");
    return MakeRequest(uri, in_request, Aws::Http::HttpMethod::HTTP_POST, Aws::Auth::SIGV4_SIGNER);
}
}  // namespace Divero
}  // namespace Aws
