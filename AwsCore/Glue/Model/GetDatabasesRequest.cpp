#include "AwsCore/Glue/Model/GetDatabasesRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Aws::String GetDatabasesRequest::SerializePayload() const
{
    Utils::Json::JsonValue payload;
    AddPaging(payload);
    return payload.View().WriteCompact();
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
