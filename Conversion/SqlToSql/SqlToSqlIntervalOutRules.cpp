// SQL intervals written as text (the interval's fields without keyword or qualifier) and as numbers.
#include "Conversion/SqlToSql/SqlToSqlIntervalOutRules.h"

#include "Conversion/Common/CIntervalTypesConversion.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/NullConversionListener.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Support/MessageKey.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <sql.h>
#include <sqltypes.h>

#include <string>

namespace Orlek
{
namespace Support
{

namespace
{

// Converts a SQL interval to text or to a number. Each converter's Convert passes its target kind
// to ConvertInterval, which sends character kinds to ConvertToText and the rest to
// ConvertToNumber. Once the NULL test is passed, both decode the source cell through ReadSource
// into this one record, so the steps after it work on plain fields and not on the buffer. An empty
// result pointer means success; truncation warnings come back after the value is stored, while
// most refusals leave the value unwritten.
struct SourceInterval
{
    TDWType m_type;
    IntervalShape m_shape;
    IntervalFields m_fields;
};

SourceInterval ReadSource(const SqlData& in_source)
{
    SourceInterval interval;
    // The type comes from the cell's metadata, not from the converter class, and must be known
    // first: both the shape and the buffer's record layout depend on it.
    interval.m_type = in_source.GetMetadata()->GetTDWType();
    interval.m_shape = GetIntervalShape(interval.m_type);
    ReadSqlInterval(interval.m_type, in_source.GetBuffer(), interval.m_fields);
    return interval;
}

// The text of a valid interval whose fields fit the source's precisions; a
// fraction wider than its precision has no text and is thrown, as the
// number formatter does for any field too wide for its place.
std::string BuildText(const SourceInterval& in_interval, std::uint64_t in_leadingPrecision,
                      std::int16_t in_precision)
{
    const std::int16_t precision = in_interval.m_shape.HasSeconds() ? in_precision : 0;
    // The zero test lets a zero fraction pass at any precision. Example: fraction 1234 at
    // precision 3 has four digits and is thrown. A negative precision is clamped to 0 first, since
    // the cast to unsigned would turn it into a huge limit.
    if (in_interval.m_shape.HasSeconds() && 0 != in_interval.m_fields.m_fraction &&
        GetFieldDigits(in_interval.m_fields.m_fraction) >
            static_cast<std::uint64_t>(precision < 0 ? 0 : precision))
    {
        ORLEK_THROW(NumberConversionInvalidDataException(MSG_KEY("NumToStrConvFailed")));
    }
    // The formatter works on the C interval structure, so the SQL fields are copied into one of
    // the matching C type first.
    const TDWType cType = GetCIntervalOfSqlInterval(in_interval.m_type);
    SQL_INTERVAL_STRUCT structure;
    WriteCInterval(cType, in_interval.m_fields, &structure);
    std::string text;
    // Whatever the formatter reports is dropped here; ConvertToText has already checked the fields
    // and the leading precision, and the fraction was checked above.
    NullConversionListener ignored;
    CIntervalTypesConversion::ConvertCIntervalToAnsiCharArray(cType, structure, in_leadingPrecision,
                                                              precision, text, ignored);
    return text;
}

AutoPtr<ConversionResult> ConvertToText(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const SourceInterval interval = ReadSource(in_source);
    // Validity is tested before any digit count, so a malformed interval is reported as a field
    // overflow and not as a precision problem.
    if (!AreIntervalFieldsValid(interval.m_shape, interval.m_fields))
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
    }
    const SqlTypeMetadata& metadata = *in_source.GetMetadata();
    const std::uint64_t leadingPrecision = metadata.GetLengthOrIntervalPrecision();
    // Measured against the source's own declared leading precision, not the target's size.
    // Example: a leading value of 100 under precision 2 has three digits and is refused before any
    // text is built.
    if (GetFieldDigits(interval.m_fields.m_field[interval.m_shape.m_first]) > leadingPrecision)
    {
        return INVALID_LEADING_PRECISION_CONV_RESULT();
    }
    const std::string text = BuildText(interval, leadingPrecision, metadata.GetPrecision());
    // The text is built narrow; WriteTextTarget puts it into the target's encoding, which lets
    // char* and wchar_t* targets share this path. A cell that cannot grow enough is left without
    // text and reported as out of range.
    if (!WriteTextTarget(text.data(), static_cast<std::int64_t>(text.size()), io_target))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
    }
    return AutoPtr<ConversionResult>();
}

// The leading field with its sign; the target receives it reduced to its
// width even when it does not fit. A negative value never fits an unsigned
// target, not even zero.
AutoPtr<ConversionResult> ConvertToInteger(SqlValueKind in_kind, const SourceInterval& in_interval,
                                           SqlData& io_target)
{
    const SignedMagnitude value{in_interval.m_fields.m_isNegative,
                                in_interval.m_fields.m_field[in_interval.m_shape.m_first]};
    // Stored before the range test on purpose, so the target holds a value even when an error is
    // returned. Example: 300 into an unsigned 8-bit target stores 44 and returns out of range.
    WriteInteger(in_kind, value, io_target.GetBuffer());
    // The starting value matters: a negative value with an unsigned target skips FitsInteger
    // through the short circuit, and nothing else would then set the direction.
    TypeConversionOverflowSpecifier direction = TCO_TOO_SMALL;
    if ((value.m_isNegative && !IsSignedKind(in_kind)) || !FitsInteger(in_kind, value, direction))
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(direction);
    }
    // Reached only when the integer fits, so out of range takes precedence over lost fraction
    // digits. Example: -5.25 seconds stores -5 and returns a truncation warning for a negative
    // value.
    if (in_interval.m_shape.HasSeconds() && 0 != in_interval.m_fields.m_fraction)
    {
        return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(value.m_isNegative));
    }
    return AutoPtr<ConversionResult>();
}

