// Interval values as a row of fields, whatever record or structure holds them.
#include "Conversion/Common/IntervalFields.h"

#include "Support/NumberConverter.h"
#include "Support/TDWIntervals.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstddef>
#include <cstring>

namespace Orlek
{
namespace Support
{

// WriteSqlInterval and GetSqlIntervalRecordSize compute the layout instead of using the
// structures, so a changed record must fail to compile here. A day-to-second record is four
// fields, a fraction and a padded sign: 6 times 4 is 24 bytes.
static_assert(sizeof(TDWSingleFieldInterval) == 8 && sizeof(TDWSecondInterval) == 12 &&
                  sizeof(TDWYearMonthInterval) == 12 && sizeof(TDWDayHourInterval) == 12 &&
                  sizeof(TDWHourMinuteInterval) == 12 && sizeof(TDWDayMinuteInterval) == 16 &&
                  sizeof(TDWMinuteSecondInterval) == 16 && sizeof(TDWHourSecondInterval) == 20 &&
                  sizeof(TDWDaySecondInterval) == 24,
              "interval records are their 32-bit fields and a padded sign");
// The sign's offset must equal four times the number of values before it, since that is where
// WriteSqlInterval puts it.
static_assert(offsetof(TDWSingleFieldInterval, IsNegative) == 4 &&
                  offsetof(TDWSecondInterval, IsNegative) == 8 &&
                  offsetof(TDWYearMonthInterval, IsNegative) == 8 &&
                  offsetof(TDWDayHourInterval, IsNegative) == 8 &&
                  offsetof(TDWHourMinuteInterval, IsNegative) == 8 &&
                  offsetof(TDWDayMinuteInterval, IsNegative) == 12 &&
                  offsetof(TDWMinuteSecondInterval, Fraction) == 8 &&
                  offsetof(TDWMinuteSecondInterval, IsNegative) == 12 &&
                  offsetof(TDWHourSecondInterval, Fraction) == 12 &&
                  offsetof(TDWHourSecondInterval, IsNegative) == 16 &&
                  offsetof(TDWDaySecondInterval, Fraction) == 16 &&
                  offsetof(TDWDaySecondInterval, IsNegative) == 20,
              "the sign follows the fields and the fraction");

namespace
{

// Keeps the low 32 bits and drops the rest without notice, so a field should have passed
// AreIntervalFieldsValid first.
std::uint32_t Low32(std::uint64_t in_value)
{
    return static_cast<std::uint32_t>(in_value);
}

}  // namespace

// Maps the C and the SQL code of an interval to the same first and last field, so the other
// functions can loop over a range instead of switching on the type.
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
        // Any type not listed above also lands here, so callers must pass only interval types.
        default:
            // MINUTE TO SECOND.
            return IntervalShape{IF_MINUTE, IF_SECOND};
    }
}

std::uint64_t GetFieldUnit(IntervalField in_field)
{
    // Indexed in field order from year to second. Years and months are counted in months, the
    // other fields in seconds, so amounts from the two groups cannot be added together.
    static const std::uint64_t s_units[IF_COUNT] = {12, 1, 86400, 3600, 60, 1};
    return s_units[in_field];
}

std::uint32_t GetFieldLimit(IntervalField in_field)
{
    // These limits are exclusive: a month reaches 11 and an hour 23. Year and day have the leading
    // limit because no shape puts another field before them.
    static const std::uint32_t s_limits[IF_COUNT] = {
        MAX_INTERVAL_LEADING, 12, MAX_INTERVAL_LEADING, 24, 60, 60};
    return s_limits[in_field];
}

void ReadCInterval(TDWType in_cType, const SQL_INTERVAL_STRUCT& in_value, IntervalFields& out_fields)
{
    // The year-month and day-second parts share storage in the ODBC union, so some of these values
    // are meaningless for the given type until the shape filters them.
    const std::uint64_t all[IF_COUNT] = {
        in_value.intval.year_month.year,   in_value.intval.year_month.month,
        in_value.intval.day_second.day,    in_value.intval.day_second.hour,
        in_value.intval.day_second.minute, in_value.intval.day_second.second};
    const IntervalShape shape = GetIntervalShape(in_cType);
    for (int field = 0; field < IF_COUNT; ++field)
    {
        // Fields outside the shape become 0, so what the union holds for the other kind of
        // interval never gets through.
        out_fields.m_field[field] = shape.Has(static_cast<IntervalField>(field)) ? all[field] : 0;
    }
    out_fields.m_fraction = shape.HasSeconds() ? in_value.intval.day_second.fraction : 0;
    // Only SQL_TRUE makes the value negative; any other sign value reads as positive.
    out_fields.m_isNegative = SQL_TRUE == in_value.interval_sign;
}

std::uint64_t GetFieldDigits(std::uint64_t in_value)
{
    // The cast names one exact type, since uint64_t is unsigned long on some platforms and
    // unsigned long long on others.
    return NumberConverter::GetNumberOfDigits(static_cast<unsigned long long>(in_value));
}

std::uint32_t GetPowerOfTen(int in_exponent)
{
    // The exponent must be 0 to 9 and is not checked. 1000000000 is the largest power of ten that
    // fits in 32 bits.
    static const std::uint32_t s_powers[10] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    return s_powers[in_exponent];
}

bool AreIntervalFieldsValid(const IntervalShape& in_shape, const IntervalFields& in_fields)
{
    // The leading field has its own limit because it carries no further: 100 hours are valid in
    // HOUR TO MINUTE, though 24 hours are not in DAY TO HOUR.
    if (in_fields.m_field[in_shape.m_first] >= MAX_INTERVAL_LEADING)
    {
        return false;
    }
    // Starts after the leading field, so a single-field interval has nothing more to check. The
    // fraction is not examined here.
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
    // YEAR has one field and gives 8 bytes. DAY TO SECOND has four and a fraction, so 4 * (5 + 1)
    // gives 24, as asserted above.
    const std::uint32_t fields = shape.m_last - shape.m_first + 1 + (shape.HasSeconds() ? 1 : 0);
    return 4 * (fields + 1);
}

// The target must have room for GetSqlIntervalRecordSize bytes of the same type. Field ranges are
// not checked here.
void WriteSqlInterval(TDWType in_sqlType, const IntervalFields& in_fields, void* out_record)
{
    // The record's fields in their order, the fraction after the seconds,
    // then the sign: the layout the assertions above hold every record to.
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    std::uint32_t values[IF_COUNT + 1];
    std::size_t count = 0;
    for (int field = shape.m_first; field <= shape.m_last; ++field)
    {
        values[count++] = Low32(in_fields.m_field[field]);
    }
    if (shape.HasSeconds())
    {
        values[count++] = in_fields.m_fraction;
    }
    std::uint8_t* record = static_cast<std::uint8_t*>(out_record);
    // Copying bytes places no alignment demand on the target record.
    std::memcpy(record, values, count * sizeof(std::uint32_t));
    // The sign lands right after the last value, at offset 20 for DAY TO SECOND. The padding
    // behind it is not written and keeps what the caller's memory held.
    std::memcpy(record + count * sizeof(std::uint32_t), &in_fields.m_isNegative, sizeof(bool));
}

}  // namespace Support
}  // namespace Orlek
