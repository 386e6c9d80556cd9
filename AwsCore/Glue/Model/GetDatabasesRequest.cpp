#include "AwsCore/Glue/Model/GetDatabasesRequest.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
Aws::String GetDatabasesRequest::SerializePayload() const
{
    Utils::Json::JsonValue payload;
    if (m_nextTokenHasBeenSet)
    {
        payload.WithString("NextToken", m_nextToken);
    }
    if (m_maxResultsHasBeenSet)
    {
        payload.WithInteger("MaxResults", m_maxResults);
    }
    return payload.View().WriteCompact();
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
