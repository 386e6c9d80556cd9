// Application intervals written as SQL text, numbers and SQL intervals.
#include "Conversion/Common/CIntervalTypesConversion.h"

#include "Conversion/Common/AsciiText.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SqlIntegerTargets.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/NumberConverter.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWIntervals.h"

#include <sql.h>
#include <sqltypes.h>

#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// The separator before a field that follows another.
char SeparatorBefore(IntervalField in_field)
{
    // Asked only for fields after the leading one, so the default serves minutes and seconds. The
    // point before a fraction is added by the caller.
    switch (in_field)
    {
        case IF_MONTH:
            return '-';
        case IF_HOUR:
            return ' ';
        default:
            return ':';
    }
}

void AppendDigits(std::string& io_text, std::uint64_t in_value, std::int64_t in_width)
{
    // The digits are filled in from the right over a row of zeros, so 5 in width 2 gives "05". A
    // value wider than in_width would lose its high digits without notice, so the width has to be
    // settled before the call.
    std::string digits(static_cast<std::size_t>(in_width), '0');
    for (std::int64_t i = in_width - 1; i >= 0 && 0 != in_value; --i)
    {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + in_value % 10);
        in_value /= 10;
    }
    io_text += digits;
}

// Folds, copies or splits the source's fields into the target's; true when
// a non-zero part of the value has no place in the target.
bool CarryFields(const IntervalShape& in_source, const IntervalShape& in_target,
                 const IntervalFields& in_value, std::uint64_t in_leadingPrecision, IntervalFields& io_result,
                 IConversionListener& io_listener)
{
    // Field numbers run from coarse to fine, so comparing the two leading fields picks the case:
    // fold when the source starts coarser, split when it starts finer, copy when they match. Only
    // fields that have a source are written, so io_result must arrive zeroed.
    const IntervalField sourceLeading = in_source.m_first;
    const IntervalField targetLeading = in_target.m_first;
    bool isDropped = false;
    // The source fields that the leading step leaves to be copied.
    int firstOther = sourceLeading + 1;
    // Each coarser field is converted to the target's leading unit and summed. A source of 1 day
    // 02:30 going into HOUR gives 1 * 24 + 2 = 26; the 30 minutes are left for the last loop,
    // which reports them as dropped.
    if (sourceLeading < targetLeading)
    {
        std::uint64_t folded = 0;
        for (int field = sourceLeading; field <= targetLeading && field <= in_source.m_last; ++field)
        {
            folded += in_value.m_field[field] *
                      (GetFieldUnit(static_cast<IntervalField>(field)) / GetFieldUnit(targetLeading));
        }
        // The sum is built in 64 bits, but an interval field has 32, so both limits are tested.
        // After the error the leading field becomes 0 and the remaining fields are still carried.
        if (GetFieldDigits(folded) > in_leadingPrecision ||
            folded > std::numeric_limits<std::uint32_t>::max())
        {
            io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
            folded = 0;
        }
        io_result.m_field[targetLeading] = folded;
        firstOther = targetLeading + 1;
    }
    else if (sourceLeading > targetLeading)
    {
        // The single leading value is spread from the coarsest target field down. 30 hours into
        // DAY TO HOUR gives 1 day with rest 6, then 6 hours with rest 0; into DAY alone the rest
        // of 6 remains and counts as dropped.
        std::uint64_t rest = in_value.m_field[sourceLeading];
        for (int field = targetLeading; field <= in_target.m_last && field <= sourceLeading; ++field)
        {
            const std::uint64_t unit =
                GetFieldUnit(static_cast<IntervalField>(field)) / GetFieldUnit(sourceLeading);
            io_result.m_field[field] = rest / unit;
            rest %= unit;
        }
        isDropped = 0 != rest;
    }
    else
    {
        io_result.m_field[targetLeading] = in_value.m_field[sourceLeading];
    }
    // The loop starts after whatever the leading step used up, so no field is carried twice. A
    // zero without a place in the target is no loss.
    for (int field = firstOther; field <= in_source.m_last; ++field)
    {
        if (in_target.Has(static_cast<IntervalField>(field)))
        {
            io_result.m_field[field] = in_value.m_field[field];
        }
        else if (0 != in_value.m_field[field])
        {
            isDropped = true;
        }
    }
    // A fraction is judged here only if the target has no seconds; otherwise the caller rescales
    // it.
    return isDropped || (in_source.HasSeconds() && !in_target.HasSeconds() && 0 != in_value.m_fraction);
}

}  // namespace

