/*
 * Writes the body of a table listing: the database name unconditionally, then whichever paging
 * members were set.
 */
#include "AwsCore/Glue/Model/GetTablesRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Aws::String GetTablesRequest::SerializePayload() const
{
    Utils::Json::JsonValue payload;
    payload.WithString("DatabaseName", m_databaseName);
    AddPaging(payload);
    return payload.View().WriteCompact();
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
