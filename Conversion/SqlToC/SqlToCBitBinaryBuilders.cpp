// The builders of the BIT, binary and GUID cells.
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"
#include "Conversion/SqlToC/SqlToCCellExpansion.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_OWN_FAMILY_BitBinary ~, 1
#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE(family, sqlType, cType)

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
