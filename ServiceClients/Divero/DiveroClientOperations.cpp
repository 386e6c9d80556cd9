// The synchronous form of every operation: the same steps for all, apart from the types.
#include "ServiceClients/Divero/DiveroClient.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

namespace Aws
{
namespace Divero
{
// clang-format off
#define DIVERO_DEFINE_OPERATION(O_)                                                         \
    Model::O_##Outcome DiveroClient::O_(const Model::O_##Request& in_request) const         \
    {                                                                                       \
        Aws::Client::JsonOutcome outcome = SendJsonRequest(in_request);                     \
        if (outcome.IsSuccess())                                                            \
        {                                                                                   \
            return Model::O_##Outcome(Model::O_##Result(outcome.GetResult()));              \
        }                                                                                   \
        return Model::O_##Outcome(Aws::Client::AWSError<DiveroErrors>(outcome.GetError())); \
    }

DIVERO_OPERATIONS(DIVERO_DEFINE_OPERATION)
// clang-format on
}  // namespace Divero
}  // namespace Aws
