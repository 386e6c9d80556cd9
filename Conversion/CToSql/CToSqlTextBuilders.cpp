// The builders of the cells from narrow and wide text to the non-character SQL types and the intervals.
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"
#include "Conversion/CToSql/CToSqlTextIntervalRules.h"
#include "Conversion/CToSql/CToSqlTextRules.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_Text
#define CTOSQL_HERE_Text CTOSQL_INSTANTIATE_BUILDER
#undef CTOSQL_HERE_TextInterval
#define CTOSQL_HERE_TextInterval CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
