// SQL numbers and bits into single-field intervals and INTERVAL SECOND.
#include "Conversion/SqlToSql/SqlToSqlNumberIntervalRules.h"

#include "Conversion/Common/ApproxNumTypesConversion.h"
#include "Conversion/Common/ApproxValue.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/NumericTypesConversion.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// The converted length is the record's, also for a NULL source.
bool BeginIntervalTarget(bool in_isSecond, SqlData& in_source, SqlData& io_target)
{
    // The flag also decides which record the callers later cast the buffer to, so the length and
    // the cast must follow the same flag. Setting the length first is what makes it hold when
    // BeginConversion stops at NULL.
    io_target.SetConvertedLength(in_isSecond ? sizeof(TDWSecondInterval) : sizeof(TDWSingleFieldInterval));
    return BeginConversion(in_source, io_target);
}

AutoPtr<ConversionResult> ConvertIntegerToInterval(SqlValueKind in_sourceKind, bool in_isSecond,
                                                   SqlData& in_source, SqlData& io_target)
{
    if (!BeginIntervalTarget(in_isSecond, in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SignedMagnitude value = ReadInteger(in_sourceKind, in_source.GetBuffer());
    // Two limits apply: the fixed one for any interval, then the target's declared leading
    // precision. Example: 1234 into a target of leading precision 3 has four digits and overflows.
    // The record is left unwritten, though its null flag and length are already set.
    if (value.m_magnitude >= MAX_INTERVAL_LEADING ||
        GetFieldDigits(value.m_magnitude) > io_target.GetMetadata()->GetLengthOrIntervalPrecision())
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(OverflowBySign(value.m_isNegative));
    }
    // The narrowing relies on the limit test above, which lets only magnitudes below
    // MAX_INTERVAL_LEADING through.
    const std::uint32_t field = static_cast<std::uint32_t>(value.m_magnitude);
    if (in_isSecond)
    {
        TDWSecondInterval& interval = *static_cast<TDWSecondInterval*>(io_target.GetBuffer());
        interval.Second = field;
        // An integer has no fraction, but the field must still be set, because nothing before this
        // clears the record.
        interval.Fraction = 0;
        interval.IsNegative = value.m_isNegative;
        return AutoPtr<ConversionResult>();
    }
    TDWSingleFieldInterval& interval = *static_cast<TDWSingleFieldInterval*>(io_target.GetBuffer());
    interval.Value = field;
    interval.IsNegative = value.m_isNegative;
    return AutoPtr<ConversionResult>();
}

// Fraction digits beyond the target's precision are a warning even when they
// are zeros: the value's own scale says it had them.
AutoPtr<ConversionResult> ConvertExactToInterval(bool in_isSecond, SqlData& in_source, SqlData& io_target)
{
    if (!BeginIntervalTarget(in_isSecond, in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_source.GetBuffer());
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    // The shared numeric conversions report through a listener and not by return value; it
    // collects their result so that it can be returned like the others.
    SingleRowConversionListener listener;
    // Needed only as an argument of the calls below; the target's converted length was already set
    // by BeginIntervalTarget.
    std::int64_t length = 0;
    if (!in_isSecond)
    {
        // A single-field target has no fraction, so only the leading precision is passed.
        NumericTypesConversion::ConvertCNumToSqlSingleFieldInterval(
            value, static_cast<TDWSingleFieldInterval*>(io_target.GetBuffer()), length,
            static_cast<std::int16_t>(metadata.GetLengthOrIntervalPrecision()), listener);
        return listener.TakeResult();
    }
    NumericTypesConversion::ConvertExactNumToSqlSecondInterval(
        value, static_cast<TDWSecondInterval*>(io_target.GetBuffer()), length,
        metadata.GetLengthOrIntervalPrecision(), metadata.GetPrecision(), listener);
    // A result from the conversion itself takes precedence, so the scale is compared only when
    // there is none. Example: 1.500 with scale 3 into a fraction precision of 2 gives a warning,
    // although the digit cut is 0.
    if (!listener.HasResult() && value.GetScale() > metadata.GetPrecision())
    {
        // The direction follows the value's sign, so IsPositive is negated to give the negative
        // flag that CutBySign expects.
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(!value.IsPositive()));
    }
    return listener.TakeResult();
}

AutoPtr<ConversionResult> ConvertApproxToInterval(SqlValueKind in_sourceKind, bool in_isSecond,
                                                  SqlData& in_source, SqlData& io_target)
{
    if (!BeginIntervalTarget(in_isSecond, in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Float and double sources are both read as double, so a single conversion serves the two
    // kinds.
    const double value = ReadApproxValue(SVK_FLOAT == in_sourceKind, in_source.GetBuffer());
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    SingleRowConversionListener listener;
    // One shared function fills either record, which is why it takes the untyped buffer together
    // with in_isSecond; the flag must agree with the record the target really holds.
    ApproxNumTypesConversion::ConvertCApproxNumToSqlSingleFieldInterval(
        value, metadata.GetLengthOrIntervalPrecision(), metadata.GetPrecision(), in_isSecond,
        io_target.GetBuffer(), listener);
    return listener.TakeResult();
}

}  // namespace

AutoPtr<ConversionResult> NumToIntervalCvt::Convert(SqlData&, SqlData&)
{
    // Refuses every pair of cells without looking at them: a NULL source gets the same result, and
    // the target's null flag and length stay untouched.
    return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
}

// The exact record and the integers (BIT among them) have rules of their own.
AutoPtr<ConversionResult> ConvertNumberToInterval(SqlValueKind in_kind, bool in_isSecond, SqlData& in_source,
                                                  SqlData& io_target)
{
    // Everything that is not the exact record is read as an integer, so float and double must not
    // come this way; their converter calls ConvertApproxToInterval directly.
    if (SVK_EXACT == in_kind)
    {
        return ConvertExactToInterval(in_isSecond, in_source, io_target);
    }
    return ConvertIntegerToInterval(in_kind, in_isSecond, in_source, io_target);
}

// For integer and exact sources the class itself decides between the two records, and t does not
// reach the rule, which takes its precisions from the target's metadata. The approximate converter
// serves both records, so it derives the flag by comparing t with TDW_SQL_INTERVAL_SECOND.
ORLEK_SQLTOSQL_BODY((typename S, TDWType t), NumToSingleFieldIntervalCvt, (S, t),
                    ConvertNumberToInterval(SqlValueKindOf<S>::Value, false, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename S), NumToSecondIntervalCvt, (S),
                    ConvertNumberToInterval(SqlValueKindOf<S>::Value, true, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename F, TDWType t), ApproxNumToSingleFieldIntervalCvt, (F, t),
                    ConvertApproxToInterval(SqlValueKindOf<F>::Value, TDW_SQL_INTERVAL_SECOND == t, in_source,
                                            io_target))

void InstantiateSqlToSqlNumberIntervalConverters()
{
// Instantiates the converters tagged SSU_NUMBER_INTERVAL in the shared cell list, here where their
// bodies are visible.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_NUMBER_INTERVAL, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
