// The bulk cells from NUMERIC and DECIMAL sources: the single-value exact rule over column segments.
#include "Bulk/Rows/NumberBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCExactRules.h"

namespace Orlek
{
namespace Support
{

// The cells of both rows share one rule, so they share one converter class.
template class SqlToCBulkConverter<ExactToCRule>;

}  // namespace Support

namespace DSI
{

void FillExactBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Exact(capture, sqlType, cType) SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
