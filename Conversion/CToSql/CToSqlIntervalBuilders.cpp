// The builders of the cells from application intervals to text, numbers and SQL intervals.
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"
#include "Conversion/CToSql/CToSqlIntervalRules.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_Interval
#define CTOSQL_HERE_Interval CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
