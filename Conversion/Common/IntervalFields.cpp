// Interval values as a row of fields, whatever record or structure holds them.
#include "Conversion/Common/IntervalFields.h"

#include "Support/NumberConverter.h"
#include "Support/TDWIntervals.h"

#include <sql.h>
#include <sqltypes.h>

namespace Orlek
{
namespace Support
{

static_assert(sizeof(TDWSingleFieldInterval) == 8 && sizeof(TDWSecondInterval) == 12 &&
                  sizeof(TDWYearMonthInterval) == 12 && sizeof(TDWDayHourInterval) == 12 &&
                  sizeof(TDWHourMinuteInterval) == 12 && sizeof(TDWDayMinuteInterval) == 16 &&
                  sizeof(TDWMinuteSecondInterval) == 16 && sizeof(TDWHourSecondInterval) == 20 &&
                  sizeof(TDWDaySecondInterval) == 24,
              "interval records are their 32-bit fields and a padded sign");

namespace
{

std::uint32_t Low32(std::uint64_t in_value)
{
    return static_cast<std::uint32_t>(in_value);
}

}  // namespace

IntervalShape GetIntervalShape(TDWType in_intervalType)
{
    switch (in_intervalType)
    {
        case TDW_C_INTERVAL_YEAR:
        case TDW_SQL_INTERVAL_YEAR:
            return IntervalShape{IF_YEAR, IF_YEAR};
        case TDW_C_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_MONTH:
            return IntervalShape{IF_MONTH, IF_MONTH};
        case TDW_C_INTERVAL_YEAR_TO_MONTH:
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return IntervalShape{IF_YEAR, IF_MONTH};
        case TDW_C_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_DAY:
            return IntervalShape{IF_DAY, IF_DAY};
        case TDW_C_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_HOUR:
            return IntervalShape{IF_HOUR, IF_HOUR};
        case TDW_C_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MINUTE:
            return IntervalShape{IF_MINUTE, IF_MINUTE};
        case TDW_C_INTERVAL_SECOND:
        case TDW_SQL_INTERVAL_SECOND:
            return IntervalShape{IF_SECOND, IF_SECOND};
        case TDW_C_INTERVAL_DAY_TO_HOUR:
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return IntervalShape{IF_DAY, IF_HOUR};
        case TDW_C_INTERVAL_DAY_TO_MINUTE:
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return IntervalShape{IF_DAY, IF_MINUTE};
        case TDW_C_INTERVAL_DAY_TO_SECOND:
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return IntervalShape{IF_DAY, IF_SECOND};
        case TDW_C_INTERVAL_HOUR_TO_MINUTE:
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return IntervalShape{IF_HOUR, IF_MINUTE};
        case TDW_C_INTERVAL_HOUR_TO_SECOND:
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return IntervalShape{IF_HOUR, IF_SECOND};
        default:
            // MINUTE TO SECOND.
            return IntervalShape{IF_MINUTE, IF_SECOND};
    }
}

std::uint64_t GetFieldUnit(IntervalField in_field)
{
    static const std::uint64_t s_units[IF_COUNT] = {12, 1, 86400, 3600, 60, 1};
    return s_units[in_field];
}

std::uint32_t GetFieldLimit(IntervalField in_field)
{
    static const std::uint32_t s_limits[IF_COUNT] = {
        MAX_INTERVAL_LEADING, 12, MAX_INTERVAL_LEADING, 24, 60, 60};
    return s_limits[in_field];
}

void ReadCInterval(TDWType in_cType, const SQL_INTERVAL_STRUCT& in_value, IntervalFields& out_fields)
{
    const std::uint64_t all[IF_COUNT] = {
        in_value.intval.year_month.year,   in_value.intval.year_month.month,
        in_value.intval.day_second.day,    in_value.intval.day_second.hour,
        in_value.intval.day_second.minute, in_value.intval.day_second.second};
    const IntervalShape shape = GetIntervalShape(in_cType);
    for (int field = 0; field < IF_COUNT; ++field)
    {
        out_fields.m_field[field] = shape.Has(static_cast<IntervalField>(field)) ? all[field] : 0;
    }
    out_fields.m_fraction = shape.HasSeconds() ? in_value.intval.day_second.fraction : 0;
    out_fields.m_isNegative = SQL_TRUE == in_value.interval_sign;
}

std::uint64_t GetFieldDigits(std::uint64_t in_value)
{
    return NumberConverter::GetNumberOfDigits(static_cast<unsigned long long>(in_value));
}

std::uint32_t GetPowerOfTen(int in_exponent)
{
    static const std::uint32_t s_powers[10] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    return s_powers[in_exponent];
}

bool AreIntervalFieldsValid(const IntervalShape& in_shape, const IntervalFields& in_fields)
{
    if (in_fields.m_field[in_shape.m_first] >= MAX_INTERVAL_LEADING)
    {
        return false;
    }
    for (int field = in_shape.m_first + 1; field <= in_shape.m_last; ++field)
    {
        if (in_fields.m_field[field] >= GetFieldLimit(static_cast<IntervalField>(field)))
        {
            return false;
        }
    }
    return true;
}

std::uint32_t GetSqlIntervalRecordSize(TDWType in_sqlType)
{
    // A record is its 32-bit fields and the sign, padded to a 32-bit boundary.
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    const std::uint32_t fields = shape.m_last - shape.m_first + 1 + (shape.HasSeconds() ? 1 : 0);
    return 4 * (fields + 1);
}

void WriteSqlInterval(TDWType in_sqlType, const IntervalFields& in_fields, void* out_record)
{
    const std::uint64_t* field = in_fields.m_field;
    switch (in_sqlType)
    {
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        {
            TDWYearMonthInterval& record = *static_cast<TDWYearMonthInterval*>(out_record);
            record.Year = Low32(field[IF_YEAR]);
            record.Month = Low32(field[IF_MONTH]);
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        {
            TDWDayHourInterval& record = *static_cast<TDWDayHourInterval*>(out_record);
            record.Day = Low32(field[IF_DAY]);
            record.Hour = Low32(field[IF_HOUR]);
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        {
            TDWDayMinuteInterval& record = *static_cast<TDWDayMinuteInterval*>(out_record);
            record.Day = Low32(field[IF_DAY]);
            record.Hour = Low32(field[IF_HOUR]);
            record.Minute = Low32(field[IF_MINUTE]);
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        {
            TDWDaySecondInterval& record = *static_cast<TDWDaySecondInterval*>(out_record);
            record.Day = Low32(field[IF_DAY]);
            record.Hour = Low32(field[IF_HOUR]);
            record.Minute = Low32(field[IF_MINUTE]);
            record.Second = Low32(field[IF_SECOND]);
            record.Fraction = in_fields.m_fraction;
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        {
            TDWHourMinuteInterval& record = *static_cast<TDWHourMinuteInterval*>(out_record);
            record.Hour = Low32(field[IF_HOUR]);
            record.Minute = Low32(field[IF_MINUTE]);
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        {
            TDWHourSecondInterval& record = *static_cast<TDWHourSecondInterval*>(out_record);
            record.Hour = Low32(field[IF_HOUR]);
            record.Minute = Low32(field[IF_MINUTE]);
            record.Second = Low32(field[IF_SECOND]);
            record.Fraction = in_fields.m_fraction;
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        {
            TDWMinuteSecondInterval& record = *static_cast<TDWMinuteSecondInterval*>(out_record);
            record.Minute = Low32(field[IF_MINUTE]);
            record.Second = Low32(field[IF_SECOND]);
            record.Fraction = in_fields.m_fraction;
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        case TDW_SQL_INTERVAL_SECOND:
        {
            TDWSecondInterval& record = *static_cast<TDWSecondInterval*>(out_record);
            record.Second = Low32(field[IF_SECOND]);
            record.Fraction = in_fields.m_fraction;
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
        default:
        {
            // The single fields: YEAR, MONTH, DAY, HOUR, MINUTE.
            TDWSingleFieldInterval& record = *static_cast<TDWSingleFieldInterval*>(out_record);
            record.Value = Low32(field[GetIntervalShape(in_sqlType).m_first]);
            record.IsNegative = in_fields.m_isNegative;
            return;
        }
    }
}

}  // namespace Support
}  // namespace Orlek
