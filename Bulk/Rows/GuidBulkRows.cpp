// The bulk cells from GUID sources: the rule of the single-value GUID cells, run over column segments.
#include "Bulk/SqlToCBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"

namespace Orlek
{
namespace Support
{

// The four cells share one rule, so they share one converter class.
template class SqlToCBulkConverter<GuidToCRule>;

}  // namespace Support

namespace DSI
{

void FillGuidBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Guid(capture, sqlType, cType) \
    io_table[Support::sqlType][Support::cType] = SQLTOC_BULK_BUILDER_##capture(sqlType, cType);
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
