// SQL numbers and bits into other numeric types and bit, and bits into text and binary.
#include "Conversion/SqlToSql/SqlToSqlNumberRules.h"

#include "Conversion/Common/ApproxValue.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// These conversions turn numbers and bits held in SQL cells into other numeric types or bit, and
// bits also into text and binary. The converter classes near the end turn their template arguments
// into value kinds and forward to plain functions that switch on those kinds. A conversion first
// calls BeginConversion and stops without a result when that returns false. It then sets the
// converted length, tests and stores the value, and returns an empty result for an exact
// conversion or a result describing a range failure or cut digits. Integers travel between types
// as a sign and an unsigned magnitude, while exact numerics are handled in place as records inside
// the cell's buffer.
const std::int16_t SQL_DECIMAL_CODE = 3;

// Views the cell's buffer as an exact numeric record without checking the cell's type, so the
// caller must know that it holds one. The reference points into the cell: assigning through it
// writes the target directly.
TDWExactNumericType& ExactIn(SqlData& io_cell)
{
    return *static_cast<TDWExactNumericType*>(io_cell.GetBuffer());
}

// Every kind other than SVK_FLOAT is read as a double, so integer kinds must be filtered out
// before this is called.
double ReadApprox(SqlValueKind in_kind, const void* in_value)
{
    return ReadApproxValue(SVK_FLOAT == in_kind, in_value);
}

// Counterpart of ReadApprox with the same rule: any kind but SVK_FLOAT is stored as a double.
void WriteApprox(SqlValueKind in_kind, double in_value, void* out_value)
{
    StoreApproxValue(SVK_FLOAT == in_kind, in_value, out_value);
}

// Integers and approximate numbers are told apart by their kind.
void WriteNumber(SqlValueKind in_kind, const SignedMagnitude& in_value, void* out_value)
{
    if (IsIntegerKind(in_kind))
    {
        WriteInteger(in_kind, in_value, out_value);
        return;
    }
    // The magnitude is unsigned, so it becomes a double first and is negated afterwards. A double
    // holds integers exactly only up to 2^53: 9007199254740993 becomes 9007199254740992, and no
    // truncation is reported for that.
    const double magnitude = static_cast<double>(in_value.m_magnitude);
    WriteApprox(in_kind, in_value.m_isNegative ? -magnitude : magnitude, out_value);
}

// Serves all integer sources, plus REAL to DOUBLE. An integer is range-tested as sign and
// magnitude before anything is stored, so a refused value leaves the target's buffer unwritten.
AutoPtr<ConversionResult> ConvertIntegerToNumber(SqlValueKind in_sourceKind, SqlValueKind in_targetKind,
                                                 SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Set ahead of the range test, so the length is reported for a refused value too.
    io_target.SetConvertedLength(GetNumberWidth(in_targetKind));
    if (SVK_FLOAT == in_sourceKind)
    {
        // REAL to DOUBLE, the one widening between approximate types: exact.
        WriteApprox(in_targetKind, ReadApprox(in_sourceKind, in_source.GetBuffer()), io_target.GetBuffer());
        return AutoPtr<ConversionResult>();
    }
    const SignedMagnitude value = ReadInteger(in_sourceKind, in_source.GetBuffer());
    TypeConversionOverflowSpecifier direction = TCO_INVALID;
    // Only integer targets need the test: the largest 64-bit magnitude, about 1.8e19, is far
    // inside the range of even a float. For 300 into an unsigned 8-bit target FitsInteger returns
    // false and its direction goes into the result.
    if (IsIntegerKind(in_targetKind) && !FitsInteger(in_targetKind, value, direction))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(direction);
    }
    WriteNumber(in_targetKind, value, io_target.GetBuffer());
    return AutoPtr<ConversionResult>();
}

// The unrounded value is tested against the range, so 255.9 does not fit a
// UTINYINT; long double holds every bound exactly.
bool FitsApprox(double in_value, SqlValueKind in_kind, TypeConversionOverflowSpecifier& out_direction)
{
    // The lower bound is kept as a magnitude and negated below. With a bound of 128, -128.0 fits
    // but -128.5 is too small, although cutting its fraction would give -128.
    const SqlIntegerRange range = GetSqlIntegerRange(GetIntegerSqlType(in_kind));
    const long double value = in_value;
    if (value > static_cast<long double>(range.m_maxPositive))
    {
        out_direction = TCO_TOO_LARGE;
        return false;
    }
    // Set before the comparison and therefore also when the value fits; callers may read the
    // direction only after a false return.
    out_direction = TCO_TOO_SMALL;
    return value >= -static_cast<long double>(range.m_maxNegative);
}

