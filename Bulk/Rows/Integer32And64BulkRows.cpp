// The bulk cells from 32- and 64-bit integer sources.
#include "Bulk/Rows/IntegerBulkRule.h"

namespace Orlek
{
namespace DSI
{

void FillInteger32And64BulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Integer32And64(capture, sqlType, cType) \
    SQLTOC_BULK_FILL_INTEGER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
