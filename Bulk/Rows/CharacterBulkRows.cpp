// The bulk cells from the six character rows: each cell's builder registered from the cell list.
#include "Bulk/Rows/CharacterBulkConverters.h"

namespace Orlek
{
namespace DSI
{

#define SQLTOC_BULK_BUILDER_Character_Default(sqlType, cType) \
    &CharacterBulkBuilder<Support::sqlType, Support::cType>::Builder
#define SQLTOC_BULK_BUILDER_Character_IdentChar(sqlType, cType) &BuildCharacterCopyBulkConverter

void FillCharacterBulkRows(SqlToCBulkBuilderTable& io_table)
{
#define SQLTOC_BULK_CELL(row, capture, nullTarget, sqlType, cType) \
    SQLTOC_BULK_FILL_##row(capture, sqlType, cType)
#define SQLTOC_BULK_FILL_Character(capture, sqlType, cType) \
    io_table[Support::sqlType][Support::cType] = SQLTOC_BULK_BUILDER_Character_##capture(sqlType, cType);
#include "Bulk/Rows/BulkRowSkips.h"

#include "Bulk/SqlToCBulkCells.def"
}

}  // namespace DSI
}  // namespace Orlek
