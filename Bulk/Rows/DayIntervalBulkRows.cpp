// The bulk cells from INTERVAL_DAY sources: none registered yet, so the factory answers them empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillDayIntervalBulkRows(SqlToCBulkBuilderTable&)
{
}

}  // namespace DSI
}  // namespace Orlek
