/*
 * Writes the body naming one table; both names are added whether or not they were set, unlike the
 * optional paging members.
 */
#include "AwsCore/Glue/Model/GetTableRequest.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Aws::String GetTableRequest::SerializePayload() const
{
    Utils::Json::JsonValue payload;
    payload.WithString("DatabaseName", m_databaseName);
    payload.WithString("Name", m_name);
    return payload.View().WriteCompact();
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
