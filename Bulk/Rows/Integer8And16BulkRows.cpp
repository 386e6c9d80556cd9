// The bulk cells from 8- and 16-bit integer sources.
#include "Bulk/Rows/IntegerBulkRule.h"

namespace Orlek
{
namespace DSI
{

void FillInteger8And16BulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Integer8And16(capture, sqlType, cType) \
    SQLTOC_BULK_FILL_INTEGER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
