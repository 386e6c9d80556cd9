// Interval text, bare values and INTERVAL literals, read into SQL interval records.
#include "Conversion/Common/CharToIntervalTypesConversion.h"

#include "Conversion/Common/IntervalFields.h"
#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/ConversionUtilities.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/IntervalParserFacade.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/TDWIntervals.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{

namespace
{

// Field bits of the masks: year-month text and day-time text.
const std::int32_t YEAR_BIT = 1;
const std::int32_t MONTH_BIT = 2;
// DAY_BIT shares the value 1 with YEAR_BIT, and HOUR_BIT shares 2 with MONTH_BIT. A mask therefore
// means something only together with the family of its kind, and masks of the two families must
// not be compared.
const std::int32_t DAY_BIT = 1;
const std::int32_t HOUR_BIT = 2;
const std::int32_t MINUTE_BIT = 4;
const std::int32_t SECOND_BIT = 8;

// Nine digits reach 999999999, which fits in 32 bits; ten digits could pass 4294967295 and wrap.
const std::uint32_t MAX_LEADING_DIGITS = 9;

bool IsDigit(char in_character)
{
    // Plain char may be signed, so without the cast a byte above 127 could become a negative table
    // index.
    return 0 != NumberConverter::s_isDigitLookupTable[static_cast<unsigned char>(in_character)];
}

bool IsYearMonth(IntervalType in_kind)
{
    // INTERVAL_NONE also gives false here, so a false result does not prove a day-time kind. The
    // day-time literal reader tests for INTERVAL_NONE separately.
    return INTERVAL_MONTH == in_kind || INTERVAL_YEAR == in_kind || INTERVAL_YEAR_TO_MONTH == in_kind;
}

// The fields a text of the kind must hold.
std::int32_t RequiredMask(IntervalType in_kind)
{
    switch (in_kind)
    {
        case INTERVAL_YEAR:
            return YEAR_BIT;
        case INTERVAL_MONTH:
            return MONTH_BIT;
        case INTERVAL_YEAR_TO_MONTH:
            return YEAR_BIT | MONTH_BIT;
        case INTERVAL_DAY:
            return DAY_BIT;
        case INTERVAL_HOUR:
            return HOUR_BIT;
        case INTERVAL_MINUTE:
            return MINUTE_BIT;
        case INTERVAL_SECOND:
            return SECOND_BIT;
        case INTERVAL_DAY_TO_HOUR:
            return DAY_BIT | HOUR_BIT;
        case INTERVAL_DAY_TO_MINUTE:
            return DAY_BIT | HOUR_BIT | MINUTE_BIT;
        case INTERVAL_DAY_TO_SECOND:
            return DAY_BIT | HOUR_BIT | MINUTE_BIT | SECOND_BIT;
        case INTERVAL_HOUR_TO_MINUTE:
            return HOUR_BIT | MINUTE_BIT;
        case INTERVAL_HOUR_TO_SECOND:
            return HOUR_BIT | MINUTE_BIT | SECOND_BIT;
        case INTERVAL_MINUTE_TO_SECOND:
            return MINUTE_BIT | SECOND_BIT;
        default:
            // Masks are built from the bits 1, 2, 4 and 8, so none equals -1 and a literal of an
            // unlisted kind is refused by the mask comparison.
            return -1;
    }
}

IntervalType KindOf(TDWType in_sqlType)
{
    switch (in_sqlType)
    {
        case TDW_SQL_INTERVAL_MONTH:
            return INTERVAL_MONTH;
        case TDW_SQL_INTERVAL_YEAR:
            return INTERVAL_YEAR;
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return INTERVAL_YEAR_TO_MONTH;
        case TDW_SQL_INTERVAL_DAY:
            return INTERVAL_DAY;
        case TDW_SQL_INTERVAL_HOUR:
            return INTERVAL_HOUR;
        case TDW_SQL_INTERVAL_MINUTE:
            return INTERVAL_MINUTE;
        case TDW_SQL_INTERVAL_SECOND:
            return INTERVAL_SECOND;
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return INTERVAL_DAY_TO_HOUR;
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return INTERVAL_DAY_TO_MINUTE;
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return INTERVAL_DAY_TO_SECOND;
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return INTERVAL_HOUR_TO_MINUTE;
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return INTERVAL_HOUR_TO_SECOND;
        // Whatever is not listed above is read as MINUTE TO SECOND, so callers must pass a SQL
        // interval type; a new type needs its own case.
        default:
            return INTERVAL_MINUTE_TO_SECOND;
    }
}

ConversionStatus OverflowStatus(bool in_isNegative)
{
    return in_isNegative ? CVS_NEGATIVE_OVERFLOW : CVS_POSITIVE_OVERFLOW;
}

ConversionStatus TruncationStatus(bool in_isNegative)
{
    return in_isNegative ? CVS_NEGATIVE_TRUNCATION : CVS_POSITIVE_TRUNCATION;
}

bool IsTruncation(ConversionStatus in_status)
{
    return CVS_NEGATIVE_TRUNCATION == in_status || CVS_POSITIVE_TRUNCATION == in_status;
}

// Skips leading blanks and one sign, drops trailing blanks.
bool TrimAndGetSign(const char*& io_text, std::size_t& io_length)
{
    const bool isPositive = ConversionUtilities::LTrimAndGetSign(io_text, io_length);
    // Spaces alone are dropped at the end. A tab or line feed stays in the text and makes the
    // field parsers reject it.
    while (io_length > 0 && ' ' == io_text[io_length - 1])
    {
        --io_length;
    }
    // The helper answers whether the value is positive, while callers store whether it is
    // negative.
    return !isPositive;
}

// Offers the text to the literal parser, whose grammar ends a literal with a
// line feed. True when the text is an INTERVAL literal.
bool ReadLiteral(const char* in_text, std::size_t in_length, IntervalParserFacade& io_facade,
                 IntervalData& out_data)
{
    // The parser takes a terminated string, but in_text comes with a length, so a copy is needed
    // for the terminator and the line feed.
    std::string text(in_text, in_length);
    // Blank text never reaches the parser. It goes on as bare text, where the missing first digit
    // makes it an invalid value.
    if (text.find_first_not_of(" \n") == std::string::npos)
    {
        return false;
    }
    if (text.empty() || '\n' != text[text.size() - 1])
    {
        text += '\n';
    }
    out_data.Reset();
    return io_facade.Parse(text.c_str(), out_data);
}

// Inner fields a literal of the kind may not exceed.
bool AreInnerFieldsInRange(IntervalType in_kind, const DaySecondValueStruct& in_value)
{
    // The first field of a kind is left unbounded here; a field is checked only where a larger one
    // stands before it. INTERVAL '1 24' DAY TO HOUR is refused, while '24:10' HOUR TO MINUTE keeps
    // its 24 hours. Bare text skips this test, and FoldDaySecond carries its excess upwards
    // instead.
    const bool dayLed = INTERVAL_DAY_TO_HOUR == in_kind || INTERVAL_DAY_TO_MINUTE == in_kind ||
                        INTERVAL_DAY_TO_SECOND == in_kind;
    const bool hasInnerMinute = INTERVAL_DAY_TO_MINUTE == in_kind || INTERVAL_DAY_TO_SECOND == in_kind ||
                                INTERVAL_HOUR_TO_MINUTE == in_kind || INTERVAL_HOUR_TO_SECOND == in_kind;
    const bool hasInnerSecond = INTERVAL_DAY_TO_SECOND == in_kind || INTERVAL_HOUR_TO_SECOND == in_kind ||
                                INTERVAL_MINUTE_TO_SECOND == in_kind;
    return !(dayLed && in_value.m_hour > 23) && !(hasInnerMinute && in_value.m_minute > 59) &&
           !(hasInnerSecond && in_value.m_second > 59);
}

// Cuts the fraction from its written digits to in_digits digits, or pads it;
// true when a non-zero digit was dropped.
bool RescaleFraction(std::uint32_t& io_fraction, std::int16_t& io_digits, std::int16_t in_digits)
{
    bool isCut = false;
    // Going from 6 digits to 3, 123456 is divided by 1000: the fraction becomes 123 and the
    // remainder 456 reports a cut. With 123000 the same division loses nothing and reports none.
    if (io_digits > in_digits)
    {
        const std::uint32_t divisor = GetPowerOfTen(io_digits - in_digits);
        // The remainder has to be taken before the division overwrites the fraction.
        isCut = 0 != io_fraction % divisor;
        io_fraction /= divisor;
    }
    else if (io_digits < in_digits)
    {
        // Padding keeps the value and changes the unit: 5 with one digit becomes 500 with three.
        // With at most nine digits in the result the product stays below 10^9 and fits in 32 bits.
        io_fraction *= GetPowerOfTen(in_digits - io_digits);
    }
    io_digits = in_digits;
    return isCut;
}

// Places a lone number or a pair as the kind reads it.
void PlaceFields(IntervalType in_kind, DaySecondValueStruct& io_value)
{
    // FirstDaySecondField calls a lone number a day and a pair without a fraction hours and
    // minutes, since the text alone cannot tell. These two masks mark the readings that the kind
    // may still change.
    const bool isLone = DAY_BIT == io_value.m_fieldMask;
    const bool isPair = (HOUR_BIT | MINUTE_BIT) == io_value.m_fieldMask;
    switch (in_kind)
    {
        case INTERVAL_HOUR:
        case INTERVAL_HOUR_TO_MINUTE:
        case INTERVAL_HOUR_TO_SECOND:
            if (isLone)
            {
                // The mask has to move with the number, because the literal reader compares it
                // with RequiredMask afterwards. For an hour kind, '5' becomes hour 5 with
                // HOUR_BIT.
                io_value.m_hour = io_value.m_day;
                io_value.m_day = 0;
                io_value.m_fieldMask = HOUR_BIT;
            }
            return;
        case INTERVAL_MINUTE:
        case INTERVAL_MINUTE_TO_SECOND:
        case INTERVAL_SECOND:
            if (isLone)
            {
                // A lone number fills the first field of the kind: '5' is five seconds for SECOND,
                // but five minutes for MINUTE and for MINUTE TO SECOND.
                std::uint32_t& field = INTERVAL_SECOND == in_kind ? io_value.m_second : io_value.m_minute;
                field = io_value.m_day;
                io_value.m_day = 0;
                io_value.m_fieldMask = INTERVAL_SECOND == in_kind ? SECOND_BIT : MINUTE_BIT;
            }
            else if (isPair && INTERVAL_MINUTE != in_kind)
            {
                // The shift runs from the smallest field upwards, so that each number is copied
                // before its place is overwritten. '10:30' goes from hour 10, minute 30 to minute
                // 10, second 30.
                io_value.m_second = io_value.m_minute;
                io_value.m_minute = io_value.m_hour;
                io_value.m_hour = 0;
                io_value.m_fieldMask = MINUTE_BIT | SECOND_BIT;
            }
            return;
        default:
            return;
    }
}

// The first field of day-time text, from the character after its digits.
bool FirstDaySecondField(const char* in_text, const char* in_end, IntervalField& out_field)
{
    // Scanning on a separate cursor leaves the caller's position at the first digit. The scan only
    // finds which field comes first; digit counts and later separators are checked when the fields
    // are parsed.
    const char* cursor = in_text;
    while (cursor < in_end && IsDigit(*cursor))
    {
        ++cursor;
    }
    if (cursor == in_end || ' ' == *cursor)
    {
        out_field = IF_DAY;
        return true;
    }
    if ('.' == *cursor)
    {
        out_field = IF_SECOND;
        return true;
    }
    if (':' != *cursor)
    {
        return false;
    }
    ++cursor;
    while (cursor < in_end && IsDigit(*cursor))
    {
        ++cursor;
    }
    // A point after the second number shows that it holds seconds, so '5:30.5' starts with
    // minutes. Both '5:30' and '1:02:03.4' start with hours, the first subject to PlaceFields.
    out_field = (cursor < in_end && '.' == *cursor) ? IF_MINUTE : IF_HOUR;
    return true;
}

// The fraction after the point: up to nine digits.
ConversionStatus ParseFraction(const char* in_cursor, const char* in_end, DaySecondValueStruct& io_value)
{
    std::int16_t digits = 0;
    std::uint32_t fraction = 0;
    // Stopping at nine digits keeps the fraction below 10^9, within 32 bits.
    while (in_cursor < in_end && IsDigit(*in_cursor) && digits < 9)
    {
        fraction = fraction * 10 + static_cast<std::uint32_t>(*in_cursor - '0');
        ++digits;
        ++in_cursor;
    }
    // Text is left over here, either because a non-digit stopped the loop or because a tenth digit
    // follows. The first is an invalid value; the second is a fraction overflow even if the digit
    // is 0, as in '1.1234567890'.
    if (in_cursor < in_end)
    {
        for (; in_cursor < in_end; ++in_cursor)
        {
            if (!IsDigit(*in_cursor))
            {
                return CVS_INVALID_VALUE;
            }
        }
        return digits < 9 ? CVS_INVALID_VALUE : CVS_FRACTION_OVERFLOW;
    }
    // The digit count must travel with the number, since '.5' and '.05' both store 5 and differ
    // only in having one or two digits.
    io_value.m_fraction = fraction;
    io_value.m_fractionDigits = digits;
    return CVS_SUCCESS;
}

// The folded fields of a day-time value for a target; true when a part of
// the value has no place in it. Counts are 64-bit, so nothing wraps.
bool FoldDaySecond(IntervalType in_kind, const DaySecondValueStruct& in_value, IntervalFields& out_fields)
{
    const std::uint64_t day = in_value.m_day;
    const std::uint64_t hour = in_value.m_hour;
    const std::uint64_t minute = in_value.m_minute;
    const std::uint64_t second = in_value.m_second;
    const bool hasFraction = 0 != in_value.m_fraction;
    std::uint64_t* field = out_fields.m_field;
    switch (in_kind)
    {
        case INTERVAL_DAY:
            // For a target of days, '48:00' gives 48 / 24 = 2 days with nothing left. '2 12:00'
            // gives 2 days and reports a remainder, because 12 hours do not fill a day.
            field[IF_DAY] = day + hour / 24 + minute / 1440 + second / 86400;
            return 0 != hour % 24 || 0 != minute % 1440 || 0 != second % 86400 || hasFraction;
        case INTERVAL_HOUR:
            // The leading field takes the larger units whole: '1 02:30' becomes 24 + 2 = 26 hours,
            // and the 30 minutes are reported as lost.
            field[IF_HOUR] = day * 24 + hour + minute / 60 + second / 3600;
            return 0 != minute % 60 || 0 != second % 3600 || hasFraction;
        case INTERVAL_MINUTE:
            field[IF_MINUTE] = day * 1440 + hour * 60 + minute + second / 60;
            return 0 != second % 60 || hasFraction;
        case INTERVAL_DAY_TO_HOUR:
        {
            // Hours past 23 carry into days, so bare '1 25' becomes 2 days and 1 hour.
            const std::uint64_t hours = hour + minute / 60 + second / 3600;
            field[IF_HOUR] = hours % 24;
            field[IF_DAY] = day + hours / 24;
            return 0 != minute % 60 || 0 != second % 3600 || hasFraction;
        }
        case INTERVAL_DAY_TO_MINUTE:
        {
            // Carries must run from the smallest unit up, because each total needs the carry from
            // the one below. '1 23:75' gives 75 minutes, so minute 15 and 24 hours, so hour 0 and
            // day 2.
            const std::uint64_t minutes = minute + second / 60;
            const std::uint64_t hours = hour + minutes / 60;
            field[IF_MINUTE] = minutes % 60;
            field[IF_HOUR] = hours % 24;
            field[IF_DAY] = day + hours / 24;
            return 0 != second % 60 || hasFraction;
        }
        case INTERVAL_HOUR_TO_MINUTE:
        {
            // Hours lead this kind, so they are not reduced by 24: '1 02:30' becomes 26 hours and
            // 30 minutes.
            const std::uint64_t minutes = minute + second / 60;
            field[IF_MINUTE] = minutes % 60;
            field[IF_HOUR] = day * 24 + hour + minutes / 60;
            return 0 != second % 60 || hasFraction;
        }
        case INTERVAL_SECOND:
            // The 64-bit operands matter here: 999999999 days times 86400 is far beyond 32 bits.
            field[IF_SECOND] = day * 86400 + hour * 3600 + minute * 60 + second;
            // A fraction is no remainder for a kind with seconds. It is not folded, and
            // ParseSeconds scales it to the target precision, reporting any cut itself.
            return false;
        case INTERVAL_MINUTE_TO_SECOND:
            // Minutes lead and stay unreduced, while seconds carry: bare '10:75' becomes 11
            // minutes and 15 seconds.
            field[IF_MINUTE] = day * 1440 + hour * 60 + minute + second / 60;
            field[IF_SECOND] = second % 60;
            return false;
        case INTERVAL_HOUR_TO_SECOND:
        {
            const std::uint64_t minutes = minute + second / 60;
            field[IF_SECOND] = second % 60;
            field[IF_MINUTE] = minutes % 60;
            field[IF_HOUR] = day * 24 + hour + minutes / 60;
            return false;
        }
        default:
        {
            // DAY TO SECOND.
            const std::uint64_t minutes = minute + second / 60;
            const std::uint64_t hours = hour + minutes / 60;
            field[IF_SECOND] = second % 60;
            field[IF_MINUTE] = minutes % 60;
            field[IF_HOUR] = hours % 24;
            field[IF_DAY] = day + hours / 24;
            return false;
        }
    }
}

bool FoldYearMonth(IntervalType in_kind, const YearMonthValueStruct& in_value, IntervalFields& out_fields)
{
    std::uint64_t* field = out_fields.m_field;
    switch (in_kind)
    {
        case INTERVAL_YEAR:
            field[IF_YEAR] = in_value.m_year;
            // A month given, even 0, has no place in a count of years.
            return !in_value.m_isSingleNumber;
        case INTERVAL_MONTH:
            // CharToYearMonthInterval puts a lone number in m_year whatever the kind, so here it
            // is already a count of months: '14' gives 14. The pair '1-2' gives 1 * 12 + 2 = 14 as
            // well.
            field[IF_MONTH] = in_value.m_isSingleNumber
                                  ? in_value.m_year
                                  : static_cast<std::uint64_t>(in_value.m_year) * 12 + in_value.m_month;
            return false;
        default:
            field[IF_YEAR] = in_value.m_year;
            // A lone number counts years for this kind, so '3' becomes 3 years and 0 months.
            field[IF_MONTH] = in_value.m_isSingleNumber ? 0 : in_value.m_month;
            return false;
    }
}

// Parses day-time text for a target with a seconds field and folds it; the
// fraction ends in units of 10^-in_fractionPrecision.
ConversionStatus ParseSeconds(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                              std::int16_t in_fractionPrecision, IntervalFields& out_fields,
                              IntervalParserFacade& io_facade)
{
    const IntervalType kind = KindOf(in_sqlType);
    DaySecondValueStruct value;
    ConversionStatus status = CharToIntervalTypesConversion::CharIntervalLiteralToDaySecondInterval(
        in_text, in_length, value, kind, io_facade, in_fractionPrecision);
    // No partial value is handed out: on failure out_fields keeps what the caller put in it.
    if (CVS_SUCCESS != status)
    {
        return status;
    }
    out_fields = IntervalFields();
    out_fields.m_isNegative = value.m_isNegative;
    // The result can be ignored, because FoldDaySecond returns false for the kinds with seconds
    // that callers bring here.
    FoldDaySecond(kind, value, out_fields);
    const std::uint64_t leading = out_fields.m_field[GetIntervalShape(in_sqlType).m_first];
    // The precision written in the literal is held against the folded leading field. INTERVAL
    // '100' SECOND(2) has three digits against two and overflows.
    if (value.m_isLeadingPrecisionSet && GetFieldDigits(leading) > value.m_leadingPrecision)
    {
        return OverflowStatus(value.m_isNegative);
    }
    std::uint32_t fraction = value.m_fraction;
    std::int16_t digits = value.m_fractionDigits;
    // The literal's own fractional precision is applied before the target's, so digits beyond it
    // are lost even if the target has room. With '1.239', a literal precision of 2 and a target
    // precision of 6, the fraction goes from 239 to 23, with a truncation, and then to 230000.
    if (value.m_isFractionalPrecisionSet && RescaleFraction(fraction, digits, value.m_fractionalPrecision))
    {
        status = TruncationStatus(value.m_isNegative);
    }
    // This second scaling can add a truncation but never clears one found by the first.
    if (RescaleFraction(fraction, digits, in_fractionPrecision))
    {
        status = TruncationStatus(value.m_isNegative);
    }
    out_fields.m_fraction = fraction;
    return status;
}

// The value of a target without seconds, with its status.
ConversionStatus ParseWithoutSeconds(IntervalType in_kind, const char* in_text, std::size_t in_length,
                                     IntervalFields& out_fields, bool& out_hasLiteralLeading,
                                     std::uint32_t& out_literalLeading, IntervalParserFacade& io_facade)
{
    out_fields = IntervalFields();
    ConversionStatus status = CVS_SUCCESS;
    bool hasRemainder = false;
    if (IsYearMonth(in_kind))
    {
        YearMonthValueStruct value;
        status = CharToIntervalTypesConversion::CharIntervalLiteralToYearMonthInterval(
            in_text, in_length, value, in_kind, io_facade);
        // The sign is copied before folding because TruncationStatus below takes its direction
        // from out_fields.
        out_fields.m_isNegative = value.m_isNegative;
        out_hasLiteralLeading = value.m_isLeadingPrecisionSet;
        out_literalLeading = value.m_leadingPrecision;
        // Folding runs only after a successful parse, so the fields stay as constructed on
        // failure.
        hasRemainder = CVS_SUCCESS == status && FoldYearMonth(in_kind, value, out_fields);
    }
    else
    {
        DaySecondValueStruct value;
        // A precision of 0 asks for no padding. A non-zero fraction is still kept in the value,
        // and FoldDaySecond reports it as a remainder.
        status = CharToIntervalTypesConversion::CharIntervalLiteralToDaySecondInterval(
            in_text, in_length, value, in_kind, io_facade, 0);
        out_fields.m_isNegative = value.m_isNegative;
        out_hasLiteralLeading = value.m_isLeadingPrecisionSet;
        out_literalLeading = value.m_leadingPrecision;
        hasRemainder = CVS_SUCCESS == status && FoldDaySecond(in_kind, value, out_fields);
    }
    // A remainder can be found only when parsing succeeded, so a truncation never hides an error.
    return hasRemainder ? TruncationStatus(out_fields.m_isNegative) : status;
}

}  // namespace

