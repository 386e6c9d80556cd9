// The C-to-SQL builder table: the cells for converting application parameters into SQL values.
#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Support/ConverterTables.h"

namespace Orlek
{
namespace Support
{

void InitializeCToSqlConverterTable(CToSqlBuilderTable& io_table)
{
#define CTOSQL_CELL(family, cType, sqlType) io_table[cType][sqlType] = CTOSQL_BUILDER(family, cType, sqlType);
#include "Conversion/CToSql/CToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
