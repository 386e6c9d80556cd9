// The builders of the single-field SQL interval rows (YEAR, MONTH, DAY, HOUR, MINUTE, SECOND).
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_IntervalSingle ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
