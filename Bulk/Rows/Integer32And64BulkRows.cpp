// The bulk cells from 32- and 64-bit integer sources: the single-value integer rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

namespace Orlek
{
namespace Support
{

// Compiled with the 8- and 16-bit rows.
extern template class SqlToCBulkConverter<IntegerToCRule>;

}  // namespace Support

namespace DSI
{

void FillInteger32And64BulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Integer32And64(capture, sqlType, cType) \
    SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
