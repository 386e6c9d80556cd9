// SQL character values holding bare interval text (no INTERVAL literal) into SQL intervals: the text read by
// the shared field parsers, then folded into the target's fields.
#include "Conversion/SqlToSql/SqlToSqlCharacterIntervalRules.h"

#include "Conversion/Common/CharToIntervalTypesConversion.h"
#include "Conversion/Common/IntervalFields.h"
#include "Conversion/Common/IntervalStructFields.h"
#include "Conversion/Common/ResultDirections.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Conversion/SqlToSql/SqlToSqlSourceText.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"

namespace Orlek
{
namespace Support
{

namespace
{

// Reads bare interval text and stores it as a SQL interval record. ConvertToInterval prepares the
// target and obtains the text, ConvertText runs the steps, and ReadInterval parses the text and
// folds its fields into those of the target type. The leading precision, the field ranges and the
// fraction are checked only after folding, on the target's own fields. An empty result pointer
// means success throughout, and a record may already have been written when a later check reports
// an error.
AutoPtr<ConversionResult> ResultOfStatus(ConversionStatus in_status)
{
    switch (in_status)
    {
        case CVS_SUCCESS:
            return AutoPtr<ConversionResult>();
        // Too many fraction digits have no direction, unlike the two overflows below, which report
        // the side on which the value left the range.
        case CVS_FRACTION_OVERFLOW:
            return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
        case CVS_NEGATIVE_OVERFLOW:
            return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_TOO_SMALL);
        case CVS_POSITIVE_OVERFLOW:
            return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_TOO_LARGE);
        // Every status not named above counts as text that is no interval.
        default:
            return INVALID_CHAR_VAL_FOR_CAST();
    }
}

// Day-time text as written: the first field is decided by the text alone
// (read as for a DAY target, which places nothing), later fields follow it.
AutoPtr<ConversionResult> CharToDaySecondInterval(const char* in_text, std::size_t in_length,
                                                  DaySecondValueStruct& out_value,
                                                  std::int16_t in_fractionPrecision)
{
    return ResultOfStatus(CharToIntervalTypesConversion::CharToDaySecondInterval(
        in_text, in_length, out_value, INTERVAL_DAY, in_fractionPrecision));
}

// The text is read as for a YEAR target whatever the real one is, so a lone number arrives in
// m_year. FoldYearMonth decides later whether it counts years or months.
AutoPtr<ConversionResult> CharToYearMonthInterval(const char* in_text, std::size_t in_length,
                                                  YearMonthValueStruct& out_value)
{
    return ResultOfStatus(
        CharToIntervalTypesConversion::CharToYearMonthInterval(in_text, in_length, out_value, INTERVAL_YEAR));
}

// What a target without seconds cannot keep: each text field's own remainder
// below the target's last field, or any fraction.
bool HasRemainder(IntervalField in_last, const DaySecondValueStruct& in_value)
{
    // Each field is tested by itself and the fields are not summed. For a DAY target 48 hours
    // pass, while 12 hours with 720 minutes are refused although together they make a day.
    switch (in_last)
    {
        case IF_DAY:
            return 0 != in_value.m_hour % 24 || 0 != in_value.m_minute % 1440 ||
                   0 != in_value.m_second % 86400 || 0 != in_value.m_fraction;
        case IF_HOUR:
            return 0 != in_value.m_minute % 60 || 0 != in_value.m_second % 3600 || 0 != in_value.m_fraction;
        // This serves the targets that end in minutes; those with seconds are never passed in.
        default:
            return 0 != in_value.m_second % 60 || 0 != in_value.m_fraction;
    }
}

// Folds day-time text into the target's fields; each division takes one text
// field on its own, and a lone number is the target's leading field.
void FoldDaySecond(TDWType in_type, const DaySecondValueStruct& in_value, IntervalFields& out_fields)
{
    // The fields are widened first so that products such as d * 86400 are computed in 64 bits.
    const std::uint64_t d = in_value.m_day;
    const std::uint64_t h = in_value.m_hour;
    const std::uint64_t m = in_value.m_minute;
    const std::uint64_t s = in_value.m_second;
    // A single number arrives in m_day. A fraction does not stop it from being lone, so only h, m
    // and s are tested here.
    const bool isLone = 1 == in_value.m_fieldCount && 0 == h + m + s;
    // h:m (or 0 h) reads as minutes and seconds for the targets led by them.
    const bool isPair = 2 == in_value.m_fieldCount && 0 == d && 0 == s && 0 == in_value.m_fraction;
    std::uint64_t* field = out_fields.m_field;
    // Seconds carry into minutes and minutes into hours. With h = 1, m = 59 and s = 90, minutes is
    // 60 and hours is 2, so the fields become 2 hours, 0 minutes and 30 seconds.
    const std::uint64_t minutes = m + s / 60;
    const std::uint64_t hours = h + minutes / 60;
    out_fields.m_fraction = in_value.m_fraction;
    switch (in_type)
    {
        // The divisions lose nothing, because HasRemainder has already refused hours, minutes or
        // seconds that are not whole days.
        case TDW_SQL_INTERVAL_DAY:
            field[IF_DAY] = d + h / 24 + m / 1440 + s / 86400;
            return;
        // One day, 25 hours and 120 minutes give 27 hours, stored as 2 days and 3 hours.
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            field[IF_DAY] = d + (h + m / 60 + s / 3600) / 24;
            field[IF_HOUR] = (h + m / 60 + s / 3600) % 24;
            return;
        // DAY TO MINUTE can share this code: a leftover second was refused earlier, so s % 60 is 0
        // for it.
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            field[IF_DAY] = d + hours / 24;
            field[IF_HOUR] = hours % 24;
            field[IF_MINUTE] = minutes % 60;
            field[IF_SECOND] = s % 60;
            return;
        // A lone 5 means 5 hours here, not 5 days or 120 hours.
        case TDW_SQL_INTERVAL_HOUR:
            field[IF_HOUR] = isLone ? d : d * 24 + h + m / 60 + s / 3600;
            return;
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            field[IF_HOUR] = isLone ? d : d * 24 + hours;
            field[IF_MINUTE] = isLone ? 0 : minutes % 60;
            field[IF_SECOND] = s % 60;
            return;
        case TDW_SQL_INTERVAL_MINUTE:
            field[IF_MINUTE] = isLone ? d : d * 1440 + h * 60 + minutes;
            return;
        // Text such as 5:30 was parsed as 5 hours and 30 minutes and is reinterpreted as 5 minutes
        // and 30 seconds. With three fields, 1:02:03 becomes 62 minutes and 3 seconds.
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            field[IF_MINUTE] = isLone ? d : (isPair ? h + m / 60 : d * 1440 + h * 60 + minutes);
            field[IF_SECOND] = isLone ? 0 : (isPair ? m % 60 : s % 60);
            return;
        // INTERVAL SECOND gathers everything into one field, so the pair 5:30 gives 5 * 60 + 30 =
        // 330 seconds.
        default:
            field[IF_SECOND] = isLone ? d : (isPair ? h * 60 + m : d * 86400 + h * 3600 + m * 60 + s);
            return;
    }
}

// A month part is refused by YEAR; a lone number counts months for MONTH.
AutoPtr<ConversionResult> FoldYearMonth(TDWType in_type, const YearMonthValueStruct& in_value,
                                        IntervalFields& out_fields)
{
    // A lone 14 is 14 months, and 1-2 is 1 * 12 + 2 = 14 months as well.
    if (TDW_SQL_INTERVAL_MONTH == in_type)
    {
        out_fields.m_field[IF_MONTH] = in_value.m_isSingleNumber
                                           ? in_value.m_year
                                           : std::uint64_t(in_value.m_year) * 12 + in_value.m_month;
        return AutoPtr<ConversionResult>();
    }
    out_fields.m_field[IF_YEAR] = in_value.m_year;
    out_fields.m_field[IF_MONTH] = in_value.m_month;
    // The form of the text decides, not the value of m_month. The fields set above go unused in
    // this case, since the caller writes no record when folding fails.
    if (TDW_SQL_INTERVAL_YEAR == in_type && !in_value.m_isSingleNumber)
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
    }
    return AutoPtr<ConversionResult>();
}

