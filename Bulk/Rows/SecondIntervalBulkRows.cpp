// The bulk cells from INTERVAL_SECOND sources: none registered yet, so they answer empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillSecondIntervalBulkRows(SqlToCBulkBuilderTable&) {}

}  // namespace DSI
}  // namespace Orlek
