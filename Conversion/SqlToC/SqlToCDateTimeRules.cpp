// The rule of the cells from DATE, TIME and TIMESTAMP to the C types they reach.
#include "Conversion/SqlToC/SqlToCDateTimeRules.h"

#include "Conversion/Common/DateTimeTypesConversion.h"
#include "Conversion/SqlToC/SqlToCNumberTargets.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// Converts one DATE, TIME or TIMESTAMP record to the C type the cell was built for. The call
// operator copies the record out of the source buffer and picks a method by SQL type, and that
// method switches on the C type. Text is left to DateTimeTypesConversion, most structures are
// filled here, and the remaining C types get a byte image. Text and image branches need
// io_targetLength as the room on entry, while the structures filled here overwrite it with their
// own size first.
const std::int64_t DATE_SIZE = 6;
// Three 2-byte fields and a 4-byte fraction: 3 * 2 + 4 = 10. sizeof(TDWTime) can be larger,
// because the fraction may be aligned.
const std::int64_t PACKED_TIME_SIZE = 10;
const std::int64_t TIMESTAMP_SIZE = 16;
// The fraction digits of a C TIMESTAMP whose descriptor sets none, also when
// it is reached as the column's default C type.
const std::int16_t DEFAULT_FRACTION_PRECISION = 6;

// SQL_TIME_STRUCT: the time without its fraction.
struct CTime
{
    // The structure is stored whole in the application's buffer, so the order and the 16-bit width
    // of the fields are part of the interface: 6 bytes in all.
    std::uint16_t m_hour;
    std::uint16_t m_minute;
    std::uint16_t m_second;
};

// Nanoseconds in one step of the last digit that is kept: precision 6 gives 1000, precision 0
// gives 1000000000 and 9 or more gives 1. A negative precision counts as 0, which keeps the
// largest result within 32 bits.
std::uint32_t FractionUnit(std::int16_t in_precision)
{
    std::uint32_t unit = 1;
    for (int i = in_precision < 0 ? 0 : in_precision; i < 9; ++i)
    {
        unit *= 10;
    }
    return unit;
}

// A time's image packs its fields without the record's padding.
void PackTime(const TDWTime& in_time, std::uint8_t (&out_image)[PACKED_TIME_SIZE])
{
    std::memcpy(out_image, &in_time.Hour, 2);
    std::memcpy(out_image + 2, &in_time.Minute, 2);
    std::memcpy(out_image + 4, &in_time.Second, 2);
    std::memcpy(out_image + 6, &in_time.Fraction, 4);
}

// The fraction digits of a value's text: the column's precision, or more
// where the service sent a finer value than the column declares, so that the
// text keeps every digit. A fraction is stored in nanoseconds and its count of
// digits is not kept: it shows in whole groups of three (milli-, micro- and
// nanoseconds), the forms the service writes.
std::int16_t ShownPrecision(std::int16_t in_precision, std::uint32_t in_fraction)
{
    // Starts from all nine digits and drops one for each trailing zero. 120000000 leaves 2 digits:
    // a column precision of 6 stays 6, but a precision of 0 becomes (2 + 2) / 3 * 3 = 3.
    int digits = 9;
    // The digit count also ends the loop for a zero fraction, whose remainder would stay 0 for
    // ever. It comes out as 0 digits, so the column's precision is shown.
    for (std::uint32_t rest = in_fraction; (0 < digits) && (0 == rest % 10); rest /= 10)
    {
        --digits;
    }
    return (digits <= in_precision) ? in_precision : static_cast<std::int16_t>((digits + 2) / 3 * 3);
}

CTime TimeOf(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second)
{
    return CTime{in_hour, in_minute, in_second};
}

}  // namespace

