// Lists the tables of a database, a page at a time.
#pragma once

#include <string>

#include "AwsCore/Glue/GlueRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class GetTablesRequest : public GlueRequest
{
public:
    const char* GetServiceRequestName() const override { return "GetTables"; }
    Aws::String SerializePayload() const override;

    const std::string& GetDatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const std::string& in_value) { m_databaseName = in_value; }
    GetTablesRequest& WithDatabaseName(const std::string& in_value)
    {
        SetDatabaseName(in_value);
        return *this;
    }

    // The token of the previous page; sent only when set.
    const std::string& GetNextToken() const { return m_nextToken; }
    void SetNextToken(const std::string& in_value)
    {
        m_nextToken = in_value;
        m_nextTokenHasBeenSet = true;
    }
    GetTablesRequest& WithNextToken(const std::string& in_value)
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
    GetTablesRequest& WithMaxResults(int in_value)
    {
        SetMaxResults(in_value);
        return *this;
    }

private:
    std::string m_databaseName;
    std::string m_nextToken;
    bool m_nextTokenHasBeenSet = false;
    int m_maxResults = 0;
    bool m_maxResultsHasBeenSet = false;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
