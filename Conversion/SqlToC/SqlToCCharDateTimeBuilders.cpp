// The builders of the cells from the character rows to C dates, times, timestamps, GUIDs and bytes.
#include "Conversion/SqlToC/SqlToCCharRuleSelector.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_CharDateTime(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