// in_targetType is the C type the cell was chosen for, while in_target may still say
// TDW_C_DEFAULT. In that case its precision is passed over for the default of 6 digits.
DateTimeToCRule::DateTimeToCRule(TDWType in_sourceType, TDWType in_targetType,
                                 const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
    : m_sourceType(in_sourceType),
      m_targetType(in_targetType),
      m_encoding(in_target.GetEncoding()),
      m_sourcePrecision(in_source.GetPrecision()),
      m_targetPrecision(TDW_C_DEFAULT == in_target.GetTDWType() ? DEFAULT_FRACTION_PRECISION
                                                                 : in_target.GetPrecision())
{
}

// The source length is not read, since the SQL type alone fixes how many bytes are copied.
void DateTimeToCRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                 std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    if (TDW_SQL_TYPE_DATE == m_sourceType)
    {
        ConvertDate(in_source, io_target, io_targetLength, io_listener);
        return;
    }
    if (TDW_SQL_TYPE_TIME == m_sourceType)
    {
        TDWTime time;
        // Copying the bytes, instead of casting the pointer, works at whatever alignment the
        // source buffer has.
        std::memcpy(&time, in_source, sizeof(time));
        ConvertTime(time, io_target, io_targetLength, io_listener);
        return;
    }
    // Whatever is neither DATE nor TIME is read as a TIMESTAMP, so a further source type would
    // need its own branch above.
    TDWTimestamp value;
    std::memcpy(&value, in_source, sizeof(value));
    ConvertTimestamp(value, io_target, io_targetLength, io_listener);
}

void DateTimeToCRule::ConvertDate(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                                  IConversionListener& io_listener) const
{
    TDWDate date;
    std::memcpy(&date, in_source, sizeof(date));
    switch (m_targetType)
    {
        case TDW_C_CHAR:
            DateTimeTypesConversion::ConvertDateToChar(
                date.Year, date.Month, date.Day, static_cast<char*>(io_target), io_targetLength, io_listener);
            break;
        case TDW_C_WCHAR:
            DateTimeTypesConversion::ConvertDateToWChar(date.Year, date.Month, date.Day, io_target,
                                                        io_targetLength, m_encoding, io_listener);
            break;
        case TDW_C_TYPE_DATE:
            io_targetLength = DATE_SIZE;
            StoreIfTarget(date, io_target);
            break;
        case TDW_C_TYPE_TIMESTAMP:
        {
            // Just the three date fields are assigned below. The hour, minute, second and fraction
            // keep what default construction gives them, which has to be zero for the result to be
            // midnight.
            TDWTimestamp midnight;
            midnight.Year = date.Year;
            midnight.Month = date.Month;
            midnight.Day = date.Day;
            io_targetLength = TIMESTAMP_SIZE;
            StoreIfTarget(midnight, io_target);
            break;
        }
        default:
            // io_targetLength is not set beforehand, because here it still carries the room that
            // the 6 bytes are measured against.
            StoreFixedImage(&date, DATE_SIZE, io_target, io_targetLength, io_listener);
            break;
    }
}