bool CIntervalTypesConversion::ConvertCIntervalToAnsiCharArray(
    TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value, std::uint64_t in_leadingPrecision,
    std::int16_t in_fractionPrecision, std::string& out_text, IConversionListener& io_listener)
{
    IntervalFields fields;
    ReadCInterval(in_cType, in_value, fields);
    const IntervalShape shape = GetIntervalShape(in_cType);
    // A fraction of 1000000000 or more has ten digits, beyond the nine that nanoseconds need. This
    // check and the next run before out_text is assigned, so a false return leaves it as it was.
    if (!AreIntervalFieldsValid(shape, fields) || (shape.HasSeconds() && fields.m_fraction >= 1000000000u))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return false;
    }
    const std::uint32_t leading = static_cast<std::uint32_t>(fields.m_field[shape.m_first]);
    if (GetFieldDigits(leading) > in_leadingPrecision)
    {
        io_listener.Post(MAKE_INVALID_LEADING_PRECISION());
        return false;
    }
    // A leading field has at most ten digits; padding beyond twenty says nothing more.
    const std::uint64_t padding = in_leadingPrecision > 20 ? 20 : in_leadingPrecision;
    // Padding is at most 20 and the length passed is padding + 2, so at most 22 of the 24
    // characters are offered. The leading field was checked against its precision above, so its
    // digits fit the padding.
    char leadingText[24];
    out_text = ConversionUtilities::GetLeadingIntervalField(
        leading, fields.m_isNegative, padding, leadingText, static_cast<std::uint16_t>(padding + 2));
    for (int field = shape.m_first + 1; field <= shape.m_last; ++field)
    {
        out_text += SeparatorBefore(static_cast<IntervalField>(field));
        AppendDigits(out_text, fields.m_field[field], 2);
    }
    // The fraction counts units of the last place, so it is padded on the left: 5 at precision 3
    // becomes ".005". With a precision of zero or less, neither point nor digits are added.
    if (shape.HasSeconds() && in_fractionPrecision > 0)
    {
        out_text += '.';
        const std::int64_t places = in_fractionPrecision > 32 ? 32 : in_fractionPrecision;
        // 1234 at precision 3 posts the error and writes ".000"; the method still returns true, so
        // callers go on to store the text.
        if (0 != fields.m_fraction && GetFieldDigits(fields.m_fraction) > static_cast<std::uint64_t>(places))
        {
            io_listener.Post(MAKE_INVALID_FRACTIONAL_PRECISION());
            AppendDigits(out_text, 0, places);
        }
        else
        {
            AppendDigits(out_text, fields.m_fraction, places);
        }
    }
    return true;
}

void CIntervalTypesConversion::ConvertCIntervalToSqlChar(TDWType in_cType,
                                                         const tagSQL_INTERVAL_STRUCT& in_value,
                                                         std::uint64_t in_leadingPrecision,
                                                         std::int16_t in_fractionPrecision, char* io_target,
                                                         std::int64_t& io_length,
                                                         IConversionListener& io_listener)
{
    // The narrow form shares the wide body, with ENC_INVALID as the mark that selects single
    // bytes.
    ConvertCIntervalToSqlWChar(in_cType, in_value, in_leadingPrecision, in_fractionPrecision, io_target,
                               ENC_INVALID, io_length, io_listener);
}

void CIntervalTypesConversion::ConvertCIntervalToSqlWChar(TDWType in_cType,
                                                          const tagSQL_INTERVAL_STRUCT& in_value,
                                                          std::uint64_t in_leadingPrecision,
                                                          std::int16_t in_fractionPrecision, void* io_target,
                                                          EncodingType in_encoding, std::int64_t& io_length,
                                                          IConversionListener& io_listener)
{
    std::string text;
    if (!ConvertCIntervalToAnsiCharArray(in_cType, in_value, in_leadingPrecision, in_fractionPrecision, text,
                                         io_listener))
    {
        return;
    }
    // ENC_INVALID marks a narrow target: one byte a character.
    const bool isWide = ENC_INVALID != in_encoding;
    const std::int64_t count = static_cast<std::int64_t>(text.size());
    const std::int64_t bytes = isWide ? count * EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : count;
    // io_length is still the room in bytes here and becomes the result only after a successful
    // write, so a failure leaves it unchanged.
    if (bytes > io_length || !WriteAsciiText(text.data(), count, io_target, io_length, isWide, in_encoding))
    {
        io_listener.Post(MAKE_STRING_TRUNCATION_ERR());
        return;
    }
    io_length = bytes;
}

