// The bulk converters from the character rows to numbers, BIT, dates, times, GUIDs and bytes.
#include "Bulk/Rows/CharacterBulkConverters.h"

namespace Orlek
{
namespace Support
{

template class SqlToCBulkConverter<CharToNumberRule>;
template class SqlToCBulkConverter<CharToDateTimeRule>;

}  // namespace Support
}  // namespace Orlek
