// The SQL-to-SQL builder table: the cells for converting values between SQL types, from one cell list.
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/ConverterTables.h"

namespace Orlek
{
namespace Support
{

void InitializeSqlToSqlConverterTable(SqlToSqlBuilderTable& io_table)
{
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    FillSqlToSqlBlock<selector>(io_table, sources(), targets());
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
