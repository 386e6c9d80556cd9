// Exact numbers and integers into the application's numeric and interval structures.
#include "Conversion/Common/NumericTypesConversion.h"

#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SqlIntegerTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/NumberConverter.h"
#include "Support/TDWExactNumericType.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// Turns exact numbers and integers into a numeric structure or a single-field interval in the
// application's buffer, and posts what did not fit or was cut to the listener. The interval
// methods start the target with a code and sign, check the magnitude against the leading precision
// and this limit, and then set the field. A magnitude under the limit has at most nine digits, so
// narrowing it to 32 bits loses nothing. The bulk method also stores some values over the limit
// before it posts.
const std::uint64_t INTERVAL_FIELD_LIMIT = 1000000000;

// Compares decimal digit counts: 100 has three digits and exceeds a leading precision of 2, while
// 99 does not.
bool ExceedsLeadingPrecision(std::uint64_t in_magnitude, std::uint64_t in_leadingPrecision)
{
    return NumberConverter::GetNumberOfDigits(static_cast<unsigned long long>(in_magnitude)) >
           in_leadingPrecision;
}

}  // namespace

void NumericTypesConversion::ConvertToExactNumeric(const TDWExactNumericType& in_value, void* io_target,
                                                   std::int16_t in_precision, std::int16_t in_scale,
                                                   IConversionListener& io_listener)
{
    // Filled apart, so that an overflow leaves the application's structure as it was.
    SQL_NUMERIC_STRUCT numeric;
    // The whole structure is copied out below, so bytes the conversion does not set must still
    // have a known value.
    std::memset(&numeric, 0, sizeof(numeric));
    bool isOverflow = false;
    bool isTruncated = false;
    in_value.ToSqlNumericStruct(numeric, in_precision, in_scale, isOverflow, isTruncated);
    const bool isNegative = !in_value.IsPositive();
    if (isOverflow)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(OverflowBySign(isNegative)));
        return;
    }
    // Without a target the conversion has still run, so overflow or truncation is reported all the
    // same.
    if (nullptr != io_target)
    {
        std::memcpy(io_target, &numeric, sizeof(numeric));
    }
    // Posted after the copy: a value that only lost fraction digits is delivered, unlike one that
    // overflowed.
    if (isTruncated)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

void NumericTypesConversion::ConvertExactNumToSingleFieldInterval(const TDWExactNumericType& in_value,
                                                                  int in_code, void* io_target,
                                                                  std::uint64_t in_leadingPrecision,
                                                                  std::int16_t in_secondsPrecision,
                                                                  IConversionListener& io_listener)
{
    const bool isNegative = !in_value.IsPositive();
    // Code 0 is passed here and in_code only after the range check, so an overflow returns before
    // the real code or a field value is set.
    StartSingleFieldInterval(io_target, 0, isNegative);

    bool isOverflow = false;
    const std::int64_t whole = in_value.GetInt32(isOverflow);
    // Negated in 64 bits, where even -2147483648 has a positive counterpart.
    const std::uint64_t magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    // The limit holds whatever the precision: 1000000000 is refused even with a leading precision
    // of 10.
    if (isOverflow || magnitude >= INTERVAL_FIELD_LIMIT ||
        ExceedsLeadingPrecision(magnitude, in_leadingPrecision))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(isNegative)));
        return;
    }
    StartSingleFieldInterval(io_target, in_code, isNegative);
    SetSingleFieldValue(io_target, in_code, static_cast<std::uint32_t>(magnitude));

    // Only a seconds interval has a place for a fraction. For any other code 2.5 is stored as 2
    // and the loss is posted.
    if (SQL_IS_SECOND != in_code)
    {
        if (in_value.HasFraction())
        {
            io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
        }
        return;
    }
    if (in_value.GetScale() <= 0)
    {
        return;
    }
    bool isCut = false;
    bool isFractionOverflow = false;
    // A negative precision counts as 0 digits; cast directly, -1 would become 65535.
    const std::uint16_t digits =
        static_cast<std::uint16_t>(in_secondsPrecision < 0 ? 0 : in_secondsPrecision);
    SetIntervalFraction(io_target, in_value.GetFraction(isCut, isFractionOverflow, digits));
    if (isCut)
    {
        io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(CutBySign(isNegative)));
    }
}

void NumericTypesConversion::ConvertIntToSingleFieldInterval(bool in_isNegative, std::uint64_t in_magnitude,
                                                             int in_code, void* io_target,
                                                             std::uint64_t in_leadingPrecision,
                                                             IConversionListener& io_listener)
{
    StartSingleFieldInterval(io_target, in_code, in_isNegative);
    if (ExceedsLeadingPrecision(in_magnitude, in_leadingPrecision) || in_magnitude >= INTERVAL_FIELD_LIMIT)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(in_isNegative)));
        return;
    }
    SetSingleFieldValue(io_target, in_code, static_cast<std::uint32_t>(in_magnitude));
}

void NumericTypesConversion::ConvertIntToSingleFieldIntervalInBulk(TDWType in_sourceType, bool in_isNegative,
                                                                   std::uint64_t in_magnitude, int in_code,
                                                                   void* io_target,
                                                                   std::uint64_t in_leadingPrecision,
                                                                   IConversionListener& io_listener)
{
    StartSingleFieldInterval(io_target, in_code, in_isNegative);
    if (ExceedsLeadingPrecision(in_magnitude, in_leadingPrecision))
    {
        // The direction depends on whether the magnitude is zero, not on the sign: -100 with a
        // precision of 2 posts TCO_TOO_LARGE here, but TCO_TOO_SMALL in
        // ConvertIntToSingleFieldInterval.
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(0 == in_magnitude ? TCO_TOO_SMALL : TCO_TOO_LARGE));
        return;
    }
    if (in_magnitude >= INTERVAL_FIELD_LIMIT)
    {
        if (8 == GetSqlIntegerWidth(in_sourceType))
        {
            // Only the most negative value has a magnitude beyond the signed range.
            const std::uint64_t signedMax =
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(
                in_isNegative && in_magnitude > signedMax ? TCO_TOO_SMALL : TCO_TOO_LARGE));
            return;
        }
        // A non-zero negative bound marks a signed type. Of the narrower types only the 4-byte
        // ones reach the limit: a signed 2000000000 is stored and also posted as too large, while
        // an unsigned one is posted without being stored.
        if (0 != GetSqlIntegerRange(in_sourceType).m_maxNegative)
        {
            SetSingleFieldValue(io_target, in_code, static_cast<std::uint32_t>(in_magnitude));
        }
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(in_isNegative)));
        return;
    }
    SetSingleFieldValue(io_target, in_code, static_cast<std::uint32_t>(in_magnitude));
}

}  // namespace Support
}  // namespace Orlek
