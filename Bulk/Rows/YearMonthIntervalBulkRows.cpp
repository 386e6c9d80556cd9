// The bulk cells from year-month interval sources: none registered yet, so the factory answers them empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillYearMonthIntervalBulkRows(SqlToCBulkBuilderTable&)
{
}

}  // namespace DSI
}  // namespace Orlek
