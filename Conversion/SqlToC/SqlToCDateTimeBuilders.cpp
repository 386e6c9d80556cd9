// The builders of the date and time cells: DATE, TIME and TIMESTAMP to the C types they reach.
#include "Conversion/SqlToC/SqlToCDateTimeRules.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_DateTime(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
