// The builders of the approximate numeric cells: REAL, FLOAT and DOUBLE to the C types they reach.
#include "Conversion/SqlToC/SqlToCApproxRules.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_Approx(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
