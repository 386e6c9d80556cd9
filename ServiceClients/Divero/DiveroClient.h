// The signed client of the Divero query and metadata API: every operation in a
// synchronous, a Callable (future) and an Async (handler) form. The models are
// declared in Model/DiveroRequests.h and Model/DiveroResults.h.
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
#include "ServiceClients/Divero/DiveroErrors.h"
#include "ServiceClients/Divero/Model/DiveroModelTable.h"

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

namespace Divero
{
class DiveroClient;

namespace Model
{
// clang-format off
#define DIVERO_DECLARE_OUTCOME(O_)                                                                         \
    class O_##Request;                                                                                     \
    class O_##Result;                                                                                      \
    typedef Aws::Utils::Outcome<O_##Result, Aws::Client::AWSError<Aws::Divero::DiveroErrors>> O_##Outcome; \
    typedef std::future<O_##Outcome> O_##OutcomeCallable;

DIVERO_OPERATIONS(DIVERO_DECLARE_OUTCOME)
#undef DIVERO_DECLARE_OUTCOME
// clang-format on
}  // namespace Model

// clang-format off
#define DIVERO_DECLARE_HANDLER(O_)                                                                        \
    typedef std::function<void(const DiveroClient*, const Model::O_##Request&, const Model::O_##Outcome&, \
                               const std::shared_ptr<const Aws::Client::AsyncCallerContext>&)>            \
        O_##ResponseReceivedHandler;

DIVERO_OPERATIONS(DIVERO_DECLARE_HANDLER)
#undef DIVERO_DECLARE_HANDLER
// clang-format on

class DiveroClient : public Aws::Client::AWSJsonClient
{
public:
    typedef Aws::Client::AWSJsonClient BASECLASS;

    DiveroClient(const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider,
                 const Aws::Client::ClientConfiguration& in_configuration);

    // Waits for the Callable and Async calls still queued on the executor, which point at this client.
    virtual ~DiveroClient();

    const char* GetServiceClientName() const override { return "Divero"; }

// clang-format off
#define DIVERO_DECLARE_OPERATION(O_)                                                             \
    virtual Model::O_##Outcome O_(const Model::O_##Request& in_request) const;                   \
    virtual Model::O_##OutcomeCallable O_##Callable(const Model::O_##Request& in_request) const; \
    virtual void O_##Async(                                                                      \
        const Model::O_##Request& in_request, const O_##ResponseReceivedHandler& in_handler,     \
        const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context = nullptr) const;

    DIVERO_OPERATIONS(DIVERO_DECLARE_OPERATION)
#undef DIVERO_DECLARE_OPERATION
    // clang-format on

    // Requests begun after the call go to the new endpoint; not to be called while requests are in flight.
    void OverrideEndpoint(const std::string& in_endpoint);

private:
// clang-format off
#define DIVERO_DECLARE_ASYNC_HELPER(O_)                                 \
    void O_##AsyncHelper(const Model::O_##Request& in_request,          \
                         const O_##ResponseReceivedHandler& in_handler, \
                         const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context) const;

    DIVERO_OPERATIONS(DIVERO_DECLARE_ASYNC_HELPER)
#undef DIVERO_DECLARE_ASYNC_HELPER
    // clang-format on

    void init(const Aws::Client::ClientConfiguration& in_configuration);

    // POST to the endpoint's path followed by "/", signed with Signature Version 4.
    Aws::Client::JsonOutcome SendJsonRequest(const Aws::ZazireWebServiceRequest& in_request) const;

    void SubmitTask(std::function<void()> in_task) const
    {
        m_queuedTasks.Submit(m_executor, std::move(in_task));
    }

    std::string m_uri;
    std::string m_scheme;
    std::shared_ptr<Aws::Utils::Threading::Executor> m_executor;
    mutable Aws::ServiceClients::QueuedTasks m_queuedTasks;
};
}  // namespace Divero
}  // namespace Aws
