// The Callable form of every operation: the operation runs on the client's
// executor over a copy of the request, and its outcome becomes the future's value.
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

namespace Aws
{
namespace Divero
{
namespace
{
// The outcome of the call becomes the future's value; a task that the executor drops
// without running it leaves a broken promise behind.
template <typename Outcome, typename Call>
std::function<void()> FulfilWith(const std::shared_ptr<std::promise<Outcome>>& in_promise, Call in_call)
{
    return [in_promise, in_call]()
    {
        try
        {
            in_promise->set_value(in_call());
        }
        catch (...)
        {
            in_promise->set_exception(std::current_exception());
        }
    };
}
}  // namespace

// clang-format off
#define DIVERO_DEFINE_CALLABLE(O_)                                                                     \
    Model::O_##OutcomeCallable DiveroClient::O_##Callable(const Model::O_##Request& in_request) const  \
    {                                                                                                  \
        auto promise = std::make_shared<std::promise<Model::O_##Outcome>>();                           \
        Model::O_##OutcomeCallable future = promise->get_future();                                     \
        SubmitTask(FulfilWith(promise, [this, request = in_request]() { return this->O_(request); })); \
        return future;                                                                                 \
    }

DIVERO_OPERATIONS(DIVERO_DEFINE_CALLABLE)
// clang-format on
}  // namespace Divero
}  // namespace Aws
