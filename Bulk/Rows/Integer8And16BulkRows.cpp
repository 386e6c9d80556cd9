// The bulk cells from 8- and 16-bit integer sources: the single-value integer rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

namespace Orlek
{
namespace Support
{

// Every integer row shares one rule; its converter class is compiled here and
// declared to the 32- and 64-bit unit.
template class SqlToCBulkConverter<IntegerToCRule>;

}  // namespace Support

namespace DSI
{

void FillInteger8And16BulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Integer8And16(capture, sqlType, cType) \
    SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
