// The application's interval structure as the SQL-to-C rules fill it, and the SQL interval records they read.
#include "Conversion/Common/IntervalStructFields.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstddef>
#include <cstring>

namespace Orlek
{
namespace Support
{

// Fills the application's SQL_INTERVAL_STRUCT and reads the packed SQL interval records. A
// single-field result is built in steps: StartSingleFieldInterval clears and signs the structure,
// then SetSingleFieldValue and SetIntervalFraction each add one member, so the start must come
// first or it wipes them. Other results go through an IntervalFields row, which ReadSqlInterval
// can fill from a record and WriteCInterval turns into a whole structure. On both sides
// GetIntervalShape decides which fields take part, and the type-to-code functions supply the value
// for interval_type. No state is kept between calls.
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
    // Fields the type does not own and the fraction must read as 0, and the later setters touch
    // one member each, so nothing else would clear them.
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
    // The year_month and day_second members share one union, so the code must match the one given
    // to StartSingleFieldInterval: a value stored as a day would be read back as a year.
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
        // Every code but the five above lands here, including the 0 that
        // GetSingleFieldIntervalCode gives for other types, so callers must sort those out first.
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

// Carries the offset within the SQL row over to the C row: TDW_SQL_INTERVAL_DAY has offset 0 and
// gives TDW_C_INTERVAL_DAY. The argument is not checked, so it must be a SQL interval type.
TDWType GetCIntervalOfSqlInterval(TDWType in_sqlType)
{
    // Both rows list the thirteen kinds in the same order.
    return static_cast<TDWType>(TDW_C_INTERVAL_DAY + (in_sqlType - TDW_SQL_INTERVAL_DAY));
}

int GetCIntervalCode(TDWType in_cType)
{
    // 0 can stand for "not a single field" because the SQL_IS_ codes start at 1.
    if (const int code = GetSingleFieldIntervalCode(in_cType))
    {
        return code;
    }
    switch (in_cType)
    {
        case TDW_C_INTERVAL_YEAR_TO_MONTH:
            return SQL_IS_YEAR_TO_MONTH;
        case TDW_C_INTERVAL_DAY_TO_HOUR:
            return SQL_IS_DAY_TO_HOUR;
        case TDW_C_INTERVAL_DAY_TO_MINUTE:
            return SQL_IS_DAY_TO_MINUTE;
        case TDW_C_INTERVAL_DAY_TO_SECOND:
            return SQL_IS_DAY_TO_SECOND;
        case TDW_C_INTERVAL_HOUR_TO_MINUTE:
            return SQL_IS_HOUR_TO_MINUTE;
        case TDW_C_INTERVAL_HOUR_TO_SECOND:
            return SQL_IS_HOUR_TO_SECOND;
        // Any type not listed ends here, even one that is no interval, so the caller must pass a C
        // interval type.
        default:
            return SQL_IS_MINUTE_TO_SECOND;
    }
}

void ReadSqlInterval(TDWType in_sqlType, const void* in_record, IntervalFields& out_fields)
{
    // The record's 32-bit fields in their order, the fraction after the
    // seconds, then the sign: the layout WriteSqlInterval writes.
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    const std::uint8_t* record = static_cast<const std::uint8_t*>(in_record);
    std::size_t count = 0;
    for (int field = 0; field < IF_COUNT; ++field)
    {
        std::uint32_t value = 0;
        if (shape.Has(static_cast<IntervalField>(field)))
        {
            // The count moves on only for fields the type owns, so the record has no gaps: from
            // day to second, the day is at byte 0, the hour at 4, the minute at 8, the second at
            // 12, the fraction at 16 and the sign at 20.
            std::memcpy(&value, record + 4 * count++, sizeof(value));
        }
        out_fields.m_field[field] = value;
    }
    out_fields.m_fraction = 0;
    if (shape.HasSeconds())
    {
        std::memcpy(&out_fields.m_fraction, record + 4 * count++, sizeof(std::uint32_t));
    }
    // The sign is a single byte right after the last 32-bit value, at byte 8 for year to month;
    // any non-zero value means negative.
    out_fields.m_isNegative = 0 != record[4 * count];
}

void WriteCInterval(TDWType in_cType, const IntervalFields& in_fields, void* io_target)
{
    if (nullptr == io_target)
    {
        return;
    }
    // Built in a local and copied out at the end with memcpy, so the target needs no particular
    // alignment.
    SQL_INTERVAL_STRUCT interval;
    std::memset(&interval, 0, sizeof(interval));
    interval.interval_type = static_cast<SQLINTERVAL>(GetCIntervalCode(in_cType));
    interval.interval_sign = in_fields.m_isNegative ? SQL_TRUE : SQL_FALSE;
    const IntervalShape shape = GetIntervalShape(in_cType);
    // Indexed by IntervalField, so the order must follow that enum.
    SQLUINTEGER* const members[IF_COUNT] = {
        &interval.intval.year_month.year,   &interval.intval.year_month.month,
        &interval.intval.day_second.day,    &interval.intval.day_second.hour,
        &interval.intval.day_second.minute, &interval.intval.day_second.second};
    // Only the type's own fields may be written: the year and the day overlap in the union, so
    // storing the unused day's 0 would erase the year.
    for (int field = shape.m_first; field <= shape.m_last; ++field)
    {
        *members[field] = static_cast<SQLUINTEGER>(in_fields.m_field[field]);
    }
    if (shape.HasSeconds())
    {
        interval.intval.day_second.fraction = in_fields.m_fraction;
    }
    std::memcpy(io_target, &interval, sizeof(interval));
}

}  // namespace Support
}  // namespace Orlek
