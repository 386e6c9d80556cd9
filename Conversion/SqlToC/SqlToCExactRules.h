// The rule of the cells from NUMERIC and DECIMAL to every C type they reach.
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

// Reads one exact value (the source length is not read). Every cut is toward
// zero: integers and intervals keep the integer part with 01S07, text keeps
// its whole digits and cuts the fraction with 01004.
class ExactToCRule
{
public:
    // The bytes of the value's image in a C BINARY buffer.
    static const std::int64_t IMAGE_SIZE = 68;

    ExactToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                 const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    NumberTargetInputs m_target;
};

template <TDWType D>
struct SqlToCRuleSelector<TDW_SQL_NUMERIC, D>
{
    typedef ExactToCRule Type;
};

template <TDWType D>
struct SqlToCRuleSelector<TDW_SQL_DECIMAL, D>
{
    typedef ExactToCRule Type;
};

extern template class SqlToCConverter<ExactToCRule>;

}  // namespace Support
}  // namespace Orlek
