#include "ServiceClients/Divero/Model/DiveroRequests.h"

#include "AwsCore/Utils/UUID.h"
#include "ServiceClients/Divero/Model/DiveroJsonCodec.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
namespace
{
// Requests start with every member unset, except these presets.
void ApplyPresets(DiveroRequest&) {}

// Each start request carries a token of its own, so a retried request is not run twice.
void ApplyPresets(StartQueryExecutionRequest& io_request)
{
    io_request.SetClientRequestToken(Aws::String(Aws::Utils::UUID::RandomUUID()));
}

// The caller replaces the preset with the identifier of the query to stop.
void ApplyPresets(StopQueryExecutionRequest& io_request)
{
    io_request.SetQueryExecutionId(Aws::String(Aws::Utils::UUID::RandomUUID()));
}
}  // namespace

// clang-format off
#define DIVERO_DEFINE_REQUEST(O_)                                                       \
    O_##Request::O_##Request()                                                          \
    {                                                                                   \
        ApplyPresets(*this);                                                            \
    }                                                                                   \
    Aws::String O_##Request::SerializePayload() const                                   \
    {                                                                                   \
        Aws::Utils::Json::JsonValue json;                                               \
        DIVERO_REQUEST_##O_(DIVERO_WRITE_FLAGGED)                                       \
        return json.View().WriteReadable();                                             \
    }                                                                                   \
    Aws::Http::HeaderValueCollection O_##Request::GetRequestSpecificHeaders() const     \
    {                                                                                   \
        return Aws::Http::HeaderValueCollection{{"X-Amz-Target", "ZazireDivero." #O_}}; \
    }

DIVERO_OPERATIONS(DIVERO_DEFINE_REQUEST)
// clang-format on
}  // namespace Model
}  // namespace Divero
}  // namespace Aws
