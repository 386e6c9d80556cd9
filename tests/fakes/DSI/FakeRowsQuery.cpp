// The query text "ROWS <n>": a result set with a described column that a driver manager's client can fetch.
#include "fakes/DSI/FakeRowsQuery.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <sql.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

const long MAX_ROWS = 1000;

// The count after the prefix, or -1 when the text is no rows query.
long RowCountOf(const std::string& in_query)
{
    const std::string prefix(FakeRowsQuery::PREFIX);
    if ((0 != in_query.compare(0, prefix.size(), prefix)) || (in_query.size() == prefix.size()))
    {
        return -1;
    }
    char* end = nullptr;
    const long count = std::strtol(in_query.c_str() + prefix.size(), &end, 10);
    return (('\0' == *end) && (0 <= count) && (count <= MAX_ROWS)) ? count : -1;
}

std::unique_ptr<DSIResultSetColumns> MakeColumns()
{
    Support::SqlTypeMetadataFactory factory;
    std::unique_ptr<DSIResultSetColumns> columns(new DSIResultSetColumns());
    DSIColumnMetadata* metadata = new DSIColumnMetadata();
    metadata->m_name = Support::orlek_wstring("n");
    metadata->m_label = Support::orlek_wstring("n");
    columns->AddColumn(new DSIColumn(factory.CreateNewSqlTypeMetadata(SQL_INTEGER), metadata));
    return columns;
}

}  // namespace

IResult* FakeRowsQuery::MakeResult(const Support::orlek_wstring& in_query)
{
    const long count = RowCountOf(in_query.GetAsAnsiString(Support::ENC_UTF8));
    if (count < 0)
    {
        return nullptr;
    }
    std::vector<std::vector<FakeCell>> rows;
    for (std::int32_t value = 1; value <= count; ++value)
    {
        rows.push_back({FakeCell::Of(value)});
    }
    return new FakeTypedResultSet(MakeColumns(), rows);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek
