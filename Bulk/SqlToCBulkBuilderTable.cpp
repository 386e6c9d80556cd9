// Filling the bulk builder table: one row unit after the other.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void InitializeSqlToCBulkBuilderTable(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_ROW(row) Fill##row##BulkRows(io_table);
#include "Bulk/SqlToCBulkRows.def"
}

}  // namespace DSI
}  // namespace Orlek
