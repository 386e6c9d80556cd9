// The one request of the result-streaming endpoint: its members travel as
// query parameters of a GET without a body.
#pragma once

#include <string>

#include "ServiceClients/DiveroStreaming/DiveroStreamingRequest.h"

namespace Aws
{
namespace DiveroStreaming
{
namespace Model
{
class GetQueryResultsStreamRequest : public DiveroStreamingRequest
{
public:
    GetQueryResultsStreamRequest() = default;

    const char* GetServiceRequestName() const override { return "GetQueryResultsStream"; }
    Aws::String SerializePayload() const override { return Aws::String(); }
    // "QueryExecutionId", "NextToken" and "MaxResults", in that order, each only when set.
    void AddQueryStringParameters(Aws::Http::URI& io_uri) const override;

    const std::string& GetQueryExecutionId() const { return m_queryExecutionId; }
    bool QueryExecutionIdHasBeenSet() const { return m_queryExecutionIdHasBeenSet; }
    void SetQueryExecutionId(const std::string& in_value)
    {
        m_queryExecutionIdHasBeenSet = true;
        m_queryExecutionId = in_value;
    }

    const std::string& GetNextToken() const { return m_nextToken; }
    bool NextTokenHasBeenSet() const { return m_nextTokenHasBeenSet; }
    void SetNextToken(const std::string& in_value)
    {
        m_nextTokenHasBeenSet = true;
        m_nextToken = in_value;
    }

    int GetMaxResults() const { return m_maxResults; }
    bool MaxResultsHasBeenSet() const { return m_maxResultsHasBeenSet; }
    void SetMaxResults(int in_value)
    {
        m_maxResultsHasBeenSet = true;
        m_maxResults = in_value;
    }

private:
    std::string m_queryExecutionId;
    bool m_queryExecutionIdHasBeenSet = false;
    std::string m_nextToken;
    bool m_nextTokenHasBeenSet = false;
    int m_maxResults = 0;
    bool m_maxResultsHasBeenSet = false;
};
}  // namespace Model
}  // namespace DiveroStreaming
}  // namespace Aws
