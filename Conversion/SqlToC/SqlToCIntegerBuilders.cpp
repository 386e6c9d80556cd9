// The builders of the integer cells: the eight integer SQL types to the C types they reach.
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_Integer(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
