// The one bulk converter class of the interval source rows.
#include "Bulk/Rows/IntervalBulkRows.h"

namespace Orlek
{
namespace Support
{

template class SqlToCBulkConverter<IntervalToCRule>;

}  // namespace Support
}  // namespace Orlek