// The fraction rescaled from the source's precision to the target's scale;
// digits cut are a warning by sign. Written as text so any precision is exact.
AutoPtr<ConversionResult> ConvertToExact(const SourceInterval& in_interval, std::int16_t in_sourcePrecision,
                                         SqlData& io_target)
{
    const IntervalFields& fields = in_interval.m_fields;
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const std::int16_t scale = metadata.GetScale() < 0 ? 0 : metadata.GetScale();
    const bool hasSeconds = in_interval.m_shape.HasSeconds();
    const std::uint64_t leading = fields.m_field[in_interval.m_shape.m_first];
    // Tested before the digit count, so a leading seconds value at or over the limit is a field
    // overflow even if the target's precision would also refuse it.
    if (hasSeconds && leading >= MAX_INTERVAL_LEADING)
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
    }
    // Precision minus scale is the room left of the decimal point. Example: precision 5 and scale
    // 2 leave three digits, so 1234 is out of range. The signed cast keeps the comparison right
    // when the scale exceeds the precision and the difference is negative.
    if (static_cast<std::int64_t>(GetFieldDigits(leading)) > metadata.GetPrecision() - scale)
    {
        return NUMERIC_OUT_OF_RANGE_CONV_RESULT(OverflowBySign(fields.m_isNegative));
    }
    std::string text = (fields.m_isNegative ? "-" : "") + std::to_string(leading);
    AutoPtr<ConversionResult> result;
    if (hasSeconds && scale > 0)
    {
        std::string fraction = std::to_string(fields.m_fraction);
        const std::size_t sourceDigits =
            in_sourcePrecision < 0 ? 0 : static_cast<std::size_t>(in_sourcePrecision);
        // The stored fraction is a count of units at the source precision, so its lost leading
        // zeros must be restored: 50 at precision 3 means .050, not .50.
        fraction.insert(0, sourceDigits > fraction.size() ? sourceDigits - fraction.size() : 0, '0');
        // Brings the string to exactly the source precision; at precision 0 the "0" from to_string
        // is cut to an empty string.
        fraction.resize(sourceDigits, '0');
        // Only non-zero digits past the scale count as a loss. Example: "050" at scale 2 is cut to
        // "05" silently, while "055" also becomes "05" but with a warning.
        if (fraction.size() > static_cast<std::size_t>(scale) &&
            std::string::npos != fraction.find_first_not_of('0', static_cast<std::size_t>(scale)))
        {
            result = FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(fields.m_isNegative));
        }
        // Cuts or pads on the right, which keeps the value: "5" at scale 3 becomes "500".
        fraction.resize(static_cast<std::size_t>(scale), '0');
        text += "." + fraction;
    }
    else if (hasSeconds && 0 != fields.m_fraction)
    {
        // With scale 0 no fraction digit can be kept, so any non-zero fraction is a warning.
        result = FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(fields.m_isNegative));
    }
    *static_cast<TDWExactNumericType*>(io_target.GetBuffer()) =
        TDWExactNumericType(text.data(), text.size(), true);
    // A truncation warning is returned only after the number has been stored; the two early
    // returns above leave the number unwritten.
    return result;
}

AutoPtr<ConversionResult> ConvertToNumber(SqlValueKind in_kind, SqlData& in_source, SqlData& io_target)
{
    const IntervalShape shape = GetIntervalShape(in_source.GetMetadata()->GetTDWType());
    // Several fields have no one number: refused whatever the value, NULL included.
    if (shape.m_first != shape.m_last)
    {
        // This refusal comes before BeginConversion, so the target's null flag stays as it was;
        // only the length is set.
        io_target.SetConvertedLength(GetNumberWidth(in_kind));
        return INVALID_MULTI_FIELD_INTERVAL_CONVERSION();
    }
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Set after the NULL test, so a NULL source with a single-field type leaves the converted
    // length alone.
    io_target.SetConvertedLength(GetNumberWidth(in_kind));
    const SourceInterval interval = ReadSource(in_source);
    if (SVK_EXACT == in_kind)
    {
        return ConvertToExact(interval, in_source.GetMetadata()->GetPrecision(), io_target);
    }
    return ConvertToInteger(in_kind, interval, io_target);
}

AutoPtr<ConversionResult> ConvertInterval(SqlValueKind in_kind, SqlData& in_source, SqlData& io_target)
{
    // Any kind that is not text is taken as a number, so a converter may only be instantiated for
    // text, integer and exact kinds.
    if (SVK_NARROW == in_kind || SVK_WIDE == in_kind)
    {
        return ConvertToText(in_source, io_target);
    }
    return ConvertToNumber(in_kind, in_source, io_target);
}

}  // namespace

// The nine bodies are the same because the interval type is read from the source's metadata at run
// time; the class name does not influence the conversion.
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalSingleFieldCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalSecondCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalYearMonthCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalDayHourCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalDayMinuteCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalDaySecondCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalHourMinuteCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalHourSecondCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename X), STSIntervalMinuteSecondCvt, (X),
                    ConvertInterval(SqlValueKindOf<X>::Value, in_source, io_target))

void InstantiateSqlToSqlIntervalOutConverters()
{
// The cell list is expanded with this unit's tag. It has to happen here, after the bodies, because
// a template can be instantiated only where its definition is visible.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_INTERVAL_OUT, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
