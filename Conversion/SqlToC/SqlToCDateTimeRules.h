// The rule of the cells from DATE, TIME and TIMESTAMP to the C types they reach.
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

struct TDWTime;
struct TDWTimestamp;

// Text shows the column's fraction digits (p); a C TIMESTAMP keeps the
// application's (P) for a TIME and a TIMESTAMP alike. Cut fractions are
// 01S07, cut text 01004, too little room 22003 and impossible fields 22008.
class DateTimeToCRule
{
public:
    DateTimeToCRule(TDWType in_sourceType, TDWType in_targetType, const SqlTypeMetadata& in_source,
                    const SqlCTypeMetadata& in_target);

    void operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                    std::int64_t& io_targetLength, IConversionListener& io_listener) const;

private:
    void ConvertDate(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener) const;
    void ConvertTime(const TDWTime& in_time, void* io_target, std::int64_t& io_targetLength,
                     IConversionListener& io_listener) const;
    void ConvertTimestamp(const TDWTimestamp& in_value, void* io_target, std::int64_t& io_targetLength,
                          IConversionListener& io_listener) const;

    TDWType m_sourceType;
    TDWType m_targetType;
    EncodingType m_encoding;
    std::int16_t m_sourcePrecision;
    std::int16_t m_targetPrecision;
};

#define SQLTOC_DATETIME_RULE(sqlType)     \
    template <TDWType D>                  \
    struct SqlToCRuleSelector<sqlType, D> \
    {                                     \
        typedef DateTimeToCRule Type;     \
    };
SQLTOC_DATETIME_RULE(TDW_SQL_TYPE_DATE)
SQLTOC_DATETIME_RULE(TDW_SQL_TYPE_TIME)
SQLTOC_DATETIME_RULE(TDW_SQL_TYPE_TIMESTAMP)
#undef SQLTOC_DATETIME_RULE

extern template class SqlToCConverter<DateTimeToCRule>;

}  // namespace Support
}  // namespace Orlek
