// The builders of the exact numeric cells: NUMERIC and DECIMAL to the C types they reach.
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCExactRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_Exact ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
