// The builders of the cells from bits, integers and C NUMERIC to text, numbers and single-field intervals.
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"
#include "Conversion/CToSql/CToSqlExactToTextRules.h"
#include "Conversion/CToSql/CToSqlNumberRules.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_Number
#define CTOSQL_HERE_Number CTOSQL_INSTANTIATE_BUILDER
#undef CTOSQL_HERE_ExactText
#define CTOSQL_HERE_ExactText CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
