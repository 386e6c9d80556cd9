// The rule and the builders of the bulk cells from the eight integer sources.
#pragma once

#include "Bulk/SqlToCBulkBuilder.h"
#include "Conversion/SqlToC/SqlToCIntegerRules.h"

namespace Orlek
{
namespace Support
{

// The single-value integer rule, except for single-field intervals: the bulk
// rows tell a leading field that does not fit by its size, not by its sign
// (NumericTypesConversion::ConvertIntToSingleFieldIntervalInBulk).
class IntegerToCBulkRule : public IntegerToCRule
{
public:
    explicit IntegerToCBulkRule(const IntegerToCRule& in_rule) : IntegerToCRule(in_rule) {}

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;
};

// Compiled with the 8- and 16-bit rows.
extern template class SqlToCBulkConverter<IntegerToCBulkRule>;

}  // namespace Support

namespace DSI
{

// The builder of an integer cell: the pair's single-value rule, captured as
// for any Default cell, under the bulk rule.
template <Support::TDWType S, Support::TDWType C>
struct SqlToCBulkIntegerBuilder
{
    static Support::AutoPtr<Support::ISqlToCBulkConverter> Builder(IConnection&,
                                                                   const Support::SqlTypeMetadata& in_source,
                                                                   const Support::SqlCTypeMetadata& in_target)
    {
        return MakeSqlToCBulkConverter<Support::SqlToCFunctor<S, C>, Support::IntegerToCBulkRule>(
            Support::SqlToCDefaultBuilder<S, C>::Builder(in_source, in_target));
    }
};

}  // namespace DSI
}  // namespace Orlek

// For the integer row units: the builder of a cell by its capture kind. Only
// Default cells belong to them; another kind does not compile.
#define SQLTOC_BULK_INTEGER_BUILDER_Default(sqlType, cType) \
    &::Orlek::DSI::SqlToCBulkIntegerBuilder<::Orlek::Support::sqlType, ::Orlek::Support::cType>::Builder

// The cell list's line for an integer row unit: its own row's cells registered.
#define SQLTOC_BULK_FILL_INTEGER_CELL(capture, sqlType, cType)     \
    io_table[::Orlek::Support::sqlType][::Orlek::Support::cType] = \
        SQLTOC_BULK_INTEGER_BUILDER_##capture(sqlType, cType);
