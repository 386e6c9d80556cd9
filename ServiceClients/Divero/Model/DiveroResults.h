// The result of every Divero API operation (StartQueryExecutionResult and the
// rest), expanded from the model table. A result keeps no has-been-set flags:
// a member that the response lacks keeps its initial value.
#pragma once

#include "AwsCore/ZazireWebServiceResult.h"
#include "ServiceClients/Divero/Model/DiveroShapes.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
// clang-format off
#define DIVERO_DECLARE_RESULT(O_)                                                                         \
    class O_##Result                                                                                      \
    {                                                                                                     \
    public:                                                                                               \
        O_##Result() = default;                                                                           \
        O_##Result(const Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>& in_result);            \
        O_##Result& operator=(const Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>& in_result); \
        DIVERO_RESULT_##O_(DIVERO_PLAIN_GETTER)                                                           \
                                                                                                          \
    private:                                                                                              \
        DIVERO_RESULT_##O_(DIVERO_PLAIN_FIELD)                                                            \
    };

DIVERO_OPERATIONS(DIVERO_DECLARE_RESULT)
// clang-format on

#undef DIVERO_DECLARE_RESULT
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
