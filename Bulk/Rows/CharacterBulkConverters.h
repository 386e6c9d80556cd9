// The converter classes and builders of the bulk cells from the six character rows, shared by their units.
#pragma once

#include "Bulk/SqlToCBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCCharCopyRules.h"
#include "Conversion/SqlToC/SqlToCCharRuleSelector.h"
#include "Support/SqlToCBulkConverter.h"

#include <type_traits>

namespace Orlek
{
namespace Support
{

// Narrow and wide rows share the rule classes, so each class is compiled once,
// in the unit of its family.
extern template class SqlToCBulkConverter<CharToNumberRule>;
extern template class SqlToCBulkConverter<CharToDateTimeRule>;
extern template class SqlToCBulkConverter<CharToIntervalRule>;
extern template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>>;
extern template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<2>>;
extern template class SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<4>>;
extern template class SqlToCBulkConverter<CharToFromWCharCvtFunctor>;

}  // namespace Support

namespace DSI
{

// The twelve text-to-text cells: a copy converter when the column and the
// application buffer share an encoding, else a transcoder with a stream
// converter of its own. The SQL and C types of the cell play no part.
Support::AutoPtr<Support::ISqlToCBulkConverter> BuildCharacterCopyBulkConverter(
    IConnection& in_connection, const Support::SqlTypeMetadata& in_source,
    const Support::SqlCTypeMetadata& in_target);

// The interval cells: each converter owns a literal parser, so its rule is made
// in place from the arguments the single-value builder gives its own, not copied.
// A parser that cannot start fails the build and leaves nothing behind.
Support::AutoPtr<Support::ISqlToCBulkConverter> MakeCharacterIntervalBulkConverter(
    Support::TDWType in_sqlType, Support::TDWType in_cType, const Support::SqlTypeMetadata& in_source,
    const Support::SqlCTypeMetadata& in_target);

template <Support::TDWType S, Support::TDWType C>
struct CharacterIntervalBulkBuilder
{
    static Support::AutoPtr<Support::ISqlToCBulkConverter> Builder(IConnection&,
                                                                   const Support::SqlTypeMetadata& in_source,
                                                                   const Support::SqlCTypeMetadata& in_target)
    {
        return MakeCharacterIntervalBulkConverter(S, C, in_source, in_target);
    }
};

// The builder of a Default cell of the character rows: the interval rule owns
// its parser; every other rule is copied from the single-value converter.
template <Support::TDWType S, Support::TDWType C>
struct CharacterBulkBuilder
    : std::conditional<std::is_same<Support::SqlToCFunctor<S, C>, Support::CharToIntervalRule>::value,
                       CharacterIntervalBulkBuilder<S, C>, SqlToCBulkDefaultBuilder<S, C>>::type
{
};

}  // namespace DSI
}  // namespace Orlek
