// The builders of the cells from dates, times, timestamps and GUIDs to text and to their SQL types.
#include "Conversion/CToSql/CToSqlDateTimeRules.h"
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_DateTime
#define CTOSQL_HERE_DateTime CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
