// The rule of the cells from the six single-field SQL intervals to C integers and C NUMERIC.
#include "Conversion/SqlToC/SqlToCIntervalRules.h"

#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/TDWExactNumericType.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

const std::int64_t NUMERIC_SIZE = 19;

// The number of a single-field interval: its one field and its sign.
std::uint64_t LeadingOf(TDWType in_sourceType, const IntervalFields& in_value)
{
    return in_value.m_field[GetIntervalShape(in_sourceType).m_first];
}

// The application sees the value cut to the width in two's complement even
// when it does not fit, as the range result tells it.
void ConvertToInteger(const CIntegerTarget& in_target, SignedMagnitude in_value, std::uint32_t in_fraction,
                      void* io_target, IConversionListener& io_listener)
{
    // A negative interval has no unsigned value, not even a zero one.
    const bool isUnsignedZero = in_value.m_isNegative && 0 == in_value.m_magnitude &&
                                0 == GetSqlIntegerRange(in_target.m_sqlTwin).m_maxNegative;
    if (isUnsignedZero)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
    }
    if (isUnsignedZero || !StoreCInteger(in_target, in_value, io_target, io_listener))
    {
        if (nullptr != io_target)
        {
            const std::uint64_t bits =
                in_value.m_isNegative ? 0 - in_value.m_magnitude : in_value.m_magnitude;
            std::memcpy(io_target, &bits, static_cast<std::size_t>(in_target.m_width));
        }
        return;
    }
    if (0 != in_fraction)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(in_value.m_isNegative)));
    }
}

// A count of years, months, days, hours or minutes: precision is the
// column's leading precision and the value is not scaled.
void ConvertCountToNumeric(std::uint64_t in_value, bool in_isNegative, std::uint64_t in_leadingPrecision,
                           std::int16_t in_precision, std::int16_t in_scale, void* io_target,
                           IConversionListener& io_listener)
{
    if (static_cast<std::int64_t>(GetFieldDigits(in_value)) > in_precision - in_scale)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(in_isNegative)));
        return;
    }
    if (nullptr == io_target)
    {
        return;
    }
    SQL_NUMERIC_STRUCT numeric;
    std::memset(&numeric, 0, sizeof(numeric));
    numeric.precision = static_cast<SQLCHAR>(in_leadingPrecision);
    numeric.scale = 0;
    numeric.sign = in_isNegative ? 0 : 1;
    std::memcpy(numeric.val, &in_value, sizeof(in_value));
    std::memcpy(io_target, &numeric, NUMERIC_SIZE);
}

// Seconds with their fraction of in_digits digits, exactly, through the one
// routine that fills SQL_NUMERIC_STRUCT. A fraction of more digits than the
// column carries is no value of it: the structure holds a val of 0.
void ConvertSecondsToNumeric(const IntervalFields& in_value, std::int16_t in_digits,
                             std::int16_t in_precision, std::int16_t in_scale, void* io_target,
                             IConversionListener& io_listener)
{
    const int digits = in_digits < 0 ? 0 : (in_digits > 9 ? 9 : in_digits);
    if (0 != in_value.m_fraction && GetFieldDigits(in_value.m_fraction) > static_cast<std::uint64_t>(digits))
    {
        if (nullptr != io_target)
        {
            SQL_NUMERIC_STRUCT numeric;
            std::memset(&numeric, 0, sizeof(numeric));
            numeric.precision = static_cast<SQLCHAR>(in_precision);
            numeric.scale = static_cast<SQLSCHAR>(in_scale);
            numeric.sign = in_value.m_isNegative ? 0 : 1;
            std::memcpy(io_target, &numeric, NUMERIC_SIZE);
        }
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return;
    }
    const std::uint64_t magnitude = in_value.m_field[IF_SECOND] * GetPowerOfTen(digits) + in_value.m_fraction;
    const TDWExactNumericType value(magnitude, digits,
                                    static_cast<std::int16_t>(in_value.m_isNegative ? -1 : 1));
    NumericTypesConversion::ConvertToExactNumeric(value, io_target, in_precision, in_scale, io_listener);
}

}  // namespace

void IntervalToCRule::ConvertToNumber(const IntervalFields& in_value, void* io_target,
                                      std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    const bool isSecond = TDW_SQL_INTERVAL_SECOND == m_sourceType;
    const std::uint64_t leading = LeadingOf(m_sourceType, in_value);
    CIntegerTarget integerTarget;
    if (GetCIntegerTarget(m_targetType, integerTarget))
    {
        io_targetLength = integerTarget.m_width;
        ConvertToInteger(integerTarget, SignedMagnitude{in_value.m_isNegative, leading},
                         isSecond ? in_value.m_fraction : 0, io_target, io_listener);
        return;
    }
    io_targetLength = NUMERIC_SIZE;
    if (isSecond)
    {
        ConvertSecondsToNumeric(in_value, m_sourcePrecision, m_targetPrecision, m_targetScale, io_target,
                                io_listener);
        return;
    }
    ConvertCountToNumeric(leading, in_value.m_isNegative, m_sourceLeadingPrecision, m_targetPrecision,
                          m_targetScale, io_target, io_listener);
}

}  // namespace Support
}  // namespace Orlek
