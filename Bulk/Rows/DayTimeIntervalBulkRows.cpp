// The bulk cells from day-time interval (without seconds) sources: none registered yet, so the factory answers them empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillDayTimeIntervalBulkRows(SqlToCBulkBuilderTable&)
{
}

}  // namespace DSI
}  // namespace Orlek