// Tests the range first and cuts second. That order also keeps the cast to an unsigned 64-bit
// integer defined, since a value out of range or infinite never reaches it.
AutoPtr<ConversionResult> ConvertApproxToInteger(SqlValueKind in_sourceKind, SqlValueKind in_targetKind,
                                                 SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(GetNumberWidth(in_targetKind));
    const double value = ReadApprox(in_sourceKind, in_source.GetBuffer());
    // Stays TCO_INVALID for NaN, because the isnan test short-circuits and FitsApprox never gets
    // to set a direction.
    TypeConversionOverflowSpecifier direction = TCO_INVALID;
    // NaN has no integer: nothing is stored.
    if (std::isnan(value) || !FitsApprox(value, in_targetKind, direction))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(direction);
    }
    // The sign is taken from the uncut value and the magnitude from the cut one: -3.7 is stored as
    // negative with magnitude 3, giving -3.
    const double kept = std::trunc(value);
    WriteInteger(in_targetKind, SignedMagnitude{value < 0, static_cast<std::uint64_t>(std::fabs(kept))},
                 io_target.GetBuffer());
    // The cut value is already stored at this point; the result only tells the caller that a
    // fraction was lost, and on which side.
    if (kept != value)
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(value < 0));
    }
    return AutoPtr<ConversionResult>();
}

// Accepts 0 and 1 alone. Other integers are refused with a direction and the target byte is not
// written.
AutoPtr<ConversionResult> ConvertIntegerToBit(SqlValueKind in_sourceKind, SqlData& in_source,
                                              SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(1);
    const SignedMagnitude value = ReadInteger(in_sourceKind, in_source.GetBuffer());
    // A zero magnitude passes even when it is flagged negative, so such a zero is stored as 0
    // instead of being refused.
    if (value.m_isNegative && 0 != value.m_magnitude)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_SMALL);
    }
    if (value.m_magnitude > 1)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_LARGE);
    }
    *static_cast<std::uint8_t*>(io_target.GetBuffer()) = static_cast<std::uint8_t>(value.m_magnitude);
    return AutoPtr<ConversionResult>();
}

// The shared exact-to-bit routine writes the byte itself and reports through the listener, whose
// collected result becomes the return value.
AutoPtr<ConversionResult> ConvertExactToBit(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(1);
    SingleRowConversionListener listener;
    NumericTypesConversion::ConvertNumToBit(ExactIn(in_source),
                                            *static_cast<std::uint8_t*>(io_target.GetBuffer()), listener);
    return listener.TakeResult();
}

// Values from 0 up to but not including 2 are accepted and cut to 0 or 1; the rest are refused
// before the byte is written.
AutoPtr<ConversionResult> ConvertApproxToBit(SqlValueKind in_sourceKind, SqlData& in_source,
                                             SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(1);
    const double value = ReadApprox(in_sourceKind, in_source.GetBuffer());
    // Must come first: NaN compares false with both bounds below and would otherwise be stored as
    // 0 with a mere truncation result.
    if (std::isnan(value))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    // The bound is 2 and not 1 because a fraction is cut, not refused: 1.5 is stored as 1 with a
    // truncation result, while 2.0 is too large.
    if (value >= 2.0)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_LARGE);
    }
    if (value < 0.0)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_SMALL);
    }
    *static_cast<std::uint8_t*>(io_target.GetBuffer()) = value >= 1.0 ? 1 : 0;
    // Both 0.25, stored as 0, and 1.5, stored as 1, end here. The kept value is below the source
    // in each case, as negatives have been refused, so the direction is fixed.
    if (0.0 != value && 1.0 != value)
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(TCFT_ROUNDED_DOWN);
    }
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> ConvertBitToText(bool in_isSet, SqlData& io_target)
{
    // Lengths are in bytes, so the single character counts as one code unit of the target's width.
    io_target.SetConvertedLength(GetUnitSize(io_target));
    if (!WriteTextTarget(in_isSet ? "1" : "0", 1, io_target))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    return AutoPtr<ConversionResult>();
}

