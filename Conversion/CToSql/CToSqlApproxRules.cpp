// C FLOAT and C DOUBLE converted into text, bits, numbers and single-field intervals.
#include "Conversion/CToSql/CToSqlApproxRules.h"

#include "Conversion/Common/ApproxValue.h"

#include "Conversion/CToSql/CToSqlTextTarget.h"
#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/ApproxNumTypesConversion.h"
#include "Conversion/Common/SqlIntegerTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWExactNumericType.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

// Turns an application float or double into the SQL value of its target column. The constructor
// copies what it needs from the two metadata objects, and the call operator widens the source to
// double and picks one path by target type. Text, integers and bits go to the private helpers;
// REAL, FLOAT and DOUBLE are stored directly; exact numerics and intervals go to
// ApproxNumTypesConversion. Range problems are posted to the listener rather than returned, so a
// caller learns of them only there.
template class CToSqlConverter<ApproxToSqlRule>;

namespace
{

// The largest float, above which a double has no single-precision neighbour.
const double LARGEST_FLOAT = std::numeric_limits<float>::max();

}  // namespace

// m_capacity is computed from m_sourceType and m_targetType, so both must stay declared before it
// in the class. Text gets room by the column and the C type's text limit, other targets their
// fixed value size.
ApproxToSqlRule::ApproxToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata)
    : m_sourceType(in_cMetadata.GetTDWType()),
      m_targetType(in_sqlMetadata.GetTDWType()),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_sqlPrecision(in_sqlMetadata.GetPrecision()),
      m_sqlScale(in_sqlMetadata.GetScale()),
      m_leadingPrecision(in_sqlMetadata.GetLengthOrIntervalPrecision()),
      m_capacity(IsSqlCharacterType(m_targetType)
                     ? CToSqlTextCapacity(in_sqlMetadata, GetTextLimit(m_sourceType))
                     : CToSqlValueSize(m_targetType))
{
}

void ApproxToSqlRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                 std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    const double value = ReadApproxValue(TDW_C_FLOAT == m_sourceType, in_source);
    if (IsSqlCharacterType(m_targetType))
    {
        return ToText(value, io_target, io_targetLength, io_listener);
    }
    // Set before the dispatch, so the length also stands when a value is refused below.
    io_targetLength = CToSqlValueSize(m_targetType);
    if (IsSqlIntegerType(m_targetType))
    {
        return ToInteger(value, io_target, io_listener);
    }
    switch (m_targetType)
    {
        case TDW_SQL_BIT:
            return ToBit(value, io_target, io_listener);
        case TDW_SQL_REAL:
        {
            const float narrowed = static_cast<float>(value);
            std::memcpy(io_target, &narrowed, sizeof(narrowed));
            // The test uses the double, since the narrowed value no longer shows how far off it
            // was. 1e39 posts TCO_TOO_LARGE and -1e39 TCO_TOO_SMALL, both after the target was
            // written.
            if (value > LARGEST_FLOAT || value < -LARGEST_FLOAT)
            {
                io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(value > 0 ? TCO_TOO_LARGE : TCO_TOO_SMALL));
            }
            return;
        }
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            std::memcpy(io_target, &value, sizeof(value));
            return;
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
        {
            TDWExactNumericType* target = static_cast<TDWExactNumericType*>(io_target);
            // The cast back loses nothing, because value was widened from a float; it hands the
            // conversion a float argument instead of a double.
            if (TDW_C_FLOAT == m_sourceType)
            {
                return ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric(
                    static_cast<float>(value), target, io_targetLength, m_sqlScale, m_sqlPrecision,
                    io_listener, false);
            }
            return ApproxNumTypesConversion::ConvertCApproxNumToSqlNumeric(
                value, target, io_targetLength, m_sqlScale, m_sqlPrecision, io_listener, false);
        }
        // Whatever has no case above is treated as a single-field interval, so a new target type
        // of another kind needs its own case.
        default:
            return ApproxNumTypesConversion::ConvertCApproxNumToSqlSingleFieldInterval(
                value, m_leadingPrecision, m_sqlPrecision, TDW_SQL_INTERVAL_SECOND == m_targetType, io_target,
                io_listener);
    }
}

void ApproxToSqlRule::ToText(double in_value, void* io_target, std::int64_t& io_targetLength,
                             IConversionListener& io_listener) const
{
    const int digits = TDW_C_FLOAT == m_sourceType ? 7 : 15;
    // Relies on the order of the TDWType values; the caller has already limited the target to
    // character types.
    if (m_targetType >= TDW_SQL_WCHAR)
    {
        return ApproxNumTypesConversion::FormatToWChar(in_value, digits, false, io_target, io_targetLength,
                                                       m_targetEncoding, io_listener);
    }
    ApproxNumTypesConversion::FormatToChar(in_value, digits, false, static_cast<char*>(io_target),
                                           io_targetLength, io_listener);
}

void ApproxToSqlRule::ToInteger(double in_value, void* io_target, IConversionListener& io_listener) const
{
    // NaN compares false with both bounds, so without this test it would reach the cast to an
    // integer.
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    // The bounds are compared before the fraction is dropped: 127.5 does not
    // fit a signed byte. Powers of two bound the 64-bit types exactly.
    const SqlIntegerRange range = GetSqlIntegerRange(m_targetType);
    // Halving first keeps the sum from wrapping: for 2^64-1, adding one directly would give 0,
    // while 2^63 doubled gives 2^64. For 2^63-1 the result is 2^63.
    const double aboveMax = std::ldexp(static_cast<double>(range.m_maxPositive / 2 + 1), 1);
    const bool isLargeType = range.m_maxPositive > (std::uint64_t(1) << 53);
    // A double holds integers exactly up to 2^53. Beyond that the maximum itself may round up,
    // 2^63-1 to 2^63, and a plain greater-than would let 2^63 through.
    if (isLargeType ? in_value >= aboveMax : in_value > static_cast<double>(range.m_maxPositive))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    // The fraction counts here too: with a lower bound of -128, -128.5 is refused although it
    // would truncate to -128.
    if (in_value < -static_cast<double>(range.m_maxNegative))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    // Sign and magnitude travel apart, so -3.7 is written as negative with magnitude 3.
    const double whole = std::trunc(std::fabs(in_value));
    WriteSqlInteger(m_targetType, SignedMagnitude{in_value < 0, static_cast<std::uint64_t>(whole)},
                    io_target);
}

// Accepts values from 0 up to but not including 2; a refused value leaves the target unwritten.
void ApproxToSqlRule::ToBit(double in_value, void* io_target, IConversionListener& io_listener) const
{
    if (std::isnan(in_value))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    if (in_value >= 2)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_LARGE));
        return;
    }
    if (in_value < 0)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    *static_cast<std::uint8_t*>(io_target) = in_value < 1 ? 0 : 1;
    // Posted after the bit is stored: 0.25 gives 0 and 1.5 gives 1, each with the truncation
    // notice.
    if (0 != in_value && 1 != in_value)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
    }
}

}  // namespace Support
}  // namespace Orlek
