/*
 * Copies the members that were set into the URI's query string, going by the flags and not the
 * values, so that a MaxResults explicitly set to 0 is still sent.
 */
#include "ServiceClients/DiveroStreaming/Model/GetQueryResultsStreamRequest.h"

#include "AwsCore/Http/URI.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace Model
{
void GetQueryResultsStreamRequest::AddQueryStringParameters(Aws::Http::URI& io_uri) const
{
    if (m_queryExecutionIdHasBeenSet)
    {
        io_uri.AddQueryStringParameter("QueryExecutionId", m_queryExecutionId);
    }
    if (m_nextTokenHasBeenSet)
    {
        io_uri.AddQueryStringParameter("NextToken", m_nextToken);
    }
    if (m_maxResultsHasBeenSet)
    {
        io_uri.AddQueryStringParameter("MaxResults", std::to_string(m_maxResults));
    }
}
}  // namespace Model
}  // namespace DiveroStreaming
}  // namespace Aws
