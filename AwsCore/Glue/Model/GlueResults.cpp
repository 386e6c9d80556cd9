/*
 * Turns the JSON payloads of successful Glue answers into typed results. The listing results read
 * an array through ReadList and keep the token of the following page, while the other two unwrap a
 * single named object and leave its parsing to the model class.
 */
#include "AwsCore/Glue/Model/GlueResults.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
namespace
{
// T needs a constructor taking a JsonView; emplace_back can call it even though the model classes
// declare it explicit. Entries keep the order of the JSON array.
template <typename T>
std::vector<T> ReadList(const Utils::Json::JsonView& in_object, const char* in_key)
{
    const Utils::Array<Utils::Json::JsonView> items = in_object.GetArray(in_key);
    std::vector<T> list;
    list.reserve(items.GetLength());
    for (size_t i = 0; i < items.GetLength(); ++i)
    {
        list.emplace_back(items[i]);
    }
    return list;
}
}  // namespace

GetDatabasesResult::GetDatabasesResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result)
{
    const Utils::Json::JsonView payload = in_result.GetPayload().View();
    m_databaseList = ReadList<Database>(payload, "DatabaseList");
    m_nextToken = payload.GetString("NextToken");
}

GetTablesResult::GetTablesResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result)
{
    const Utils::Json::JsonView payload = in_result.GetPayload().View();
    m_tableList = ReadList<Table>(payload, "TableList");
    m_nextToken = payload.GetString("NextToken");
}

// The definition sits one level down, under "Table", so that inner object is what the Table
// constructor receives.
GetTableResult::GetTableResult(const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result)
    : m_table(in_result.GetPayload().View().GetObject("Table"))
{
}

GetCatalogImportStatusResult::GetCatalogImportStatusResult(
    const ZazireWebServiceResult<Utils::Json::JsonValue>& in_result)
    : m_importStatus(in_result.GetPayload().View().GetObject("ImportStatus"))
{
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws
