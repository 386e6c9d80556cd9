// SQL intervals into the interval types of their family: the fields re-expressed, the leading precision
// checked and the fraction rescaled.
#include "Conversion/SqlToSql/SqlToSqlIntervalRules.h"

#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace Support
{

namespace
{

// Converts an interval to another type of the same family. ConvertIntervalToInterval decodes the
// source, LeadingValue and LaterValue compute the target's fields, and RescaleFraction or
// DropsPart finds what is lost. The record is then written, and only afterwards is the leading
// precision checked. The arithmetic relies on field numbers running from coarse to fine without
// gaps, so that the number before a field is the next coarser one, as Parent assumes.
IntervalField Parent(int in_field)
{
    return static_cast<IntervalField>(in_field - 1);
}

// The target's leading field, exact in 64 bits: every source field down to
// it folded in, or a finer source leading field divided down to it.
std::uint64_t LeadingValue(const IntervalShape& in_source, const IntervalFields& in_value,
                           IntervalField in_leading)
{
    const std::uint64_t unit = GetFieldUnit(in_leading);
    // The source starts finer than the target. Example: 50 hours into DAY gives 2; the other 2
    // hours are left to LaterValue or DropsPart. The multiplication must come before the division,
    // because a fine unit divided by a coarser one is 0.
    if (in_source.m_first > in_leading)
    {
        return in_value.m_field[in_source.m_first] * GetFieldUnit(in_source.m_first) / unit;
    }
    std::uint64_t value = 0;
    // Stops at the target's leading field or at the source's last, whichever comes first. Example:
    // 2 days 3 hours into HOUR gives 48 + 3 = 51; 2 days into MINUTE gives 2880. Each division is
    // exact, since no field added here is finer than the target's leading one.
    for (int field = in_source.m_first; field <= in_leading && field <= in_source.m_last; ++field)
    {
        value += in_value.m_field[field] * GetFieldUnit(static_cast<IntervalField>(field)) / unit;
    }
    return value;
}

// A later target field: the source's own, or its share of a finer source
// leading field.
std::uint64_t LaterValue(const IntervalShape& in_source, const IntervalFields& in_value, int in_field)
{
    // Below the source's leading field the fields can be copied as they are; one the source lacks
    // is 0, such as the minutes of a DAY TO HOUR source.
    if (in_source.m_first < in_field)
    {
        return in_source.Has(static_cast<IntervalField>(in_field)) ? in_value.m_field[in_field] : 0;
    }
    const std::uint64_t leading = in_value.m_field[in_source.m_first] * GetFieldUnit(in_source.m_first);
    // The remainder removes what coarser target fields already hold. Example: 1500 minutes into
    // DAY TO MINUTE gives 1 day from LeadingValue, then 1 hour and 0 minutes here.
    return leading % GetFieldUnit(Parent(in_field)) / GetFieldUnit(static_cast<IntervalField>(in_field));
}

// Whether anything below the target's last field was lost.
bool DropsPart(const IntervalShape& in_source, const IntervalShape& in_target, const IntervalFields& in_value)
{
    for (int field = in_target.m_last + 1; field <= in_source.m_last; ++field)
    {
        // The source's leading field is skipped because part of it may have been carried into
        // coarser target fields; the last return tests its remainder instead.
        if (field != in_source.m_first && in_source.Has(static_cast<IntervalField>(field)) &&
            0 != in_value.m_field[field])
        {
            return true;
        }
    }
    if (in_source.HasSeconds() && !in_target.HasSeconds() && 0 != in_value.m_fraction)
    {
        return true;
    }
    // Example: 24 hours into DAY leaves no remainder and loses nothing, while 25 hours leave one
    // hour and count as a loss.
    return in_source.m_first > in_target.m_last && 0 != in_value.m_field[in_source.m_first] *
                                                            GetFieldUnit(in_source.m_first) %
                                                            GetFieldUnit(in_target.m_last);
}

// Gives 1 for an exponent of 0; exponents up to 19 fit in 64 bits.
std::uint64_t PowerOfTen(int in_exponent)
{
    std::uint64_t power = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

// The fraction from the source's precision to the target's: cut digits
// (never rounded) are 01S07 by sign.
AutoPtr<ConversionResult> RescaleFraction(std::uint64_t& io_fraction, std::int16_t in_sourcePrecision,
                                          std::int16_t in_targetPrecision, bool in_isNegative)
{
    if (in_sourcePrecision > in_targetPrecision)
    {
        const std::uint64_t divisor = PowerOfTen(in_sourcePrecision - in_targetPrecision);
        // Must be taken before the division overwrites the fraction. Example: 123456 from
        // precision 6 to 3 becomes 123 with a warning, while 120000 becomes 120 without one.
        const bool isCut = 0 != io_fraction % divisor;
        io_fraction /= divisor;
        return isCut ? FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(in_isNegative))
                     : AutoPtr<ConversionResult>();
    }
    // Going to a wider precision appends zeros: 5 at precision 1 becomes 500 at precision 3. Equal
    // precisions multiply by 1.
    io_fraction *= PowerOfTen(in_targetPrecision - in_sourcePrecision);
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> ConvertIntervalToInterval(TDWType in_sourceType, TDWType in_targetType,
                                                    SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const IntervalShape source = GetIntervalShape(in_sourceType);
    const IntervalShape target = GetIntervalShape(in_targetType);
    IntervalFields value;
    ReadSqlInterval(in_sourceType, in_source.GetBuffer(), value);
    // Starts from zero so that fields outside the target's range do not carry stray values into
    // the record.
    IntervalFields result = {};
    result.m_isNegative = value.m_isNegative;
    // Kept in its own variable because the precision check near the end needs the full value as
    // computed.
    const std::uint64_t leading = LeadingValue(source, value, target.m_first);
    result.m_field[target.m_first] = leading;
    for (int field = target.m_first + 1; field <= target.m_last; ++field)
    {
        result.m_field[field] = LaterValue(source, value, field);
    }
    // When both types have seconds, no field can be lost and only the fraction needs rescaling;
    // otherwise the target gets a zero fraction and DropsPart looks for a loss.
    const bool withSeconds = source.HasSeconds() && target.HasSeconds();
    const std::int16_t targetPrecision = io_target.GetMetadata()->GetPrecision();
    // Holds a result back until the record is written and the leading field is checked, since a
    // leading overflow takes precedence over it.
    AutoPtr<ConversionResult> pending;
    std::uint64_t fraction = 0;
    if (withSeconds)
    {
        fraction = value.m_fraction;
        pending = RescaleFraction(fraction, in_source.GetMetadata()->GetPrecision(), targetPrecision,
                                  value.m_isNegative);
    }
    else if (DropsPart(source, target, value))
    {
        pending = INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
    }
    result.m_fraction = static_cast<std::uint32_t>(fraction);
    // Written before the check below, so the target receives the record even when an overflow is
    // returned.
    WriteSqlInterval(in_targetType, result, io_target.GetBuffer());
    io_target.SetConvertedLength(GetSqlIntervalRecordSize(in_targetType));
    // Example: 100 hours into a target of leading precision 2 has three digits and overflows in
    // the direction of its sign.
    if (GetFieldDigits(leading) > io_target.GetMetadata()->GetLengthOrIntervalPrecision())
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(OverflowBySign(value.m_isNegative));
    }
    // Catches a source fraction with more digits than its own precision declares: 123 at precision
    // 2 passes unchanged to a target of precision 2 and is a warning here. An earlier result is
    // not replaced.
    if (pending.IsNull() && withSeconds && 0 != fraction &&
        GetFieldDigits(fraction) > static_cast<std::uint64_t>(targetPrecision < 0 ? 0 : targetPrecision))
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(value.m_isNegative));
    }
    return pending;
}

}  // namespace

