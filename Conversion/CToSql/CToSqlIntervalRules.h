// The rule of the cells from application intervals to text, numbers and SQL intervals.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/EncodingType.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Writes an application interval as SQL text, as a number (single-field
// intervals) or as a SQL interval of its family. Every problem is an error.
class CIntervalToSqlRule
{
public:
    CIntervalToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    std::uint64_t GetCapacity(std::int64_t) const { return m_capacity; }

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

    // The characters, terminator included, that the text of a C interval
    // type may need, from ComputeCIntervalToSqlCharSize of that type.
    static std::uint64_t GetTextSize(TDWType in_cType, std::uint64_t in_leadingPrecision,
                                     std::int16_t in_fractionPrecision);

private:
    TDWType m_sourceType;
    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_targetEncoding;
    std::uint64_t m_cLeadingPrecision;
    std::int16_t m_cFractionPrecision;
    std::uint64_t m_sqlLeadingPrecision;
    std::int16_t m_sqlPrecision;
    std::int16_t m_sqlScale;
    std::uint64_t m_capacity;
};

#define CTOSQL_INTERVAL_ROW(cType)       \
    template <TDWType S>                 \
    struct CToSqlRuleSelector<cType, S>  \
    {                                    \
        typedef CIntervalToSqlRule Type; \
    };
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_DAY)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_DAY_TO_HOUR)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_DAY_TO_MINUTE)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_DAY_TO_SECOND)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_HOUR)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_HOUR_TO_MINUTE)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_HOUR_TO_SECOND)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_MINUTE)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_MINUTE_TO_SECOND)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_MONTH)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_SECOND)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_YEAR)
CTOSQL_INTERVAL_ROW(TDW_C_INTERVAL_YEAR_TO_MONTH)
#undef CTOSQL_INTERVAL_ROW

extern template class CToSqlConverter<CIntervalToSqlRule>;

}  // namespace Support
}  // namespace Orlek