void CIntervalTypesConversion::ConvertCIntervalToSqlInteger(TDWType in_cType,
                                                            const tagSQL_INTERVAL_STRUCT& in_value,
                                                            TDWType in_sqlType, void* io_target,
                                                            IConversionListener& io_listener)
{
    IntervalFields fields;
    ReadCInterval(in_cType, in_value, fields);
    // Only the leading field is used, which is the whole value for a single-field interval;
    // smaller fields and a seconds fraction do not take part.
    const SignedMagnitude value{fields.m_isNegative, fields.m_field[GetIntervalShape(in_cType).m_first]};
    // A largest negative magnitude of zero marks the unsigned integer types.
    if (value.m_isNegative && 0 == GetSqlIntegerRange(in_sqlType).m_maxNegative)
    {
        // Even a negative zero: an unsigned column holds no negative interval.
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_TOO_SMALL));
        return;
    }
    // The range check for the remaining values is left to StoreSqlInteger, which receives the
    // listener for that purpose.
    StoreSqlInteger(in_sqlType, value, io_target, io_listener);
}

void CIntervalTypesConversion::ConvertCIntervalToSqlExactNumeric(
    TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value, std::uint32_t in_integerDigits,
    TDWExactNumericType* io_target, std::int64_t& io_length, IConversionListener& io_listener)
{
    IntervalFields fields;
    ReadCInterval(in_cType, in_value, fields);
    const std::uint64_t value = fields.m_field[GetIntervalShape(in_cType).m_first];
    // Zero passes even when in_integerDigits is 0, as for a target whose precision equals its
    // scale.
    if (0 != value && GetFieldDigits(value) > in_integerDigits)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    *io_target = TDWExactNumericType(value, 0, fields.m_isNegative ? -1 : 1);
    // The length is the size of the number object, not a count of digits; like the target, it is
    // left alone on failure.
    io_length = sizeof(TDWExactNumericType);
}

void CIntervalTypesConversion::ConvertCIntervalSecondToSqlExactNumeric(
    const tagSQL_INTERVAL_STRUCT& in_value, std::int16_t in_fractionPrecision, TDWExactNumericType* io_target,
    std::int16_t in_precision, std::int16_t in_scale, std::int64_t& io_length,
    IConversionListener& io_listener)
{
    const std::uint64_t second = in_value.intval.day_second.second;
    const std::uint32_t fraction = in_value.intval.day_second.fraction;
    // The clamp to 0..9 keeps the power of ten within 32 bits. The largest 32-bit seconds value
    // times 10^9 is about 4.3 * 10^18, so the 64-bit product below cannot overflow.
    const std::int16_t digits =
        in_fractionPrecision < 0 ? 0 : (in_fractionPrecision > 9 ? 9 : in_fractionPrecision);
    // The fraction must be shorter than one second in units of the given precision: at 3 digits,
    // 999 passes and 1234 is refused. At 0 digits any non-zero fraction is refused.
    if (0 != fraction && GetFieldDigits(fraction) > static_cast<std::uint64_t>(digits))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return;
    }
    // A scale above the precision sets no limit to the digits before the point.
    const std::uint16_t integerDigits = static_cast<std::uint16_t>(in_precision - in_scale);
    // Seconds and fraction are joined into one integer: 12 and 345 at 3 digits become 12345 with
    // scale 3, or 12.345. Rescaling happens on this local value, so a refused one never reaches
    // the target.
    TDWExactNumericType value(second * GetPowerOfTen(digits) + fraction, digits,
                              SQL_TRUE == in_value.interval_sign ? -1 : 1);
    // Stays false when the scales already agree, because the && below then skips SetScale.
    bool unreachable = false;
    // Fraction digits the scale cannot hold fail the value; zeros do not.
    const bool isCut = value.GetScale() != in_scale && value.SetScale(in_scale, unreachable);
    if (GetFieldDigits(second) > integerDigits || isCut || unreachable)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    *io_target = value;
    io_length = sizeof(TDWExactNumericType);
}

