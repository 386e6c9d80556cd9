// The builders of the BIT, binary and GUID cells.
#include "Conversion/SqlToC/SqlToCBitBinaryRules.h"
#include "Conversion/SqlToC/SqlToCDefaultBuilder.h"

namespace Orlek
{
namespace Support
{

#define SQLTOC_CELL(family, sqlType, cType) SQLTOC_INSTANTIATE_##family(sqlType, cType)
#define SQLTOC_INSTANTIATE_BitBinary(sqlType, cType) template struct SqlToCDefaultBuilder<sqlType, cType>;
#include "Conversion/SqlToC/SqlToCFamilySkips.h"

#include "Conversion/SqlToC/SqlToCCells.def"

}  // namespace Support
}  // namespace Orlek
