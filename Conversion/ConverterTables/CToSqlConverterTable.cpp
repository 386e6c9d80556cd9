#include "Support/ConverterTables.h"

// The C-to-SQL builder table: the cells for converting application parameters into SQL values.
// No pair is registered yet, so the converter factory reports every pair as
// unsupported.

namespace Orlek
{
namespace Support
{

void InitializeCToSqlConverterTable(CToSqlBuilderTable&) {}

}  // namespace Support
}  // namespace Orlek
