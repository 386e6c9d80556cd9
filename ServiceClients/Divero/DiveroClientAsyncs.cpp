// The Async form of every operation: the operation runs on the client's executor
// over a copy of the request, then the handler receives that copy, the outcome
// and the caller's context.
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

namespace Aws
{
namespace Divero
{
// clang-format off
#define DIVERO_DEFINE_ASYNC(O_)                                                               \
    void DiveroClient::O_##Async(                                                             \
        const Model::O_##Request& in_request, const O_##ResponseReceivedHandler& in_handler,  \
        const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context) const       \
    {                                                                                         \
        SubmitTask([this, request = in_request, handler = in_handler, context = in_context]() \
                   { this->O_##AsyncHelper(request, handler, context); });                    \
    }                                                                                         \
    void DiveroClient::O_##AsyncHelper(                                                       \
        const Model::O_##Request& in_request, const O_##ResponseReceivedHandler& in_handler,  \
        const std::shared_ptr<const Aws::Client::AsyncCallerContext>& in_context) const       \
    {                                                                                         \
        Model::O_##Outcome outcome = O_(in_request);                                          \
        /* Without a handler the call still runs; there is simply nobody to tell. */          \
        if (in_handler)                                                                       \
        {                                                                                     \
            in_handler(this, in_request, outcome, in_context);                                \
        }                                                                                     \
    }

DIVERO_OPERATIONS(DIVERO_DEFINE_ASYNC)
// clang-format on
}  // namespace Divero
}  // namespace Aws
