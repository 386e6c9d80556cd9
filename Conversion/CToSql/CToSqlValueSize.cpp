// The size of the value record of each fixed-size SQL type.
#include "Conversion/CToSql/CToSqlValueSize.h"

#include "Support/SqlFixedLengthType.h"

namespace Orlek
{
namespace Support
{

// Maps each fixed-size SQL type to the bytes its value takes, as a plain switch without state.
// Plain numbers have their width written out, while exact numerics, dates, times, GUIDs and
// intervals take it from SqlFixedLength of their record type. The text rules use the result both
// as capacity and as the value's length, so an entry must match the record they write.
std::uint32_t CToSqlValueSize(TDWType in_sqlType)
{
    switch (in_sqlType)
    {
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return 1;
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return 2;
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
        // REAL is a 4-byte value, but FLOAT belongs with DOUBLE among the 8-byte ones.
        case TDW_SQL_REAL:
            return 4;
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return 8;
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return SqlFixedLength<TDWExactNumericType>::VALUE;
        case TDW_SQL_TYPE_DATE:
            return SqlFixedLength<TDWDate>::VALUE;
        case TDW_SQL_TYPE_TIME:
            return SqlFixedLength<TDWTime>::VALUE;
        case TDW_SQL_TYPE_TIMESTAMP:
            return SqlFixedLength<TDWTimestamp>::VALUE;
        case TDW_SQL_GUID:
            return SqlFixedLength<TDWGuid>::VALUE;
        // The intervals with one whole field share a single record type.
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
            return SqlFixedLength<TDWSingleFieldInterval>::VALUE;
        // Seconds stand apart from the other single fields because their record also carries a
        // fraction.
        case TDW_SQL_INTERVAL_SECOND:
            return SqlFixedLength<TDWSecondInterval>::VALUE;
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return SqlFixedLength<TDWYearMonthInterval>::VALUE;
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return SqlFixedLength<TDWDayHourInterval>::VALUE;
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return SqlFixedLength<TDWHourMinuteInterval>::VALUE;
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return SqlFixedLength<TDWDayMinuteInterval>::VALUE;
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return SqlFixedLength<TDWMinuteSecondInterval>::VALUE;
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return SqlFixedLength<TDWHourSecondInterval>::VALUE;
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return SqlFixedLength<TDWDaySecondInterval>::VALUE;
        default:
            // A caller cannot size a value from 0; TextToSqlRule, for one, works out its binary
            // targets from the text instead.
            return 0;
    }
}

}  // namespace Support
}  // namespace Orlek
