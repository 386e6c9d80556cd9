// The application's interval structure, as the SQL-to-C rules fill a single-field interval.
#include "Conversion/Common/IntervalStructFields.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

int GetSingleFieldIntervalCode(TDWType in_cType)
{
    switch (in_cType)
    {
        case TDW_C_INTERVAL_YEAR:
            return SQL_IS_YEAR;
        case TDW_C_INTERVAL_MONTH:
            return SQL_IS_MONTH;
        case TDW_C_INTERVAL_DAY:
            return SQL_IS_DAY;
        case TDW_C_INTERVAL_HOUR:
            return SQL_IS_HOUR;
        case TDW_C_INTERVAL_MINUTE:
            return SQL_IS_MINUTE;
        case TDW_C_INTERVAL_SECOND:
            return SQL_IS_SECOND;
        default:
            return 0;
    }
}

bool IsMultiFieldCInterval(TDWType in_cType)
{
    switch (in_cType)
    {
        case TDW_C_INTERVAL_YEAR_TO_MONTH:
        case TDW_C_INTERVAL_DAY_TO_HOUR:
        case TDW_C_INTERVAL_DAY_TO_MINUTE:
        case TDW_C_INTERVAL_DAY_TO_SECOND:
        case TDW_C_INTERVAL_HOUR_TO_MINUTE:
        case TDW_C_INTERVAL_HOUR_TO_SECOND:
        case TDW_C_INTERVAL_MINUTE_TO_SECOND:
            return true;
        default:
            return false;
    }
}

void StartSingleFieldInterval(void* io_target, int in_code, bool in_isNegative)
{
    if (nullptr == io_target)
    {
        return;
    }
    SQL_INTERVAL_STRUCT* interval = static_cast<SQL_INTERVAL_STRUCT*>(io_target);
    std::memset(interval, 0, sizeof(*interval));
    interval->interval_type = static_cast<SQLINTERVAL>(in_code);
    interval->interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;
}

void SetSingleFieldValue(void* io_target, int in_code, std::uint32_t in_value)
{
    if (nullptr == io_target)
    {
        return;
    }
    SQL_INTERVAL_STRUCT* interval = static_cast<SQL_INTERVAL_STRUCT*>(io_target);
    switch (in_code)
    {
        case SQL_IS_YEAR:
            interval->intval.year_month.year = in_value;
            break;
        case SQL_IS_MONTH:
            interval->intval.year_month.month = in_value;
            break;
        case SQL_IS_DAY:
            interval->intval.day_second.day = in_value;
            break;
        case SQL_IS_HOUR:
            interval->intval.day_second.hour = in_value;
            break;
        case SQL_IS_MINUTE:
            interval->intval.day_second.minute = in_value;
            break;
        default:
            interval->intval.day_second.second = in_value;
            break;
    }
}

void SetIntervalFraction(void* io_target, std::uint32_t in_fraction)
{
    if (nullptr != io_target)
    {
        static_cast<SQL_INTERVAL_STRUCT*>(io_target)->intval.day_second.fraction = in_fraction;
    }
}

}  // namespace Support
}  // namespace Orlek
