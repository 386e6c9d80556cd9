// The builders of the approximate numeric cells: REAL, FLOAT and DOUBLE to the C types they reach.
#include "Conversion/SqlToC/SqlToCApproxRules.h"
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_Approx ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
