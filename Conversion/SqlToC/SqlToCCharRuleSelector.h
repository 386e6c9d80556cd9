// Which rule each cell of the six character rows runs, by C target.
#pragma once

#include "Conversion/SqlToC/SqlToCBuilders.h"
#include "Conversion/SqlToC/SqlToCCharDateTimeRules.h"
#include "Conversion/SqlToC/SqlToCCharIntervalRules.h"
#include "Conversion/SqlToC/SqlToCCharNumberRules.h"

namespace Orlek
{
namespace Support
{

// The numbers and BIT by default; the two text targets have their own builder.
template <TDWType D>
struct SqlToCCharRule
{
    // A target not listed below falls back to this rule without any compile error, so a new target
    // that is not a number must be added to one of the lists. The source type plays no part in the
    // choice: [TDW_SQL_VARCHAR][TDW_C_SLONG] and [TDW_SQL_WCHAR][TDW_C_SLONG] both end up here.
    typedef CharToNumberRule Type;
};

// Each use makes a full specialisation, which must be seen before anything instantiates
// SqlToCCharRule for that target. The body ends in its own semicolon, so the uses below have none.
#define SQLTOC_CHAR_DATETIME_TARGET(cType) \
    template <>                            \
    struct SqlToCCharRule<cType>           \
    {                                      \
        typedef CharToDateTimeRule Type;   \
    };
// BINARY is handled at the start of CharToDateTimeRule and the other four by its switch, where
// GUID is the default case. A target added here without a case there would be parsed as a GUID.
SQLTOC_CHAR_DATETIME_TARGET(TDW_C_BINARY)
SQLTOC_CHAR_DATETIME_TARGET(TDW_C_TYPE_DATE)
SQLTOC_CHAR_DATETIME_TARGET(TDW_C_TYPE_TIME)
SQLTOC_CHAR_DATETIME_TARGET(TDW_C_TYPE_TIMESTAMP)
SQLTOC_CHAR_DATETIME_TARGET(TDW_C_GUID)
#undef SQLTOC_CHAR_DATETIME_TARGET

#define SQLTOC_CHAR_INTERVAL_TARGET(cType) \
    template <>                            \
    struct SqlToCCharRule<cType>           \
    {                                      \
        typedef CharToIntervalRule Type;   \
    };
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_DAY)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_DAY_TO_HOUR)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_DAY_TO_MINUTE)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_DAY_TO_SECOND)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_HOUR)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_HOUR_TO_MINUTE)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_HOUR_TO_SECOND)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_MINUTE)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_MINUTE_TO_SECOND)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_MONTH)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_SECOND)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_YEAR)
SQLTOC_CHAR_INTERVAL_TARGET(TDW_C_INTERVAL_YEAR_TO_MONTH)
#undef SQLTOC_CHAR_INTERVAL_TARGET

#define SQLTOC_CHAR_ROW(sqlType)                       \
    template <TDWType D>                               \
    struct SqlToCRuleSelector<sqlType, D>              \
    {                                                  \
        typedef typename SqlToCCharRule<D>::Type Type; \
    };
SQLTOC_CHAR_ROW(TDW_SQL_CHAR)
SQLTOC_CHAR_ROW(TDW_SQL_VARCHAR)
SQLTOC_CHAR_ROW(TDW_SQL_LONGVARCHAR)
SQLTOC_CHAR_ROW(TDW_SQL_WCHAR)
SQLTOC_CHAR_ROW(TDW_SQL_WVARCHAR)
SQLTOC_CHAR_ROW(TDW_SQL_WLONGVARCHAR)
#undef SQLTOC_CHAR_ROW

}  // namespace Support
}  // namespace Orlek
