// The builders of the multi-field SQL interval rows (YEAR TO MONTH and the six day-time pairs).
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_IntervalMulti ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
