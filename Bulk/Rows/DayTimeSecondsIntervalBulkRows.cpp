// The bulk cells from day-time interval (seconds) sources: none registered yet, so they answer empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillDayTimeSecondsIntervalBulkRows(SqlToCBulkBuilderTable&) {}

}  // namespace DSI
}  // namespace Orlek
