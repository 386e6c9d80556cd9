// The rule of the cells from narrow and wide text to the SQL interval types.
#pragma once

#include "Conversion/CToSql/CToSqlBuilders.h"
#include "Conversion/CToSql/CToSqlConverter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IntervalParserFacade.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Reads a bare interval value or an INTERVAL literal into the SQL interval;
// every problem, a cut field or fraction included, fails the parameter. The
// literal parser is made with the converter and serves all its values.
class TextToIntervalRule
{
public:
    TextToIntervalRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata);

    std::uint64_t GetCapacity(std::int64_t) const;

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener);

private:
    TDWType m_targetType;
    bool m_isWide;
    EncodingType m_sourceEncoding;
    std::int16_t m_fractionPrecision;
    std::uint64_t m_leadingPrecision;
    AutoPtr<IntervalParserFacade> m_facade;
};

#define CTOSQL_TEXT_INTERVAL(sqlType)               \
    template <>                                     \
    struct CToSqlRuleSelector<TDW_C_CHAR, sqlType>  \
    {                                               \
        typedef TextToIntervalRule Type;            \
    };                                              \
    template <>                                     \
    struct CToSqlRuleSelector<TDW_C_WCHAR, sqlType> \
    {                                               \
        typedef TextToIntervalRule Type;            \
    };
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_DAY)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_DAY_TO_HOUR)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_DAY_TO_MINUTE)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_DAY_TO_SECOND)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_HOUR)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_HOUR_TO_MINUTE)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_HOUR_TO_SECOND)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_MINUTE)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_MINUTE_TO_SECOND)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_MONTH)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_SECOND)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_YEAR)
CTOSQL_TEXT_INTERVAL(TDW_SQL_INTERVAL_YEAR_TO_MONTH)
#undef CTOSQL_TEXT_INTERVAL

extern template class CToSqlConverter<TextToIntervalRule>;

}  // namespace Support
}  // namespace Orlek
