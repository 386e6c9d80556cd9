// The rule of the cells from SQL intervals: its inputs, its dispatch, and the C interval and C BINARY
// targets.
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// Converts one SQL interval record to a bound C target. The call operator copies the record itself
// for C BINARY; for other targets it first reads the record into fields and hands them to the
// interval, text or number conversion. A C interval is reached in two steps: CountIn flattens the
// source fields to one count in a common unit, and SplitInto deals that count out over the
// target's fields, while sign and fraction travel beside it. The settings are fixed in the
// constructor, and results leave through io_target, io_targetLength and the listener.
const std::int64_t INTERVAL_SIZE = 28;

// An application that binds SQL_C_DEFAULT set no leading precision of its own.
const std::uint64_t DEFAULT_LEADING_PRECISION = 2;

bool IsCInterval(TDWType in_cType)
{
    // Relies on the C interval enumerators lying together from DAY to YEAR TO MONTH; one outside
    // that range would fall through to the number conversion.
    return in_cType >= TDW_C_INTERVAL_DAY && in_cType <= TDW_C_INTERVAL_YEAR_TO_MONTH;
}

// Only these cells hold the re-expressed leading field to the application's
// leading precision; every other interval target takes it at any size.
bool ChecksLeadingPrecision(TDWType in_sourceType, TDWType in_targetType)
{
    if (TDW_C_INTERVAL_SECOND == in_targetType)
    {
        return true;
    }
    // With a leading precision of 2, 123 days from DAY TO HOUR are reported for C DAY TO MINUTE
    // but not for C DAY.
    return TDW_SQL_INTERVAL_DAY_TO_HOUR == in_sourceType &&
           (TDW_C_INTERVAL_DAY_TO_HOUR == in_targetType || TDW_C_INTERVAL_DAY_TO_MINUTE == in_targetType ||
            TDW_C_INTERVAL_DAY_TO_SECOND == in_targetType);
}

// The value counted in the finest unit either side has, the fraction aside.
std::uint64_t CountIn(const IntervalFields& in_value, const IntervalShape& in_shape, IntervalField in_finest)
{
    std::uint64_t total = 0;
    for (int field = in_shape.m_first; field <= in_shape.m_last; ++field)
    {
        // The division is exact because in_finest is at least as fine as each source field: 1 day
        // 5 hours in hours is 1 * 24 + 5 * 1 = 29.
        total += in_value.m_field[field] *
                 (GetFieldUnit(static_cast<IntervalField>(field)) / GetFieldUnit(in_finest));
    }
    return total;
}

// Splits the count over the target's fields; returns the part below its last.
std::uint64_t SplitInto(std::uint64_t in_total, const IntervalShape& in_shape, IntervalField in_finest,
                        IntervalFields& io_result)
{
    std::uint64_t rest = in_total;
    // Must run from coarse to fine, as each field leaves its remainder to the next. 1530 minutes
    // over DAY TO HOUR give 1530 / 1440 = 1 day, then 90 / 60 = 1 hour, and 30 is returned. The
    // first field has no upper bound: 50 hours stay 50 in an HOUR target.
    for (int field = in_shape.m_first; field <= in_shape.m_last; ++field)
    {
        const std::uint64_t per = GetFieldUnit(static_cast<IntervalField>(field)) / GetFieldUnit(in_finest);
        io_result.m_field[field] = rest / per;
        rest %= per;
    }
    return rest;
}

}  // namespace

// The driver manager encoding is copied here, so a later change of the static reaches only rules
// built afterwards.
IntervalToCRule::IntervalToCRule(TDWType in_sourceType, TDWType in_targetType,
                                 const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
    : m_sourceType(in_sourceType),
      m_targetType(in_targetType),
      m_sourceLeadingPrecision(in_source.GetLengthOrIntervalPrecision()),
      m_sourcePrecision(in_source.GetPrecision()),
      m_targetLeadingPrecision(TDW_C_DEFAULT == in_target.GetTDWType()
                                   ? DEFAULT_LEADING_PRECISION
                                   : in_target.GetLengthOrIntervalPrecision()),
      m_targetPrecision(in_target.GetPrecision()),
      m_targetScale(in_target.GetScale()),
      m_encoding(orlek_wstring::s_driverManagerEncoding)
{
}

void IntervalToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                 std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    // Handled before the fields are read, since the binary target takes the record's bytes and not
    // its value.
    if (TDW_C_BINARY == m_targetType)
    {
        StoreFlaggedRecordImage(in_source, GetSqlIntervalRecordSize(m_sourceType), io_target, io_targetLength,
                                io_listener);
        return;
    }
    IntervalFields value;
    ReadSqlInterval(m_sourceType, in_source, value);
    if (IsCInterval(m_targetType))
    {
        ConvertToInterval(value, io_target, io_targetLength, io_listener);
    }
    else if (TDW_C_CHAR == m_targetType || TDW_C_WCHAR == m_targetType)
    {
        ConvertToText(value, io_target, io_targetLength, io_listener);
    }
    else
    {
        ConvertToNumber(value, io_target, io_targetLength, io_listener);
    }
}

void IntervalToCRule::ConvertToInterval(const IntervalFields& in_value, void* io_target,
                                        std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    io_targetLength = INTERVAL_SIZE;
    const IntervalShape source = GetIntervalShape(m_sourceType);
    const IntervalShape target = GetIntervalShape(m_targetType);
    // A higher field number means a finer unit. Taking the finer of both last fields keeps the
    // count whole until the split, so a loss shows up in dropped.
    const IntervalField finest = source.m_last > target.m_last ? source.m_last : target.m_last;
    IntervalFields result = IntervalFields();
    result.m_isNegative = in_value.m_isNegative;
    const std::uint64_t dropped = SplitInto(CountIn(in_value, source, finest), target, finest, result);
    const std::uint64_t leading = result.m_field[target.m_first];
    // A leading field the structure cannot hold is no value at all.
    if (leading > std::numeric_limits<std::uint32_t>::max())
    {
        IntervalFields empty = IntervalFields();
        empty.m_isNegative = in_value.m_isNegative;
        WriteCInterval(m_targetType, empty, io_target);
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(in_value.m_isNegative)));
        return;
    }
    result.m_fraction = target.HasSeconds() ? in_value.m_fraction : 0;
    WriteCInterval(m_targetType, result, io_target);
    // When the target's last field is the finest unit, the split divides by 1 at the end and
    // dropped is 0.
    if (0 != dropped || (!target.HasSeconds() && 0 != in_value.m_fraction))
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_value.m_isNegative)));
    }
    // Checked after the write, so the application gets the value as well as the overflow: 2
    // minutes to C SECOND store 120, whose 3 digits exceed a precision of 2.
    if (ChecksLeadingPrecision(m_sourceType, m_targetType) &&
        GetFieldDigits(leading) > m_targetLeadingPrecision)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(in_value.m_isNegative)));
    }
}

// Pairs with the extern template declaration in the header, which keeps other units from
// instantiating the converter; without this line they would not link.
template class SqlToCConverter<IntervalToCRule>;

}  // namespace Support
}  // namespace Orlek
