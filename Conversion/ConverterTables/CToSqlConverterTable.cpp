// The C-to-SQL builder table: the cells for converting application parameters into SQL values.
#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Support/ConverterTables.h"

namespace Orlek
{
namespace Support
{

void InitializeCToSqlConverterTable(CToSqlBuilderTable& io_table)
{
#define CTOSQL_CELL(family, cType, sqlType) io_table[cType][sqlType] = CTOSQL_BUILDER_##family(cType, sqlType);
#define CTOSQL_BUILDER_TextCopy(cType, sqlType) &CToSqlIdentCharCvtBuilder
#define CTOSQL_BUILDER_Text(cType, sqlType) &CToSqlDefaultBuilder<cType, sqlType>
#define CTOSQL_BUILDER_Binary(cType, sqlType) &CToSqlDefaultBuilder<cType, sqlType>
#include "Conversion/CToSql/CToSqlCells.def"
#undef CTOSQL_BUILDER_TextCopy
#undef CTOSQL_BUILDER_Text
#undef CTOSQL_BUILDER_Binary
}

}  // namespace Support
}  // namespace Orlek
