/*
 * Writes the request body from a JSON value without members, as this request has no fields of its
 * own.
 */
#include "AwsCore/Glue/Model/GetCatalogImportStatusRequest.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Aws::String GetCatalogImportStatusRequest::SerializePayload() const
{
    return Utils::Json::JsonValue().View().WriteCompact();
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
