// The bulk converters from the character rows to the thirteen C intervals, each with its own parser.
#include "Bulk/Rows/CharacterBulkConverters.h"

namespace Orlek
{
namespace Support
{

template class SqlToCBulkConverter<CharToIntervalRule>;

}  // namespace Support

namespace DSI
{

// The rule's constructor makes the parser; when it throws, the new block is
// freed before the exception leaves, and no holder is set.
Support::AutoPtr<Support::ISqlToCBulkConverter> MakeCharacterIntervalBulkConverter(
    Support::TDWType in_sqlType, Support::TDWType in_cType, const Support::SqlTypeMetadata& in_source,
    const Support::SqlCTypeMetadata& in_target)
{
    return Support::AutoPtr<Support::ISqlToCBulkConverter>(
        new Support::SqlToCBulkConverter<Support::CharToIntervalRule>(
            Support::GetSqlToCTargetLength(in_target), in_sqlType, in_cType, in_source, in_target));
}

}  // namespace DSI
}  // namespace Orlek
