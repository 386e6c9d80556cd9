// The builders of the cells from the character rows to C dates, times, timestamps, GUIDs and bytes.
#include "Conversion/SqlToC/SqlToCCharRuleSelector.h"
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_CharDateTime ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
