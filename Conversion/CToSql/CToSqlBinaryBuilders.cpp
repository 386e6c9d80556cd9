// The builders of the cells from application bytes to every SQL type.
#include "Conversion/CToSql/CToSqlBinaryRules.h"
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_Binary
#define CTOSQL_HERE_Binary CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
