#include "Support/ConverterTables.h"

// The SQL-to-C builder table: the cells for converting fetched values into application buffers.
// No pair is registered yet, so the converter factory reports every pair as
// unsupported.

namespace Orlek
{
namespace Support
{

void InitializeSqlToCConverterTable(SqlToCBuilderTable&) {}

}  // namespace Support
}  // namespace Orlek
