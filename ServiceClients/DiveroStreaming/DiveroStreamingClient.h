// The client of the Divero result-streaming endpoint: the rows of a finished
// query as an unparsed newline-delimited JSON body.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "AwsCore/Client/AWSClient.h"
#include "AwsCore/Client/AsyncCallerContext.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Utils/Outcome.h"
#include "ServiceClients/Common/QueuedTasks.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingErrors.h"
#include "ServiceClients/DiveroStreaming/Model/GetQueryResultsStreamRequest.h"
#include "ServiceClients/DiveroStreaming/Model/GetQueryResultsStreamResult.h"

namespace Aws
{
namespace Auth
{
class AWSCredentialsProvider;
}
namespace Utils
{
namespace Threading
{
class Executor;
}
}  // namespace Utils

namespace DiveroStreaming
{
class DiveroStreamingClient;

namespace Model
{
typedef Aws::Utils::Outcome<GetQueryResultsStreamResult, Aws::Client::AWSError<DiveroStreamingErrors>>
    GetQueryResultsStreamOutcome;
typedef std::future<GetQueryResultsStreamOutcome> GetQueryResultsStreamOutcomeCallable;
}  // namespace Model

typedef std::function<void(const DiveroStreamingClient*, const Model::GetQueryResultsStreamRequest&,
                           const Model::GetQueryResultsStreamOutcome&,
                           const std::shared_ptr<const Aws::Client::AsyncCallerContext>&)>
    GetQueryResultsStreamResponseReceivedHandler;

class DiveroStreamingClient : public Aws::Client::AWSJsonClient
{
public:
    typedef Aws::Client::AWSJsonClient BASECLASS;

    DiveroStreamingClient(const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
                          const Aws::Client::ClientConfiguration& in_configuration);

    // Waits for the Callable and Async calls still queued on the executor, which point at this client.
    virtual ~DiveroStreamingClient();

    const char* GetServiceClientName() const override { return "diverostreaming"; }

    // GET on the endpoint's path followed by "/", the request's members as query parameters.
    virtual Model::GetQueryResultsStreamOutcome GetQueryResultsStream(
        const Model::GetQueryResultsStreamRequest& in_request) const;
    virtual Model::GetQueryResultsStreamOutcomeCallable GetQueryResultsStreamCallable(
        const Model::GetQueryResultsStreamRequest& in_request) const;
    virtual void GetQueryResultsStreamAsync(
        const Model::GetQueryResultsStreamRequest& in_request,
        const GetQueryResultsStreamResponseReceivedHandler& in_handler,
        const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context = nullptr) const;

    // Requests begun after the call go to the new endpoint; not to be called while requests are in flight.
    void OverrideEndpoint(const std::string& in_endpoint);

private:
    void init(const Aws::Client::ClientConfiguration& in_configuration);

    std::string m_scheme;
    std::string m_uri;
    std::shared_ptr<Aws::Utils::Threading::Executor> m_executor;
    mutable Aws::ServiceClients::QueuedTasks m_queuedTasks;
};
}  // namespace DiveroStreaming
}  // namespace Aws