void DateTimeToCRule::ConvertTime(const TDWTime& in_time, void* io_target, std::int64_t& io_targetLength,
                                  IConversionListener& io_listener) const
{
    switch (m_targetType)
    {
        case TDW_C_CHAR:
            DateTimeTypesConversion::ConvertTimeToChar(
                in_time.Hour, in_time.Minute, in_time.Second, in_time.Fraction,
                ShownPrecision(m_sourcePrecision, in_time.Fraction), static_cast<char*>(io_target),
                io_targetLength, io_listener);
            break;
        case TDW_C_WCHAR:
            DateTimeTypesConversion::ConvertTimeToWChar(in_time.Hour, in_time.Minute, in_time.Second,
                                                        in_time.Fraction,
                                                        ShownPrecision(m_sourcePrecision, in_time.Fraction),
                                                        io_target, io_targetLength, m_encoding, io_listener);
            break;
        case TDW_C_TYPE_TIME:
            // A C TIME has the same size as a C DATE, three 16-bit fields, so the constant serves
            // both.
            io_targetLength = DATE_SIZE;
            // The fraction is checked as 0 because the target cannot hold it. Impossible fields
            // post 22008 and leave the buffer unwritten, although the length is already set.
            if (!TDWTime::Validate(in_time.Hour, in_time.Minute, in_time.Second, 0))
            {
                io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
                return;
            }
            // The cut time is stored before the warning is posted, so 12:30:45.5 arrives as
            // 12:30:45 together with 01S07.
            StoreIfTarget(TimeOf(in_time.Hour, in_time.Minute, in_time.Second), io_target);
            if (0 != in_time.Fraction)
            {
                io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
            }
            break;
        case TDW_C_TYPE_TIMESTAMP:
            DateTimeTypesConversion::ConvertSqlTimeToCTimestamp(
                in_time, static_cast<TDWTimestamp*>(io_target), io_targetLength, m_targetPrecision,
                io_listener);
            break;
        default:
        {
            // Built field by field, since copying in_time itself could carry padding bytes into
            // the application's buffer.
            std::uint8_t image[PACKED_TIME_SIZE];
            PackTime(in_time, image);
            StoreFixedImage(image, PACKED_TIME_SIZE, io_target, io_targetLength, io_listener);
            break;
        }
    }
}

void DateTimeToCRule::ConvertTimestamp(const TDWTimestamp& in_value, void* io_target,
                                       std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    switch (m_targetType)
    {
        case TDW_C_CHAR:
            DateTimeTypesConversion::ConvertTimestampToChar(
                in_value, ShownPrecision(m_sourcePrecision, in_value.Fraction), static_cast<char*>(io_target),
                io_targetLength, io_listener);
            break;
        case TDW_C_WCHAR:
            DateTimeTypesConversion::ConvertTimestampToWChar(
                in_value, ShownPrecision(m_sourcePrecision, in_value.Fraction), io_target, io_targetLength,
                m_encoding, io_listener);
            break;
        case TDW_C_TYPE_DATE:
        {
            io_targetLength = DATE_SIZE;
            const TDWDate date = {in_value.Year, in_value.Month, in_value.Day};
            StoreIfTarget(date, io_target);
            // A single nanosecond past midnight is enough for 01S07. An exact midnight loses
            // nothing and posts nothing.
            if (0 != in_value.Hour || 0 != in_value.Minute || 0 != in_value.Second || 0 != in_value.Fraction)
            {
                io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
            }
            break;
        }
        case TDW_C_TYPE_TIME:
            io_targetLength = DATE_SIZE;
            StoreIfTarget(TimeOf(in_value.Hour, in_value.Minute, in_value.Second), io_target);
            // Dropping the date part posts nothing; a lost fraction alone gives the warning.
            if (0 != in_value.Fraction)
            {
                io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
            }
            break;
        case TDW_C_TYPE_TIMESTAMP:
        {
            io_targetLength = TIMESTAMP_SIZE;
            TDWTimestamp cut = in_value;
            // With a target precision of 3 the unit is 1000000, so a fraction of 123456789 drops
            // 456789 and keeps 123000000. The cut goes down, so it cannot carry into the seconds.
            const std::uint32_t dropped = cut.Fraction % FractionUnit(m_targetPrecision);
            cut.Fraction -= dropped;
            StoreIfTarget(cut, io_target);
            if (0 != dropped)
            {
                io_listener.Post(MAKE_FRACTIONAL_TRUNCATION(TCFT_ROUNDED_DOWN));
            }
            break;
        }
        default:
            StoreFixedImage(&in_value, TIMESTAMP_SIZE, io_target, io_targetLength, io_listener);
            break;
    }
}

// The header declares this instantiation extern, so the converter's code has to be produced here
// for the builders to link.
template class SqlToCConverter<DateTimeToCRule>;

}  // namespace Support
}  // namespace Orlek