void CharToIntervalTypesConversion::PostStatus(ConversionStatus in_status, IConversionListener& io_listener)
{
    switch (in_status)
    {
        case CVS_SUCCESS:
            return;
        case CVS_INVALID_VALUE:
            return io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        // This status carries no sign, so the overflow is posted without a direction.
        case CVS_FRACTION_OVERFLOW:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_INVALID));
        // Truncation shares the overflow message here. Callers that want a fractional truncation
        // reported must go through ConvertErrorPosting.
        case CVS_NEGATIVE_OVERFLOW:
        case CVS_NEGATIVE_TRUNCATION:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_SMALL));
        // Positive overflow and positive truncation end here, and so would a status added later
        // without a case of its own.
        default:
            return io_listener.Post(MAKE_INTERVAL_FIELD_OVERFLOW(TCO_TOO_LARGE));
    }
}

ConversionStatus CharToIntervalTypesConversion::ParseIntervalField(const char*& io_cursor, const char* in_end,
                                                                   bool in_isLeading, bool in_isNegative,
                                                                   std::uint32_t& out_value)
{
    // An empty field is refused, so '-5', once its sign is taken, is fine but '5--3' is not.
    if (io_cursor == in_end || !IsDigit(*io_cursor))
    {
        return CVS_INVALID_VALUE;
    }
    const std::uint32_t maxDigits = in_isLeading ? MAX_LEADING_DIGITS : 2;
    std::uint32_t digits = 0;
    out_value = 0;
    while (io_cursor < in_end && IsDigit(*io_cursor))
    {
        // Digits are counted rather than the value measured, so leading zeros use up the limit:
        // '0000000001' overflows as a leading field. A third digit in an inner field is invalid
        // text instead, as in '1:002'.
        if (digits == maxDigits)
        {
            return in_isLeading ? OverflowStatus(in_isNegative) : CVS_INVALID_VALUE;
        }
        out_value = out_value * 10 + static_cast<std::uint32_t>(*io_cursor - '0');
        ++digits;
        ++io_cursor;
    }
    return CVS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharToYearMonthInterval(const char* in_text,
                                                                        std::size_t in_length,
                                                                        YearMonthValueStruct& out_value,
                                                                        IntervalType in_kind)
{
    out_value.m_isNegative = TrimAndGetSign(in_text, in_length);
    const char* cursor = in_text;
    // The end must be computed after trimming, since TrimAndGetSign moves in_text and shortens
    // in_length.
    const char* end = in_text + in_length;
    const ConversionStatus status =
        ParseIntervalField(cursor, end, true, out_value.m_isNegative, out_value.m_year);
    if (CVS_SUCCESS != status)
    {
        return status;
    }
    if (cursor == end)
    {
        out_value.m_month = 0;
        // The number stays in m_year even for MONTH; only the mask tells that it counts months,
        // which lets a MONTH literal pass its RequiredMask test.
        out_value.m_fieldMask = INTERVAL_MONTH == in_kind ? MONTH_BIT : YEAR_BIT;
        return CVS_SUCCESS;
    }
    if ('-' != *cursor)
    {
        return CVS_INVALID_VALUE;
    }
    ++cursor;
    // From here on the value counts as a pair, which is how FoldYearMonth tells '3-0' from '3'.
    out_value.m_isSingleNumber = false;
    out_value.m_fieldMask = YEAR_BIT | MONTH_BIT;
    // A month of 12 or more is refused rather than carried: '1-11' passes and '1-12' does not.
    // Text after the month is refused too.
    if (CVS_SUCCESS != ParseIntervalField(cursor, end, false, out_value.m_isNegative, out_value.m_month) ||
        cursor != end || out_value.m_month > 11)
    {
        return CVS_INVALID_VALUE;
    }
    return CVS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharToDaySecondInterval(const char* in_text,
                                                                        std::size_t in_length,
                                                                        DaySecondValueStruct& out_value,
                                                                        IntervalType in_kind,
                                                                        std::int16_t in_fractionPrecision)
{
    out_value.m_isNegative = TrimAndGetSign(in_text, in_length);
    const char* cursor = in_text;
    const char* end = in_text + in_length;
    IntervalField first = IF_DAY;
    // Empty text needs its own test, because the scan takes reaching the end at once for a lone
    // day.
    if (0 == in_length || !FirstDaySecondField(cursor, end, first))
    {
        return CVS_INVALID_VALUE;
    }
    // The three tables are indexed by IntervalField and depend on its order from year to second.
    // Each separator is the one that must follow its field; the year and month slots are not
    // reached, as the first field is day or later.
    static const char s_separators[IF_COUNT] = {0, 0, ' ', ':', ':', '.'};
    std::uint32_t* const fields[IF_COUNT] = {
        nullptr, nullptr, &out_value.m_day, &out_value.m_hour, &out_value.m_minute, &out_value.m_second};
    static const std::int32_t s_bits[IF_COUNT] = {0, 0, DAY_BIT, HOUR_BIT, MINUTE_BIT, SECOND_BIT};
    // The loop starts at the first field found and moves down without skipping one. '1 2 3'
    // therefore fails: after hour 2 a colon is required and a space is found.
    for (int field = first; field <= IF_SECOND; ++field)
    {
        // Only the first field may have up to nine digits; the later ones are held to two.
        const ConversionStatus status =
            ParseIntervalField(cursor, end, field == first, out_value.m_isNegative, *fields[field]);
        if (CVS_SUCCESS != status)
        {
            return status;
        }
        ++out_value.m_fieldCount;
        out_value.m_fieldMask |= s_bits[field];
        if (cursor == end)
        {
            break;
        }
        if (s_separators[field] != *cursor)
        {
            return CVS_INVALID_VALUE;
        }
        ++cursor;
        if (IF_SECOND == field)
        {
            // ParseFraction accepts nothing but digits up to the end, so the text is used up once
            // it succeeds.
            const ConversionStatus fractionStatus = ParseFraction(cursor, end, out_value);
            if (CVS_SUCCESS != fractionStatus)
            {
                return fractionStatus;
            }
            break;
        }
        // Text may stop right after a separator: '12:' gives hour 12 and sets no minute bit.
        if (cursor == end)
        {
            break;
        }
    }
    // A fraction of fewer digits than the precision counts its units.
    if (out_value.m_fractionDigits < in_fractionPrecision && in_fractionPrecision <= 9)
    {
        RescaleFraction(out_value.m_fraction, out_value.m_fractionDigits, in_fractionPrecision);
    }
    // Placement has to wait until all fields are parsed, because it decides by the complete mask.
    PlaceFields(in_kind, out_value);
    return CVS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharIntervalLiteralToYearMonthInterval(
    const char* in_text, std::size_t in_length, YearMonthValueStruct& out_value, IntervalType in_kind,
    IntervalParserFacade& io_facade)
{
    IntervalData literal;
    // Text that is no literal is read as a bare value under the target's kind, without the
    // matching tests further down.
    if (!ReadLiteral(in_text, in_length, io_facade, literal))
    {
        return CharToYearMonthInterval(in_text, in_length, out_value, in_kind);
    }
    // The precision is stored before the refusals below; callers apply it after a successful
    // parse.
    out_value.m_leadingPrecision = static_cast<std::uint32_t>(literal.m_leadingPrecision);
    out_value.m_isLeadingPrecisionSet = literal.m_isLeadingPrecisionSpecified;
    if (!IsYearMonth(literal.m_type))
    {
        return CVS_INVALID_VALUE;
    }
    // The quoted value is read under the literal's own kind, and only then compared with the
    // target's.
    const ConversionStatus status =
        CharToYearMonthInterval(literal.m_value.data(), literal.m_value.size(), out_value, literal.m_type);
    // Two minus signs make a plus.
    out_value.m_isNegative = literal.m_isNegative != out_value.m_isNegative;
    // A literal must name exactly the target's kind and fill all its fields: INTERVAL '5' YEAR TO
    // MONTH is refused for lacking months, although bare '5' is accepted for the same target.
    if (literal.m_type != in_kind || out_value.m_fieldMask != RequiredMask(in_kind))
    {
        return CVS_INVALID_VALUE;
    }
    return status;
}

ConversionStatus CharToIntervalTypesConversion::CharIntervalLiteralToDaySecondInterval(
    const char* in_text, std::size_t in_length, DaySecondValueStruct& out_value, IntervalType in_kind,
    IntervalParserFacade& io_facade, std::int16_t in_fractionPrecision)
{
    IntervalData literal;
    // Bare text has its sign and fields settled by CharToDaySecondInterval alone; what follows
    // applies to literals.
    if (!ReadLiteral(in_text, in_length, io_facade, literal))
    {
        return CharToDaySecondInterval(in_text, in_length, out_value, in_kind, in_fractionPrecision);
    }
    out_value.m_leadingPrecision = static_cast<std::uint32_t>(literal.m_leadingPrecision);
    out_value.m_isLeadingPrecisionSet = literal.m_isLeadingPrecisionSpecified;
    out_value.m_fractionalPrecision = literal.m_fractionalPrecision;
    out_value.m_isFractionalPrecisionSet = literal.m_isFractionalPrecisionSpecified;
    // A fractional precision beyond nanoseconds names no interval of this system.
    if (INTERVAL_NONE == literal.m_type || IsYearMonth(literal.m_type) ||
        (literal.m_isFractionalPrecisionSpecified &&
         (literal.m_fractionalPrecision < 0 || literal.m_fractionalPrecision > 9)))
    {
        return CVS_INVALID_VALUE;
    }
    // A fractional precision given in the literal replaces the target's for padding. ParseSeconds
    // scales to the target later.
    const std::int16_t precision =
        literal.m_isFractionalPrecisionSpecified ? literal.m_fractionalPrecision : in_fractionPrecision;
    const ConversionStatus status = CharToDaySecondInterval(literal.m_value.data(), literal.m_value.size(),
                                                            out_value, literal.m_type, precision);
    // Two minus signs make a plus.
    out_value.m_isNegative = literal.m_isNegative != out_value.m_isNegative;
    // The mask test refuses a literal with too few or too many fields, such as INTERVAL '10:30'
    // SECOND, which bare text folds to 630 seconds.
    if (literal.m_type != in_kind || out_value.m_fieldMask != RequiredMask(in_kind) ||
        !AreInnerFieldsInRange(in_kind, out_value))
    {
        return CVS_INVALID_VALUE;
    }
    return status;
}

ConversionStatus CharToIntervalTypesConversion::ReadIntervalFields(TDWType in_sqlType, const char* in_text,
                                                                   std::size_t in_length,
                                                                   std::int16_t in_fractionPrecision,
                                                                   std::uint64_t in_leadingPrecision,
                                                                   IntervalFields& out_fields,
                                                                   IntervalParserFacade& io_facade)
{
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    ConversionStatus status = CVS_SUCCESS;
    if (shape.HasSeconds())
    {
        status = ParseSeconds(in_sqlType, in_text, in_length, in_fractionPrecision, out_fields, io_facade);
    }
    else
    {
        bool hasLiteralLeading = false;
        std::uint32_t literalLeading = 0;
        status = ParseWithoutSeconds(KindOf(in_sqlType), in_text, in_length, out_fields, hasLiteralLeading,
                                     literalLeading, io_facade);
        // A value that was truncated skips this test, because its status is no longer success.
        // INTERVAL '100' DAY(2) fails it with three digits against two.
        if (CVS_SUCCESS == status && hasLiteralLeading &&
            GetFieldDigits(out_fields.m_field[shape.m_first]) > literalLeading)
        {
            status = OverflowStatus(out_fields.m_isNegative);
        }
    }
    if (CVS_SUCCESS != status && !IsTruncation(status))
    {
        return status;
    }
    // The target's leading precision applies to truncated values too, unlike in
    // ReadFieldsWithoutSeconds, and an overflow replaces the truncation status.
    if (GetFieldDigits(out_fields.m_field[shape.m_first]) > in_leadingPrecision)
    {
        return OverflowStatus(out_fields.m_isNegative);
    }
    // The shape check comes last, on the folded fields, so carries have been settled before ranges
    // are judged.
    if (!AreIntervalFieldsValid(shape, out_fields))
    {
        return CVS_INVALID_VALUE;
    }
    return status;
}

bool CharToIntervalTypesConversion::ReadFieldsWithoutSeconds(
    TDWType in_sqlType, const char* in_text, std::size_t in_length, std::uint64_t in_leadingPrecision,
    IntervalFields& out_fields, ConversionStatus& out_status, IntervalParserFacade& io_facade)
{
    const IntervalShape shape = GetIntervalShape(in_sqlType);
    bool hasLiteralLeading = false;
    std::uint32_t literalLeading = 0;
    out_status = ParseWithoutSeconds(KindOf(in_sqlType), in_text, in_length, out_fields, hasLiteralLeading,
                                     literalLeading, io_facade);
    // A truncated value goes on to the validity check with its status kept.
    if (CVS_SUCCESS != out_status && !IsTruncation(out_status))
    {
        return false;
    }
    // Only a value that lost no part is held to a leading precision.
    if (CVS_SUCCESS == out_status)
    {
        const std::uint64_t digits = GetFieldDigits(out_fields.m_field[shape.m_first]);
        // Passing the literal's own precision sets an overflow but does not return, so the caller
        // can still write the value. INTERVAL '100' DAY(2) gives 100 days and a positive overflow.
        if (hasLiteralLeading && digits > literalLeading)
        {
            out_status = OverflowStatus(out_fields.m_isNegative);
        }
        else if (digits > in_leadingPrecision)
        {
            out_status = OverflowStatus(out_fields.m_isNegative);
            return false;
        }
    }
    if (!AreIntervalFieldsValid(shape, out_fields))
    {
        // An invalid field replaces an overflow or truncation noted before.
        out_status = CVS_INVALID_VALUE;
        return false;
    }
    return true;
}

void CharToIntervalTypesConversion::ConvertToSqlInterval(
    TDWType in_sqlType, const char* in_text, std::size_t in_length, void* io_target,
    std::int64_t& io_targetLength, std::int16_t in_fractionPrecision, std::uint64_t in_leadingPrecision,
    IConversionListener& io_listener, IntervalParserFacade* in_facade)
{
    // The length is set before parsing, so it holds the record size on failure as well.
    io_targetLength = GetSqlIntervalRecordSize(in_sqlType);
    // A caller without a parser gets one that lives until this function returns, and a caller's
    // own parser is not owned or deleted here.
    AutoPtr<IntervalParserFacade> ownFacade(nullptr == in_facade ? new IntervalParserFacade() : nullptr);
    if (nullptr == in_facade)
    {
        in_facade = ownFacade.Get();
    }
    IntervalFields fields;
    const ConversionStatus status = ReadIntervalFields(in_sqlType, in_text, in_length, in_fractionPrecision,
                                                       in_leadingPrecision, fields, *in_facade);
    // On error the target keeps its former bytes; ConvertToCInterval, in contrast, clears its
    // target first.
    if (CVS_SUCCESS == status || IsTruncation(status))
    {
        WriteSqlInterval(in_sqlType, fields, io_target);
    }
    PostStatus(status, io_listener);
}

void CharToIntervalTypesConversion::ConvertWCharToSqlInterval(
    TDWType in_sqlType, const void* in_text, std::int64_t in_length, EncodingType in_encoding,
    void* io_target, std::int64_t& io_targetLength, std::int16_t in_fractionPrecision,
    std::uint64_t in_leadingPrecision, IConversionListener& io_listener, IntervalParserFacade* in_facade)
{
    // ConvertToSqlInterval sets the same length, but a failed narrowing returns before calling it.
    io_targetLength = GetSqlIntervalRecordSize(in_sqlType);
    // Whole code units are counted: 5 bytes in a two-byte encoding give 2 units, and the odd byte
    // is ignored. A negative length counts as empty.
    const std::int64_t units =
        in_length > 0 ? in_length / EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 0;
    // The extra byte leaves room for a terminator and keeps the buffer non-empty when there are no
    // units.
    std::vector<char> narrow(static_cast<std::size_t>(units) + 1);
    ORLEK_ASSERT(Platform::s_platform);
    if (!Platform::s_platform->GetWStringConverter()->ConvertToASCIIString(
            in_text, units * EncodingInfo::GetNumBytesInCodeUnit(in_encoding), in_encoding, narrow.data(),
            static_cast<std::int64_t>(narrow.size())))
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // The unit count serves as the text length, which holds because ASCII text takes one char for
    // each code unit.
    ConvertToSqlInterval(in_sqlType, narrow.data(), static_cast<std::size_t>(units), io_target,
                         io_targetLength, in_fractionPrecision, in_leadingPrecision, io_listener, in_facade);
}

namespace
{

// Parses and stores one of the four records with seconds.
template <typename Record>
ConversionStatus ReadSecondsRecord(TDWType in_sqlType, const char* in_text, std::size_t in_length,
                                   std::int16_t in_fractionPrecision, Record& out_value,
                                   IntervalParserFacade& io_facade)
{
    IntervalFields fields;
    // ParseSeconds is called directly, so there is no target leading precision and no
    // AreIntervalFieldsValid check on this path. A leading precision written in a literal still
    // applies.
    const ConversionStatus status =
        ParseSeconds(in_sqlType, in_text, in_length, in_fractionPrecision, fields, io_facade);
    if (CVS_SUCCESS == status || IsTruncation(status))
    {
        // WriteSqlInterval receives a bare address, so Record must be the type that in_sqlType
        // stands for. On error the record is left untouched.
        WriteSqlInterval(in_sqlType, fields, &out_value);
    }
    return status;
}

}  // namespace

ConversionStatus CharToIntervalTypesConversion::CharToSecondsInterval(const char* in_text,
                                                                      std::size_t in_length,
                                                                      std::int16_t in_fractionPrecision,
                                                                      TDWSecondInterval& out_value,
                                                                      IntervalParserFacade& io_facade)
{
    // Larger units fold into the single field: '1:02:03' becomes 3600 + 120 + 3 = 3723 seconds.
    return ReadSecondsRecord(TDW_SQL_INTERVAL_SECOND, in_text, in_length, in_fractionPrecision, out_value,
                             io_facade);
}

ConversionStatus CharToIntervalTypesConversion::CharToMinuteToSecondInterval(
    const char* in_text, std::size_t in_length, std::int16_t in_fractionPrecision,
    TDWMinuteSecondInterval& out_value, IntervalParserFacade& io_facade)
{
    // A pair is read as minutes and seconds, so '10:30' gives minute 10 and second 30.
    return ReadSecondsRecord(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, in_text, in_length, in_fractionPrecision,
                             out_value, io_facade);
}

ConversionStatus CharToIntervalTypesConversion::CharToHourToSecondInterval(const char* in_text,
                                                                           std::size_t in_length,
                                                                           std::int16_t in_fractionPrecision,
                                                                           TDWHourSecondInterval& out_value,
                                                                           IntervalParserFacade& io_facade)
{
    // Days fold into the leading hours: '1 02:03:04' gives hour 26, minute 3 and second 4.
    return ReadSecondsRecord(TDW_SQL_INTERVAL_HOUR_TO_SECOND, in_text, in_length, in_fractionPrecision,
                             out_value, io_facade);
}

ConversionStatus CharToIntervalTypesConversion::CharToDayToSecondInterval(const char* in_text,
                                                                          std::size_t in_length,
                                                                          std::int16_t in_fractionPrecision,
                                                                          TDWDaySecondInterval& out_value,
                                                                          IntervalParserFacade& io_facade)
{
    // Hours beyond a day carry upwards: bare '25:00:00' gives day 1 and hour 1.
    return ReadSecondsRecord(TDW_SQL_INTERVAL_DAY_TO_SECOND, in_text, in_length, in_fractionPrecision,
                             out_value, io_facade);
}

}  // namespace Support
}  // namespace Orlek
