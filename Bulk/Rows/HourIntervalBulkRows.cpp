// The bulk cells from INTERVAL_HOUR sources: the single-value interval rule per row.
#include "Bulk/Rows/IntervalBulkRows.h"

namespace Orlek
{
namespace DSI
{

void FillHourIntervalBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_HourInterval(capture, sqlType, cType) \
    io_table[Support::sqlType][Support::cType] = SQLTOC_BULK_BUILDER_##capture(sqlType, cType);
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
