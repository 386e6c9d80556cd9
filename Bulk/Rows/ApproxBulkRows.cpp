// The bulk cells from REAL, FLOAT and DOUBLE sources: the single-value approximate rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCApproxRules.h"

namespace Orlek
{
namespace Support
{

// The cells of the three rows share one rule, so they share one converter class.
template class SqlToCBulkConverter<ApproxToCRule>;

}  // namespace Support

namespace DSI
{

void FillApproxBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Approx(capture, sqlType, cType) SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
