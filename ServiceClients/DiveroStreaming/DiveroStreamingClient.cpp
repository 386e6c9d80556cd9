/*
 * Fetches query results over a signed GET and hands the response body on as a stream. The
 * synchronous call does the work; the Callable and Async forms queue that same call on the
 * executor with a copy of the request. All of them read m_uri without a lock, which is set at
 * construction and replaced by OverrideEndpoint.
 */
#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/Threading/Executor.h"
#include "ServiceClients/Common/RegionalHost.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingEndpoint.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingErrorMarshaller.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace
{
// The streaming endpoint is signed as the Divero service itself.
const char SIGNING_NAME[] = "divero";
}  // namespace

DiveroStreamingClient::DiveroStreamingClient(
    const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
    const Aws::Client::ClientConfiguration& in_configuration)
    : BASECLASS(in_configuration,
                std::make_shared<Aws::Client::AWSAuthV4Signer>(
                    in_credentialsProvider, SIGNING_NAME, in_configuration.region,
                    Aws::Client::AWSAuthV4Signer::PayloadSigningPolicy::RequestDependent, true),
                std::make_shared<Aws::Client::DiveroStreamingErrorMarshaller>()),
      m_executor(in_configuration.executor)
{
    init(in_configuration);
}

DiveroStreamingClient::~DiveroStreamingClient()
{
    // The queued closures hold a plain pointer to this client, so the wait must end before the
    // members and the base class are destroyed.
    m_queuedTasks.WaitForAll();
}

void DiveroStreamingClient::init(const Aws::Client::ClientConfiguration& in_configuration)
{
    // Must be set first, as both the override and the regional address below build on it.
    m_scheme = Aws::Http::SchemeMapper::ToString(in_configuration.scheme);
    if (!in_configuration.endpointOverride.empty())
    {
        // An override takes the place of the regional host, so useDualStack has no effect then;
        // signing still uses the configured region.
        OverrideEndpoint(in_configuration.endpointOverride);
        return;
    }
    m_uri = m_scheme + "://" +
            DiveroStreamingEndpoint::ForRegion(in_configuration.region, in_configuration.useDualStack);
}

void DiveroStreamingClient::OverrideEndpoint(const std::string& in_endpoint)
{
    m_uri = Aws::ServiceClients::EndpointWithScheme(m_scheme, in_endpoint);
}

Model::GetQueryResultsStreamOutcome DiveroStreamingClient::GetQueryResultsStream(
    const Model::GetQueryResultsStreamRequest& in_request) const
{
    // A local copy, so the path change does not add up in m_uri from call to call.
    Aws::Http::URI uri(m_uri);
    uri.SetPath(uri.GetPath() + "/");
    Aws::Client::StreamOutcome outcome = MakeRequestWithUnparsedResponse(
        uri, in_request, Aws::Http::HttpMethod::HTTP_GET, Aws::Auth::SIGV4_SIGNER);
    if (outcome.IsSuccess())
    {
        // Ownership of the response stream moves into the result, so outcome's own result must not
        // be used afterwards.
        return Model::GetQueryResultsStreamOutcome(
            Model::GetQueryResultsStreamResult(outcome.GetResultWithOwnership()));
    }
    // The conversion relies on DiveroStreamingErrors repeating the core codes under their own
    // numbers.
    return Model::GetQueryResultsStreamOutcome(
        Aws::Client::AWSError<DiveroStreamingErrors>(outcome.GetError()));
}

Model::GetQueryResultsStreamOutcomeCallable DiveroStreamingClient::GetQueryResultsStreamCallable(
    const Model::GetQueryResultsStreamRequest& in_request) const
{
    // A packaged_task can only be moved; the shared pointer makes the closure copyable. An
    // exception from the call is stored and rethrown by the future's get().
    auto task = std::make_shared<std::packaged_task<Model::GetQueryResultsStreamOutcome()>>(
        [this, request = in_request]() { return this->GetQueryResultsStream(request); });
    Model::GetQueryResultsStreamOutcomeCallable future = task->get_future();
    m_queuedTasks.Submit(m_executor, [task]() { (*task)(); });
    return future;
}

void DiveroStreamingClient::GetQueryResultsStreamAsync(
    const Model::GetQueryResultsStreamRequest& in_request,
    const GetQueryResultsStreamResponseReceivedHandler& in_handler,
    const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context) const
{
    // The handler receives references to the task's copies and to a local outcome, so it must
    // finish with them before it returns. With an empty handler the request is still sent and its
    // outcome dropped.
    m_queuedTasks.Submit(m_executor,
                         [this, request = in_request, handler = in_handler, context = in_context]()
                         {
                             Model::GetQueryResultsStreamOutcome outcome = GetQueryResultsStream(request);
                             if (handler)
                             {
                                 handler(this, request, outcome, context);
                             }
                         });
}
}  // namespace DiveroStreaming
}  // namespace Aws
