// The rule of the cells from REAL, FLOAT and DOUBLE to every C type they reach.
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

// Reads one binary floating-point value (4 bytes for REAL, else 8; the source
// length is not read). Text has 7 significant digits for REAL and 15 for the
// others and is cut only in the mantissa's fraction; integers, BIT and
// intervals keep the value cut toward zero with 01S07. NaN has no number:
// it is out of range (22003) for BIT, the integers and NUMERIC, an interval
// field overflow (22015) for the intervals, and nothing is written.
class ApproxToCRule
{
public:
    ApproxToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                  const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    void ConvertToText(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                       IConversionListener& io_listener) const;

    TDWType m_sourceType;
    NumberTargetInputs m_target;
};

#define SQLTOC_APPROX_RULE(sqlType)       \
    template <TDWType D>                  \
    struct SqlToCRuleSelector<sqlType, D> \
    {                                     \
        typedef ApproxToCRule Type;       \
    };
SQLTOC_APPROX_RULE(TDW_SQL_REAL)
SQLTOC_APPROX_RULE(TDW_SQL_FLOAT)
SQLTOC_APPROX_RULE(TDW_SQL_DOUBLE)
#undef SQLTOC_APPROX_RULE

extern template class SqlToCConverter<ApproxToCRule>;

}  // namespace Support
}  // namespace Orlek
