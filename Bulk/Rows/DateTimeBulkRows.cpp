// The bulk cells from DATE, TIME and TIMESTAMP sources: the single-value date-time rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCDateTimeRules.h"

namespace Orlek
{
namespace Support
{

// The cells of the three rows share one rule, so they share one converter class.
template class SqlToCBulkConverter<DateTimeToCRule>;

}  // namespace Support

namespace DSI
{

void FillDateTimeBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_DateTime(capture, sqlType, cType) \
    SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