void CIntervalTypesConversion::ConvertCIntervalToSqlInterval(
    TDWType in_cType, const tagSQL_INTERVAL_STRUCT& in_value, std::int16_t in_cFractionPrecision,
    TDWType in_sqlType, void* io_target, std::int16_t in_sqlFractionPrecision,
    std::uint64_t in_sqlLeadingPrecision, IConversionListener& io_listener)
{
    IntervalFields source;
    ReadCInterval(in_cType, in_value, source);
    const IntervalShape sourceShape = GetIntervalShape(in_cType);
    const IntervalShape targetShape = GetIntervalShape(in_sqlType);
    // Zeroed because CarryFields leaves target fields without a source untouched: a DAY value
    // stored as DAY TO SECOND needs zero hours, minutes and seconds.
    IntervalFields result = {};
    result.m_isNegative = source.m_isNegative;
    // This post is separate from the one CarryFields makes for a folded leading field that is too
    // long, so one call can post both.
    if (CarryFields(sourceShape, targetShape, source, in_sqlLeadingPrecision, result, io_listener))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
    }
    // If only the source has seconds, CarryFields has already judged the fraction; if only the
    // target has them, the zero from the initialisation stands.
    if (sourceShape.HasSeconds() && targetShape.HasSeconds())
    {
        result.m_fraction = CTSConvertFractionalSeconds(source.m_fraction, in_cFractionPrecision,
                                                        in_sqlFractionPrecision, io_listener);
    }
    // The record is written before the last check, so a leading field that is too long is reported
    // and still stored in full.
    WriteSqlInterval(in_sqlType, result, io_target);
    if (GetFieldDigits(result.m_field[targetShape.m_first]) > in_sqlLeadingPrecision)
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(OverflowBySign(result.m_isNegative)));
    }
}

namespace
{

// The exact rescaling, or false when digits would be lost or overflow.
bool RescaleFraction(std::uint32_t in_fraction, std::int16_t in_source, std::int16_t in_target,
                     std::uint32_t& out_fraction)
{
    // Negative precisions are refused before the zero test, so even a zero fraction fails with
    // them.
    if (in_source < 0 || in_target < 0)
    {
        return false;
    }
    if (0 == in_fraction)
    {
        out_fraction = 0;
        return true;
    }
    // With no fraction digits on either side, a non-zero fraction cannot be expressed.
    if (0 == in_source || 0 == in_target)
    {
        return false;
    }
    if (in_source >= in_target)
    {
        const int excess = in_source - in_target;
        // 10^9 is the largest power of ten in 32 bits, so a divisor of 0 stands for a larger gap.
        // It must be tested before both the division and the remainder.
        const std::uint32_t divisor = excess < 10 ? GetPowerOfTen(excess) : 0;
        out_fraction = 0 == divisor ? 0 : in_fraction / divisor;
        // Only zeros may be cut: from 6 to 3 digits, 120000 becomes 120, while 123456 leaves a
        // remainder of 456 and fails.
        return 0 != divisor && 0 == in_fraction % divisor;
    }
    // Any non-zero fraction times 10^10 exceeds 32 bits, so a gap this wide needs no calculation.
    if (in_target - in_source >= 10)
    {
        return false;
    }
    // The 64-bit product lets the overflow be seen after the multiplication. From 3 to 9 digits, 5
    // becomes 5000000; from 1 to 10 digits it would be 5000000000, which is over the 32-bit limit
    // and fails.
    const std::uint64_t product =
        static_cast<std::uint64_t>(in_fraction) * GetPowerOfTen(in_target - in_source);
    out_fraction = static_cast<std::uint32_t>(product);
    return product <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

std::uint32_t CTSConvertFractionalSeconds(std::uint32_t in_fraction, std::int16_t in_sourcePrecision,
                                          std::int16_t in_targetPrecision, IConversionListener& io_listener)
{
    std::uint32_t fraction = 0;
    // On failure the helper may have left a cut or wrapped number in fraction, so 0 is returned in
    // its place.
    if (!RescaleFraction(in_fraction, in_sourcePrecision, in_targetPrecision, fraction))
    {
        io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        return 0;
    }
    return fraction;
}

}  // namespace Support
}  // namespace Orlek
