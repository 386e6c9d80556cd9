// The bulk cells from exact numeric (NUMERIC, DECIMAL) sources: none registered yet, so the factory answers them empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillExactBulkRows(SqlToCBulkBuilderTable&)
{
}

}  // namespace DSI
}  // namespace Orlek