// Cuts a fraction written with more digits than the precision (never rounds).
AutoPtr<ConversionResult> AdjustFractionalPrecision(IntervalFields& io_fields, std::int16_t in_precision)
{
    // A fraction of 123456 with precision 3 has 6 digits, 3 too many, and is divided by 1000 to
    // give 123. A negative precision counts as 0.
    const std::uint64_t digits = GetFieldDigits(io_fields.m_fraction);
    const std::uint64_t kept = in_precision < 0 ? 0 : static_cast<std::uint64_t>(in_precision);
    if (0 == io_fields.m_fraction || digits <= kept)
    {
        return AutoPtr<ConversionResult>();
    }
    io_fields.m_fraction /= GetPowerOfTen(static_cast<int>(digits - kept));
    return FRACTIONAL_TRUNCATION_CONV_RESULT(CutBySign(io_fields.m_isNegative));
}

// Reads and folds the text; out_isWritten tells whether the record is to be
// written (a year-month record is, even when its text was refused).
AutoPtr<ConversionResult> ReadInterval(TDWType in_type, const IntervalShape& in_shape, const char* in_text,
                                       std::size_t in_length, std::int16_t in_precision,
                                       IntervalFields& out_fields, bool& out_isWritten)
{
    // Cleared first, so that each early return below leaves the target record alone.
    out_isWritten = false;
    // The year and month fields come before the day-time ones in IntervalField, so this is true
    // exactly when the target starts with a year or a month.
    if (IF_MONTH >= in_shape.m_first)
    {
        YearMonthValueStruct value;
        AutoPtr<ConversionResult> result = CharToYearMonthInterval(in_text, in_length, value);
        out_fields.m_isNegative = value.m_isNegative;
        AutoPtr<ConversionResult> folded = FoldYearMonth(in_type, value, out_fields);
        out_isWritten = folded.IsNull();
        // An error from parsing takes precedence over one from folding.
        return result.IsNull() ? folded : result;
    }
    DaySecondValueStruct value;
    AutoPtr<ConversionResult> result =
        CharToDaySecondInterval(in_text, in_length, value, in_shape.HasSeconds() ? in_precision : 0);
    if (!result.IsNull())
    {
        return result;
    }
    out_fields.m_isNegative = value.m_isNegative;
    // This check has to run before folding, whose integer divisions would drop the remainder
    // without a trace.
    if (!in_shape.HasSeconds() && HasRemainder(in_shape.m_last, value))
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TCO_INVALID);
    }
    FoldDaySecond(in_type, value, out_fields);
    out_isWritten = true;
    return AutoPtr<ConversionResult>();
}

