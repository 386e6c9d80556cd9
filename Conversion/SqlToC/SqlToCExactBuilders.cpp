// The builders of the exact numeric cells: NUMERIC and DECIMAL to the C types they reach.
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCExactRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_Exact(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
