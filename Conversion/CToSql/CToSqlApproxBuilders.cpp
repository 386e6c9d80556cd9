// The builders of the cells from float and double to text, numbers and single-field intervals.
#include "Conversion/CToSql/CToSqlApproxRules.h"
#include "Conversion/CToSql/CToSqlDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#undef CTOSQL_HERE_Approx
#define CTOSQL_HERE_Approx CTOSQL_INSTANTIATE_BUILDER
#define CTOSQL_CELL(family, cType, sqlType) CTOSQL_HERE_##family(cType, sqlType)
#include "Conversion/CToSql/CToSqlCells.def"

}  // namespace Support
}  // namespace Orlek
