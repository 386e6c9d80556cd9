// The bulk cells from date, time and timestamp sources: none registered yet, so the factory answers them empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillDateTimeBulkRows(SqlToCBulkBuilderTable&)
{
}

}  // namespace DSI
}  // namespace Orlek
