// The bulk cells from approximate numeric sources: none registered yet, so they answer empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillApproxBulkRows(SqlToCBulkBuilderTable&) {}

}  // namespace DSI
}  // namespace Orlek
