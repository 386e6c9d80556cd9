/*
 * Fills the result object of each operation from the JSON payload of a service reply. The
 * constructor forwards to the assignment operator, which runs through the operation's member list
 * and lets the codec read each member.
 */
#include "ServiceClients/Divero/Model/DiveroResults.h"

#include "ServiceClients/Divero/Model/DiveroJsonCodec.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
// clang-format off
#define DIVERO_READ_PLAIN(T_, N_) Codec::ReadMember(json, #N_, m_##N_);

// A member listed as QueryExecutionId is read from the key "QueryExecutionId" into
// m_QueryExecutionId. The cast of json to void keeps operations with an empty member list from
// warning about an unused variable.
#define DIVERO_DEFINE_RESULT(O_)                                                                      \
    O_##Result::O_##Result(const Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>& in_result) \
    {                                                                                                 \
        *this = in_result;                                                                            \
    }                                                                                                 \
    O_##Result& O_##Result::operator=(                                                                \
        const Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>& in_result)                    \
    {                                                                                                 \
        Aws::Utils::Json::JsonView json = in_result.GetPayload().View();                              \
        (void)json;                                                                                   \
        DIVERO_RESULT_##O_(DIVERO_READ_PLAIN)                                                         \
        return *this;                                                                                 \
    }

// An operation added to the table needs a DIVERO_RESULT_ list too, even an empty one.
DIVERO_OPERATIONS(DIVERO_DEFINE_RESULT)
// clang-format on
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
