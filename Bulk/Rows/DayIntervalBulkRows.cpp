// The bulk cells from INTERVAL_DAY sources: none registered yet, so they answer empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillDayIntervalBulkRows(SqlToCBulkBuilderTable&) {}

}  // namespace DSI
}  // namespace Orlek
