// The builders of the character-to-number cells: character SQL types to C numbers and BIT.
#include "Conversion/SqlToC/SqlToCCharRuleSelector.h"
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_CharNumber ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
