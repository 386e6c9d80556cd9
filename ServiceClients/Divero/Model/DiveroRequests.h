// The request of every Divero API operation (StartQueryExecutionRequest and the
// rest), expanded from the model table.
#pragma once

#include "ServiceClients/Divero/DiveroRequest.h"
#include "ServiceClients/Divero/Model/DiveroShapes.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
// clang-format off
#define DIVERO_DECLARE_REQUEST(O_)                                                   \
    class O_##Request : public Aws::Divero::DiveroRequest                            \
    {                                                                                \
    public:                                                                          \
        O_##Request();                                                               \
        const char* GetServiceRequestName() const override { return #O_; }           \
        Aws::String SerializePayload() const override;                               \
        Aws::Http::HeaderValueCollection GetRequestSpecificHeaders() const override; \
        DIVERO_REQUEST_##O_(DIVERO_FLAGGED_ACCESSORS)                                \
                                                                                     \
    private:                                                                         \
        DIVERO_REQUEST_##O_(DIVERO_FLAGGED_FIELDS)                                   \
    };

// Each entry of DIVERO_OPERATIONS becomes one class: StartQueryExecution yields
// StartQueryExecutionRequest, whose GetServiceRequestName returns "StartQueryExecution". The
// DIVERO_REQUEST_ list of the operation is expanded twice here, once into public accessors and
// once into private fields, and a third time by SerializePayload, so a member is added in that
// list alone. An operation without request members still needs an empty list, or the macro name
// would be left in the class body.
DIVERO_OPERATIONS(DIVERO_DECLARE_REQUEST)
// clang-format on

#undef DIVERO_DECLARE_REQUEST
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
