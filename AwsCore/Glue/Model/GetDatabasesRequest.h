// Lists the databases of the account's catalog, a page at a time.
#pragma once

#include <string>

#include "AwsCore/Glue/GlueRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class GetDatabasesRequest : public GlueRequest
{
public:
    const char* GetServiceRequestName() const override { return "GetDatabases"; }
    Aws::String SerializePayload() const override;

    // The token of the previous page; sent only when set.
    const std::string& GetNextToken() const { return m_nextToken; }
    void SetNextToken(const std::string& in_value)
    {
        m_nextToken = in_value;
        m_nextTokenHasBeenSet = true;
    }
    GetDatabasesRequest& WithNextToken(const std::string& in_value)
    {
        SetNextToken(in_value);
        return *this;
    }

    // The largest page wanted; sent only when set.
    int GetMaxResults() const { return m_maxResults; }
    void SetMaxResults(int in_value)
    {
        m_maxResults = in_value;
        m_maxResultsHasBeenSet = true;
    }
    GetDatabasesRequest& WithMaxResults(int in_value)
    {
        SetMaxResults(in_value);
        return *this;
    }

private:
    std::string m_nextToken;
    bool m_nextTokenHasBeenSet = false;
    int m_maxResults = 0;
    bool m_maxResultsHasBeenSet = false;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
