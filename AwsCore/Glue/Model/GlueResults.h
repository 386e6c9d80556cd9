// The answers of the Glue operations the driver calls.
#pragma once

#include <string>
#include <vector>

#include "AwsCore/Glue/Model/CatalogImportStatus.h"
#include "AwsCore/Glue/Model/Database.h"
#include "AwsCore/Glue/Model/Table.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/ZazireWebServiceResult.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
// One page of databases. To read on, pass its token to GetDatabasesRequest::WithNextToken and send
// again until the token comes back empty.
class GetDatabasesResult
{
public:
    GetDatabasesResult() = default;
    // ToOutcome in the Glue client calls this for a successful answer.
    explicit GetDatabasesResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result);

    const std::vector<Database>& GetDatabaseList() const { return m_databaseList; }
    // Empty on the last page.
    const std::string& GetNextToken() const { return m_nextToken; }

private:
    std::vector<Database> m_databaseList;
    std::string m_nextToken;
};

// One page of a database's tables. The request for the next page needs the same database name
// along with this token, since the body is written afresh from the request's fields.
class GetTablesResult
{
public:
    GetTablesResult() = default;
    explicit GetTablesResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result);

    const std::vector<Table>& GetTableList() const { return m_tableList; }
    // Empty on the last page.
    const std::string& GetNextToken() const { return m_nextToken; }

private:
    // Holds this page alone; a caller wanting the full listing must gather the pages itself.
    std::vector<Table> m_tableList;
    std::string m_nextToken;
};

// A single table's definition, with no token because the answer is not paged.
class GetTableResult
{
public:
    GetTableResult() = default;
    explicit GetTableResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result);

    const Table& GetTable() const { return m_table; }

private:
    Table m_table;
};

// Default-made, it reports the import as not completed, the same as CatalogImportStatus does.
class GetCatalogImportStatusResult
{
public:
    GetCatalogImportStatusResult() = default;
    explicit GetCatalogImportStatusResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result);

    const CatalogImportStatus& GetImportStatus() const { return m_importStatus; }

private:
    CatalogImportStatus m_importStatus;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