// Each class fixes its source type here, while t supplies the target type. The commas inside the
// call split it into several macro arguments, which the variadic part of ORLEK_SQLTOSQL_BODY joins
// again.
#define ORLEK_INTERVAL_BODY(name, sourceType)   \
    ORLEK_SQLTOSQL_BODY((TDWType t), name, (t), \
                        ConvertIntervalToInterval(sourceType, t, in_source, io_target))
// clang-format off
ORLEK_INTERVAL_BODY(STSIntervalDayToIntervalCvt,          TDW_SQL_INTERVAL_DAY)
ORLEK_INTERVAL_BODY(STSIntervalDayHourToIntervalCvt,      TDW_SQL_INTERVAL_DAY_TO_HOUR)
ORLEK_INTERVAL_BODY(STSIntervalDayMinuteToIntervalCvt,    TDW_SQL_INTERVAL_DAY_TO_MINUTE)
ORLEK_INTERVAL_BODY(STSIntervalDaySecondToIntervalCvt,    TDW_SQL_INTERVAL_DAY_TO_SECOND)
ORLEK_INTERVAL_BODY(STSIntervalHourToIntervalCvt,         TDW_SQL_INTERVAL_HOUR)
ORLEK_INTERVAL_BODY(STSIntervalHourMinuteToIntervalCvt,   TDW_SQL_INTERVAL_HOUR_TO_MINUTE)
ORLEK_INTERVAL_BODY(STSIntervalHourSecondToIntervalCvt,   TDW_SQL_INTERVAL_HOUR_TO_SECOND)
ORLEK_INTERVAL_BODY(STSIntervalMinuteToIntervalCvt,       TDW_SQL_INTERVAL_MINUTE)
ORLEK_INTERVAL_BODY(STSIntervalMinuteSecondToIntervalCvt, TDW_SQL_INTERVAL_MINUTE_TO_SECOND)
ORLEK_INTERVAL_BODY(STSIntervalSecondToIntervalCvt,       TDW_SQL_INTERVAL_SECOND)
ORLEK_INTERVAL_BODY(STSIntervalMonthToIntervalCvt,        TDW_SQL_INTERVAL_MONTH)
ORLEK_INTERVAL_BODY(STSIntervalYearToIntervalCvt,         TDW_SQL_INTERVAL_YEAR)
ORLEK_INTERVAL_BODY(STSIntervalYearMonthToIntervalCvt,    TDW_SQL_INTERVAL_YEAR_TO_MONTH)
// clang-format on
#undef ORLEK_INTERVAL_BODY

void InstantiateSqlToSqlIntervalConverters()
{
// Instantiates this unit's converters from the shared cell list, tagged SSU_INTERVAL_INTERVAL; it
// must follow the bodies above.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_INTERVAL_INTERVAL, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
