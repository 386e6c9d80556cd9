// The builders of the single-field SQL interval rows (YEAR, MONTH, DAY, HOUR, MINUTE, SECOND).
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_IntervalSingle(sqlType, cType) \
    template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
