// The builders of the date and time cells: DATE, TIME and TIMESTAMP to the C types they reach.
#include "Conversion/SqlToC/SqlToCDateTimeRules.h"
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_DateTime ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
