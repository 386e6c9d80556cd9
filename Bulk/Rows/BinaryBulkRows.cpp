// The bulk cells from BINARY, VARBINARY and LONGVARBINARY sources: the single-value binary rule over column
// segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"

namespace Orlek
{
namespace Support
{

// The cells of the three rows share one rule, so they share one converter class.
template class SqlToCBulkConverter<BinaryToCRule>;

}  // namespace Support

namespace DSI
{

void FillBinaryBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Binary(capture, sqlType, cType) SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
