// Lists the tables of a database, a page at a time.
#pragma once

#include <string>

#include "AwsCore/Glue/Model/PagedRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class GetTablesRequest : public PagedRequest<GetTablesRequest>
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

private:
    std::string m_databaseName;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
