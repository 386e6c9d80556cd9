// The builders of the multi-field SQL interval rows (YEAR TO MONTH and the six day-time pairs).
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_IntervalMulti(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