// Stores the source byte unchanged, unlike the text form, which reduces it to "0" or "1".
AutoPtr<ConversionResult> ConvertBitToBinary(std::uint8_t in_bit, SqlData& io_target)
{
    io_target.SetConvertedLength(1);
    io_target.SetLength(1);
    // The length is read back because the target may grant less than was asked for; without room
    // for one byte nothing is written.
    if (io_target.GetLength() < 1)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    *static_cast<std::uint8_t*>(io_target.GetBuffer()) = in_bit;
    return AutoPtr<ConversionResult>();
}

// Calls BeginConversion once for all targets, so the two helpers above must be entered only from
// here or after the same call.
AutoPtr<ConversionResult> ConvertBit(SqlValueKind in_targetKind, SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Text targets see only whether this byte is nonzero; binary, exact and numeric targets
    // receive its value.
    const std::uint8_t bit = *static_cast<const std::uint8_t*>(in_source.GetBuffer());
    switch (in_targetKind)
    {
        case SVK_NARROW:
        case SVK_WIDE:
            return ConvertBitToText(0 != bit, io_target);
        case SVK_BINARY:
            return ConvertBitToBinary(bit, io_target);
        case SVK_EXACT:
            io_target.SetConvertedLength(sizeof(TDWExactNumericType));
            ExactIn(io_target) = TDWExactNumericType(bit);
            return AutoPtr<ConversionResult>();
        // The remaining kinds are integers and approximate numbers. WriteNumber tells them apart,
        // and the bit goes in as a non-negative magnitude.
        default:
            io_target.SetConvertedLength(GetNumberWidth(in_targetKind));
            WriteNumber(in_targetKind, SignedMagnitude{false, bit}, io_target.GetBuffer());
            return AutoPtr<ConversionResult>();
    }
}

// Fits a value already in the target record to the target's scale: cut
// digits are 01S07 by the sign of what is kept, a scale the record cannot
// reach 22003 by sign.
AutoPtr<ConversionResult> RescaleExact(TDWExactNumericType& io_value, std::int16_t in_scale)
{
    // An equal scale needs no work and cannot fail, so SetScale is skipped.
    if (io_value.GetScale() == in_scale)
    {
        return AutoPtr<ConversionResult>();
    }
    bool isUnreachable = false;
    const bool isCut = io_value.SetScale(in_scale, isUnreachable);
    // Tested before the cut flag, so a scale that cannot be reached is reported as a range failure
    // even if digits were cut as well.
    if (isUnreachable)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(OverflowBySign(!io_value.IsPositive()));
    }
    if (isCut)
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(!io_value.IsPositive()));
    }
    return AutoPtr<ConversionResult>();
}

// Builds the record in the target cell, fits its scale, then checks its precision. BeginConversion
// and the converted length are the caller's job. The record is written before the checks, so after
// a 22003 the buffer does not hold its former content.
AutoPtr<ConversionResult> ConvertApproxToExact(double in_value, bool in_isFloat, SqlData& io_target)
{
    // Neither NaN nor an infinity can become a record. NaN has no direction, an infinity reports
    // one by its sign.
    if (std::isnan(in_value) || std::isinf(in_value))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(std::isnan(in_value) ? TCO_INVALID
                                                                     : OverflowBySign(in_value < 0));
    }
    TDWExactNumericType& target = ExactIn(io_target);
    // A REAL arrives widened to double. Narrowing it back loses nothing and selects the record's
    // float constructor, so the digits are derived from a float and not from its widened form.
    target = in_isFloat ? TDWExactNumericType(static_cast<float>(in_value)) : TDWExactNumericType(in_value);
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    AutoPtr<ConversionResult> result = RescaleExact(target, metadata.GetScale());
    // Only a range failure ends the conversion here. A truncation result is held back, because the
    // precision test may still replace it with 22003.
    if (!result.IsNull() && CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState())
    {
        return result;
    }
    // Runs after rescaling, so it judges the record at the target's scale and digits already cut
    // no longer count.
    if (metadata.GetPrecision() < target.GetPrecision())
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(OverflowBySign(!target.IsPositive()));
    }
    return result;
}

