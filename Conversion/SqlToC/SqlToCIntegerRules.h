// The rule of the cells from the eight integer SQL types to every C type they reach.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Reads the native integer (the source length is not read) as sign and
// magnitude and writes it to the target: range-checked into integers and BIT,
// as text without ever cutting a digit, as bytes, as a numeric structure or a
// single-field interval. Multi-field intervals never convert.
class IntegerToCRule
{
public:
    IntegerToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                   const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

protected:
    TDWType m_sourceType;
    NumberTargetInputs m_target;
};

#define SQLTOC_INTEGER_RULE(sqlType)      \
    template <TDWType D>                  \
    struct SqlToCRuleSelector<sqlType, D> \
    {                                     \
        typedef IntegerToCRule Type;      \
    };
SQLTOC_INTEGER_RULE(TDW_SQL_STINYINT)
SQLTOC_INTEGER_RULE(TDW_SQL_UTINYINT)
SQLTOC_INTEGER_RULE(TDW_SQL_SSMALLINT)
SQLTOC_INTEGER_RULE(TDW_SQL_USMALLINT)
SQLTOC_INTEGER_RULE(TDW_SQL_SINTEGER)
SQLTOC_INTEGER_RULE(TDW_SQL_UINTEGER)
SQLTOC_INTEGER_RULE(TDW_SQL_SBIGINT)
SQLTOC_INTEGER_RULE(TDW_SQL_UBIGINT)
#undef SQLTOC_INTEGER_RULE

extern template class SqlToCConverter<IntegerToCRule>;

}  // namespace Support
}  // namespace Orlek
