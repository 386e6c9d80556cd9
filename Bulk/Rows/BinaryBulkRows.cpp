// The bulk cells from binary sources: none registered yet, so they answer empty.
#include "Bulk/SqlToCBulkBuilders.h"

namespace Orlek
{
namespace DSI
{

void FillBinaryBulkRows(SqlToCBulkBuilderTable&) {}

}  // namespace DSI
}  // namespace Orlek