// Splits the sources: approximate ones are fitted to the target's scale and precision, integers
// are stored as they are.
AutoPtr<ConversionResult> ConvertToExact(SqlValueKind in_sourceKind, SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(sizeof(TDWExactNumericType));
    if (!IsIntegerKind(in_sourceKind))
    {
        return ConvertApproxToExact(ReadApprox(in_sourceKind, in_source.GetBuffer()),
                                    SVK_FLOAT == in_sourceKind, io_target);
    }
    // Integers keep their value whatever the target's precision and scale.
    const SignedMagnitude value = ReadInteger(in_sourceKind, in_source.GetBuffer());
    // The record gets scale 0 and an explicit sign: -42 becomes magnitude 42, scale 0, sign -1.
    ExactIn(io_target) = TDWExactNumericType(value.m_magnitude, 0, value.m_isNegative ? -1 : 1);
    return AutoPtr<ConversionResult>();
}

// The value as the target kind's getter reads it: integers cut toward zero.
void ReadExactAs(const TDWExactNumericType& in_value, SqlValueKind in_kind, void* out_value,
                 bool& out_overflow)
{
    // Each getter returns into a local of the exact target type, whose bytes are then copied, so
    // the target needs no particular alignment. The copy happens on overflow too; the caller must
    // look at out_overflow before relying on the buffer.
    switch (in_kind)
    {
        case SVK_INT8:
        {
            const std::int8_t value = in_value.GetInt8(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_UINT8:
        {
            const std::uint8_t value = in_value.GetUInt8(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_INT16:
        {
            const std::int16_t value = in_value.GetInt16(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_UINT16:
        {
            const std::uint16_t value = in_value.GetUInt16(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_INT32:
        {
            const std::int32_t value = in_value.GetInt32(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_UINT32:
        {
            const std::uint32_t value = in_value.GetUInt32(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_INT64:
        {
            const std::int64_t value = in_value.GetInt64(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_UINT64:
        {
            const std::uint64_t value = in_value.GetUInt64(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        case SVK_FLOAT:
        {
            const float value = in_value.GetSingle(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
        // Takes SVK_DOUBLE and any kind not listed above, and writes the width of a double.
        default:
        {
            const double value = in_value.GetDouble(out_overflow);
            return (void)std::memcpy(out_value, &value, sizeof(value));
        }
    }
}

// Stores through ReadExactAs first and judges afterwards, so the target buffer has been written
// even when the result is 22003.
AutoPtr<ConversionResult> ConvertExactToNumber(SqlValueKind in_targetKind, SqlData& in_source,
                                               SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(GetNumberWidth(in_targetKind));
    const TDWExactNumericType& value = ExactIn(in_source);
    bool isOverflow = false;
    ReadExactAs(value, in_targetKind, io_target.GetBuffer(), isOverflow);
    // A nonzero value too small for a normal float has no value there either.
    if (SVK_FLOAT == in_targetKind || SVK_DOUBLE == in_targetKind)
    {
        // The stored value is read back to see what the target type made of it. For REAL the limit
        // is about 1.18e-38, so an exact 1e-40 is refused instead of being kept as a denormal or
        // zero.
        const double stored = ReadApprox(in_targetKind, io_target.GetBuffer());
        const double smallest = SVK_FLOAT == in_targetKind ? std::numeric_limits<float>::min()
                                                           : std::numeric_limits<double>::min();
        // Zero is exempt, since it also lies below the smallest normal value but is represented
        // exactly.
        isOverflow = isOverflow || (!value.IsZero() && std::fabs(stored) < smallest);
    }
    if (isOverflow)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(OverflowBySign(!value.IsPositive()));
    }
    // The integer getters cut toward zero, so 12.75 is stored as 12 and the lost fraction is
    // reported here. Approximate targets report no truncation.
    if (IsIntegerKind(in_targetKind) && value.HasFraction())
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(!value.IsPositive()));
    }
    return AutoPtr<ConversionResult>();
}

}  // namespace

// Range-tests the double itself, not the stored float. Loss of digits within the float range is
// not reported.
AutoPtr<ConversionResult> DoubleToSingleCvt::Convert(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(sizeof(float));
    const double value = ReadApprox(SVK_DOUBLE, in_source.GetBuffer());
    WriteApprox(SVK_FLOAT, value, io_target.GetBuffer());
    // An infinity exceeds one of the two limits and is refused by its sign, as is 1e39. NaN
    // compares false with both and passes without a result.
    if (value > std::numeric_limits<float>::max())
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_LARGE);
    }
    if (value < -std::numeric_limits<float>::max())
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_TOO_SMALL);
    }
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> ExactNumToExactNumCvt::Convert(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(sizeof(TDWExactNumericType));
    // The source precision comes from the source's metadata, meaning the declared precision, not
    // the digit count of this particular value.
    return ConvertNumeric(ExactIn(in_source), in_source.GetMetadata()->GetPrecision(), ExactIn(io_target),
                          *io_target.GetMetadata());
}

AutoPtr<ConversionResult> ExactNumToExactNumCvt::ConvertNumeric(const TDWExactNumericType& in_source,
                                                                std::int16_t in_precision,
                                                                TDWExactNumericType& io_target,
                                                                const SqlTypeMetadata& in_targetMetadata)
{
    // The value is copied whole and then rescaled in place, so the source stays untouched but the
    // target is already overwritten when a failure is returned.
    io_target = in_source;
    // Taken from the source before rescaling, so the direction does not depend on what remains
    // after digits are cut.
    const bool isNegative = !in_source.IsPositive();
    AutoPtr<ConversionResult> result = RescaleExact(io_target, in_targetMetadata.GetScale());
    if (!result.IsNull() && CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState())
    {
        return result;
    }
    const std::int16_t precision = in_targetMetadata.GetPrecision();
    // DECIMAL targets may hold more digits than they declare.
    if (SQL_DECIMAL_CODE == in_targetMetadata.GetSqlType() || precision >= in_precision)
    {
        return result;
    }
    // Measured after rescaling: a record reporting 7 digits against a declared 4 is refused, and
    // this failure replaces any truncation result.
    if (io_target.GetPrecision() > precision)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(OverflowBySign(isNegative));
    }
    return result;
}

// The kinds are compile-time constants passed as ordinary arguments, so the logic exists once in
// the functions above and the templates merely forward to it.
ORLEK_SQLTOSQL_BODY((typename S, typename T), NumToNumCvt, (S, T),
                    ConvertIntegerToNumber(SqlValueKindOf<S>::Value, SqlValueKindOf<T>::Value, in_source,
                                           io_target))
ORLEK_SQLTOSQL_BODY((typename S, typename T), NumToNumMaxCvt, (S, T),
                    ConvertIntegerToNumber(SqlValueKindOf<S>::Value, SqlValueKindOf<T>::Value, in_source,
                                           io_target))
ORLEK_SQLTOSQL_BODY((typename S, typename T), NumToNumMinCvt, (S, T),
                    ConvertIntegerToNumber(SqlValueKindOf<S>::Value, SqlValueKindOf<T>::Value, in_source,
                                           io_target))
ORLEK_SQLTOSQL_BODY((typename S, typename T), NumToNumRangeCvt, (S, T),
                    ConvertIntegerToNumber(SqlValueKindOf<S>::Value, SqlValueKindOf<T>::Value, in_source,
                                           io_target))
ORLEK_SQLTOSQL_BODY((typename F, typename T), ApproxNumToNumCvt, (F, T),
                    ConvertApproxToInteger(SqlValueKindOf<F>::Value, SqlValueKindOf<T>::Value, in_source,
                                           io_target))

ORLEK_SQLTOSQL_BODY((typename S), NumToBitCvt, (S),
                    SVK_EXACT == SqlValueKindOf<S>::Value
                        ? ConvertExactToBit(in_source, io_target)
                        : ConvertIntegerToBit(SqlValueKindOf<S>::Value, in_source, io_target))

ORLEK_SQLTOSQL_BODY((typename F), ApproxNumToBitCvt, (F),
                    ConvertApproxToBit(SqlValueKindOf<F>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename T), BitCvt, (T), ConvertBit(SqlValueKindOf<T>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename S), NumToExactNumCvt, (S),
                    ConvertToExact(SqlValueKindOf<S>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename T), ExactNumToNumCvt, (T),
                    ConvertExactToNumber(SqlValueKindOf<T>::Value, in_source, io_target))

void InstantiateSqlToSqlNumberConverters()
{
// The template bodies are defined in this source file, so the types other files use must be
// instantiated here. The macro has to be defined before the cell list is included, as the list's
// blocks expand through it.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_NUMBER, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