AutoPtr<ConversionResult> ConvertText(TDWType in_type, const char* in_text, std::size_t in_length,
                                      SqlData& io_target)
{
    const SqlTypeMetadata& metadata = *io_target.GetMetadata();
    const IntervalShape shape = GetIntervalShape(in_type);
    IntervalFields fields = {};
    bool isWritten = false;
    AutoPtr<ConversionResult> result =
        ReadInterval(in_type, shape, in_text, in_length, metadata.GetPrecision(), fields, isWritten);
    // The record is written before the result is looked at, so it can be filled in although an
    // error is returned here or by the checks below.
    if (isWritten)
    {
        WriteSqlInterval(in_type, fields, io_target.GetBuffer());
    }
    if (!result.IsNull())
    {
        return result;
    }
    // The folded leading field is measured, not the text's. For a DAY target with leading
    // precision 2, 96 hours fold to 4 days and pass, while 2400 hours fold to 100 days, three
    // digits, and overflow by sign.
    if (GetFieldDigits(fields.m_field[shape.m_first]) > metadata.GetLengthOrIntervalPrecision())
    {
        return INTERVAL_FIELD_OVERFLOW_CONV_RESULT(OverflowBySign(fields.m_isNegative));
    }
    if (!AreIntervalFieldsValid(shape, fields))
    {
        return INVALID_CHAR_VAL_FOR_CAST();
    }
    if (!shape.HasSeconds())
    {
        return AutoPtr<ConversionResult>();
    }
    // Cutting the fraction changes the fields after the first write, so the record is written
    // again. Without the second write the target would keep the uncut fraction.
    result = AdjustFractionalPrecision(fields, metadata.GetPrecision());
    WriteSqlInterval(in_type, fields, io_target.GetBuffer());
    return result;
}

AutoPtr<ConversionResult> ConvertToInterval(TDWType in_type, SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Set before the text is read, so the length is that of the record even when the text is
    // refused.
    io_target.SetConvertedLength(GetSqlIntervalRecordSize(in_type));
    const SqlTypeMetadata& metadata = *in_source.GetMetadata();
    return WithSourceText(
        in_source.GetBuffer(), in_source.GetLength(), metadata.IsWideType(), metadata.GetEncoding(),
        [&](const char* in_text, std::int64_t in_length)
        { return ConvertText(in_type, in_text, static_cast<std::size_t>(in_length), io_target); });
}

}  // namespace

// P does not occur in the body, because the text's width and encoding come from the source
// metadata. The narrow and wide classes thus behave alike, and only t changes the result.
ORLEK_SQLTOSQL_BODY((typename P, TDWType t), CharToIntervalCvt, (P, t),
                    ConvertToInterval(t, in_source, io_target))

void InstantiateSqlToSqlCharacterIntervalConverters()
{
// The whole cell list is expanded, but only classes whose s_unit is SSU_CHARACTER_INTERVAL are
// compiled here; the others are passed over.
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_CHARACTER_INTERVAL, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
