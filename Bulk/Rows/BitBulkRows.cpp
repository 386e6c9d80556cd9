// The bulk cells from BIT sources: the single-value BIT rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"

namespace Orlek
{
namespace Support
{

// The cells of the row share one rule, so they share one converter class.
template class SqlToCBulkConverter<BitToCRule>;

}  // namespace Support

namespace DSI
{

void FillBitBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Bit(capture, sqlType, cType) SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
