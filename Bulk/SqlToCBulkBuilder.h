// The body of the bulk builders, for the units of Rows/ that register cells.
#pragma once

#include "Bulk/SqlToCBulkBuilders.h"
#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlToCBulkConverter.h"

namespace Orlek
{
namespace DSI
{

// The bulk twin of a single-value converter: the same rule with the same
// captured state and room, or a bulk rule made from it where the bulk rows
// convert otherwise.
template <typename Rule, typename BulkRule = Rule>
Support::AutoPtr<Support::ISqlToCBulkConverter> MakeSqlToCBulkConverter(
    const Support::AutoPtr<Support::ISqlToCConverter>& in_single)
{
    const Support::SqlToCConverter<Rule>* single =
        dynamic_cast<const Support::SqlToCConverter<Rule>*>(in_single.Get());
    ORLEK_ASSERT(nullptr != single);
    return Support::AutoPtr<Support::ISqlToCBulkConverter>(
        new Support::SqlToCBulkConverter<BulkRule>(single->GetTargetLength(), single->GetFunctor()));
}

// The builder of a Default cell: the single-value builder of the pair captures
// the rule's state from the two metadata objects, so that the bulk and the
// single-value converters of a pair cannot capture differently.
template <Support::TDWType S, Support::TDWType C>
struct SqlToCBulkDefaultBuilder
{
    static Support::AutoPtr<Support::ISqlToCBulkConverter> Builder(IConnection&,
                                                                   const Support::SqlTypeMetadata& in_source,
                                                                   const Support::SqlCTypeMetadata& in_target)
    {
        return MakeSqlToCBulkConverter<Support::SqlToCFunctor<S, C>>(
            Support::SqlToCDefaultBuilder<S, C>::Builder(in_source, in_target));
    }
};

}  // namespace DSI
}  // namespace Orlek

// For the units of Rows/: the builder a cell's capture kind names.
#define SQLTOC_BULK_BUILDER_Default(sqlType, cType) \
    &::Orlek::DSI::SqlToCBulkDefaultBuilder<::Orlek::Support::sqlType, ::Orlek::Support::cType>::Builder
