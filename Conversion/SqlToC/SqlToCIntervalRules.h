// The rule of the cells from the thirteen SQL interval types to the C types they reach.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

struct IntervalFields;

// One rule for every pair, generic over the row of interval fields and their
// units: C intervals re-express the value in their own fields (cut parts are
// 01S07), C BINARY takes the record, text the literal without keyword
// (SqlToCIntervalTextRules.cpp) and numbers the leading field with its sign
// (SqlToCIntervalNumberRules.cpp).
class IntervalToCRule
{
public:
    IntervalToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                    const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    void ConvertToInterval(const IntervalFields& in_value, void* io_target, std::int64_t& io_targetLength,
                           IConversionListener& io_listener) const;
    void ConvertToText(const IntervalFields& in_value, void* io_target, std::int64_t& io_targetLength,
                       IConversionListener& io_listener) const;
    void ConvertToNumber(const IntervalFields& in_value, void* io_target, std::int64_t& io_targetLength,
                         IConversionListener& io_listener) const;

    TDWType m_sourceType;
    TDWType m_targetType;
    std::uint64_t m_sourceLeadingPrecision;
    std::int16_t m_sourcePrecision;
    std::uint64_t m_targetLeadingPrecision;
    std::int16_t m_targetPrecision;
    std::int16_t m_targetScale;
    EncodingType m_encoding;
};

#define SQLTOC_INTERVAL_RULE(sqlType)     \
    template <TDWType D>                  \
    struct SqlToCRuleSelector<sqlType, D> \
    {                                     \
        typedef IntervalToCRule Type;     \
    };
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_DAY)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_DAY_TO_HOUR)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_DAY_TO_MINUTE)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_DAY_TO_SECOND)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_HOUR)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_HOUR_TO_MINUTE)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_HOUR_TO_SECOND)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_MINUTE)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_MINUTE_TO_SECOND)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_MONTH)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_SECOND)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_YEAR)
SQLTOC_INTERVAL_RULE(TDW_SQL_INTERVAL_YEAR_TO_MONTH)
#undef SQLTOC_INTERVAL_RULE

extern template class SqlToCConverter<IntervalToCRule>;

}  // namespace Support
}  // namespace Orlek
