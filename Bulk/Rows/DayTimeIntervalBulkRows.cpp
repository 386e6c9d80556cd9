// The bulk cells from HOUR TO MINUTE, DAY TO MINUTE and DAY TO HOUR sources: the single-value interval rule.
#include "Bulk/Rows/IntervalBulkRows.h"

namespace Orlek
{
namespace DSI
{

void FillDayTimeIntervalBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_DayTimeInterval(capture, sqlType, cType) \
    io_table[Support::sqlType][Support::cType] = SQLTOC_BULK_BUILDER_##capture(sqlType, cType);
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
