// The SQL-to-C builder table: the cells for converting fetched values into application buffers.
#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Support/ConverterTables.h"

namespace Orlek
{
namespace Support
{

void InitializeSqlToCConverterTable(SqlToCBuilderTable& io_table)
{
#define SQLTOC_CELL(family, sqlType, cType) io_table[sqlType][cType] = SQLTOC_BUILDER(family, sqlType, cType);
#include "Conversion/SqlToC/SqlToCCells.def"
}

}  // namespace Support
}  // namespace Orlek
