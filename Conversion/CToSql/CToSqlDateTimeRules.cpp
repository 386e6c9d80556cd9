// C DATE, TIME, TIMESTAMP and GUID converted into SQL text and into SQL dates, times, timestamps and GUIDs.
#include "Conversion/CToSql/CToSqlDateTimeRules.h"

#include "Conversion/CToSql/CToSqlTextTarget.h"
#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/DateTimeTypesConversion.h"
#include "Conversion/Common/GuidTypesConversion.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWGuid.h"

#include <sqltypes.h>

#include <cstring>
#include <ctime>

namespace Orlek
{
namespace Support
{

// Turns one application date, time, timestamp or GUID into the value of a SQL column. The
// constructor takes what it needs from the two metadata objects, and a conversion only reads that
// state. CToSqlConverter asks for the capacity first, sizes the SQL buffer, and then makes the
// call, which goes to ToText for a character column and otherwise to the branch of the source
// type. Structs are copied out of the application's buffer before use. Range and precision
// problems are posted to the listener, not returned, so a caller has to look there to learn that a
// value was refused.
template class CToSqlConverter<DateTimeToSqlRule>;

namespace
{

// The bytes are copied because the source pointer is a buffer plus an offset and need not be
// aligned for T. The buffer must hold sizeof(T) bytes; no length is checked here.
template <typename T>
T ReadStruct(const void* in_source)
{
    T value;
    std::memcpy(&value, in_source, sizeof(T));
    return value;
}

// The characters the column may receive from the C type.
std::uint64_t TextLimit(TDWType in_cType, const SqlCTypeMetadata& in_cMetadata)
{
    switch (in_cType)
    {
        case TDW_C_TYPE_DATE:
            return 11;
        case TDW_C_TYPE_TIME:
            // Three fraction digits give 12 characters, as in 10:30:00.000, and none give 8.
            return DateTimeToSqlRule::GetTimeTextLimit(in_cMetadata.GetLengthOrIntervalPrecision());
        // A negative precision counts as 0, so the cast to unsigned cannot wrap to a huge limit.
        // Precision 3 gives 24.
        case TDW_C_TYPE_TIMESTAMP:
            return static_cast<std::uint64_t>(in_cMetadata.GetPrecision() > 0 ? in_cMetadata.GetPrecision()
                                                                              : 0) +
                   21;
        // The GUID text: 32 hexadecimal digits and 4 hyphens.
        default:
            return 36;
    }
}

// A time keeps its digits in the length field of its metadata and a timestamp in the precision
// field, so the source type decides which one is read. For a date or a GUID the result is stored
// but ToText does not use it.
std::int16_t TextDigits(TDWType in_cType, const SqlCTypeMetadata& in_cMetadata)
{
    if (TDW_C_TYPE_TIME == in_cType)
    {
        // Cut to 9, the digits of a nanosecond fraction, before narrowing, so a large length
        // cannot turn into a negative 16-bit number.
        const std::uint64_t digits = in_cMetadata.GetLengthOrIntervalPrecision();
        return static_cast<std::int16_t>(digits > 9 ? 9 : digits);
    }
    return in_cMetadata.GetPrecision();
}

// A fraction in nanoseconds that a precision of in_precision digits holds.
bool FitsPrecision(std::uint32_t in_fraction, std::int16_t in_precision)
{
    // The unit becomes 10 to the power of 9 minus the precision. At precision 3 it is 1000000, so
    // 120000000 fits and 123456789 does not, leaving 456789. At precision 9 or more the loop does
    // not run and any fraction fits. Precision 0 gives 1000000000, which 32 bits still hold; the
    // precision must not be negative, as one more factor of ten would overflow.
    std::uint32_t unit = 1;
    for (std::int16_t digits = in_precision; digits < 9; ++digits)
    {
        unit *= 10;
    }
    return 0 == in_fraction % unit;
}

// Copies the fields by name, so the two structs need not share a layout. Nothing is checked here;
// FromTimestamp validates the result.
TDWTimestamp FromCTimestamp(const SQL_TIMESTAMP_STRUCT& in_value)
{
    TDWTimestamp value;
    value.Year = in_value.year;
    value.Month = in_value.month;
    value.Day = in_value.day;
    value.Hour = in_value.hour;
    value.Minute = in_value.minute;
    value.Second = in_value.second;
    value.Fraction = in_value.fraction;
    return value;
}

TDWGuid GuidOf(const SQLGUID& in_value)
{
    TDWGuid guid;
    guid.Data1 = in_value.Data1;
    guid.Data2 = in_value.Data2;
    guid.Data3 = in_value.Data3;
    std::memcpy(guid.Data4, in_value.Data4, sizeof(guid.Data4));
    // The flag is set by hand because the fields come straight from a binary GUID, with no text to
    // parse that could fail.
    guid.m_isValid = true;
    return guid;
}

// Today in the process's local time zone.
void Today(TDWTimestamp& io_value)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    // The reentrant form fills the caller's own struct, so conversions on several threads do not
    // share one static result.
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, so 124 and 0 mean January 2024. The
    // time fields are left for the caller to set.
    io_value.Year = static_cast<std::int16_t>(local.tm_year + 1900);
    io_value.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
    io_value.Day = static_cast<std::uint16_t>(local.tm_mday);
}

}  // namespace

// The later initializers use m_sourceType and m_targetType, so these two must stay declared first
// in the class. A text column gets a capacity worked out from its metadata and the character limit
// of the C type; any other column gets the fixed size of its value.
DateTimeToSqlRule::DateTimeToSqlRule(const SqlCTypeMetadata& in_cMetadata,
                                     const SqlTypeMetadata& in_sqlMetadata)
    : m_sourceType(in_cMetadata.GetTDWType()),
      m_targetType(in_sqlMetadata.GetTDWType()),
      m_isWide(in_sqlMetadata.IsWideCharacterType()),
      m_targetEncoding(in_sqlMetadata.GetEncoding()),
      m_textDigits(TextDigits(m_sourceType, in_cMetadata)),
      m_sqlPrecision(in_sqlMetadata.GetPrecision()),
      m_capacity(IsSqlCharacterType(m_targetType)
                     ? CToSqlTextCapacity(in_sqlMetadata, TextLimit(m_sourceType, in_cMetadata))
                     : CToSqlValueSize(m_targetType))
{
}

// The source length is unused, because the source type alone fixes how many bytes are read. On
// entry io_targetLength holds the length of the SQL buffer, which only the text path needs.
void DateTimeToSqlRule::operator()(const void* in_source, std::int64_t, void* io_target,
                                   std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    if (IsSqlCharacterType(m_targetType))
    {
        return ToText(in_source, io_target, io_targetLength, io_listener);
    }
    // Set before the switch, so the length is that of a full value even when a branch posts a
    // problem and returns without writing.
    io_targetLength = CToSqlValueSize(m_targetType);
    switch (m_sourceType)
    {
        case TDW_C_TYPE_DATE:
            return FromDate(in_source, io_target, io_listener);
        case TDW_C_TYPE_TIME:
            return FromTime(in_source, io_target, io_listener);
        case TDW_C_TYPE_TIMESTAMP:
            return FromTimestamp(in_source, io_target, io_listener);
        // The rule is selected for four C types, so what is left here is the GUID. Its 16 bytes
        // have no invalid pattern to check for.
        default:
            *static_cast<TDWGuid*>(io_target) = GuidOf(ReadStruct<SQLGUID>(in_source));
            return;
    }
}

void DateTimeToSqlRule::FromDate(const void* in_source, void* io_target, IConversionListener& io_listener) const
{
    const SQL_DATE_STRUCT date = ReadStruct<SQL_DATE_STRUCT>(in_source);
    if (TDW_SQL_TYPE_DATE == m_targetType)
    {
        // A plain copy, as the date type's own cell.
        *static_cast<TDWDate*>(io_target) = TDWDate(date.year, date.month, date.day);
        return;
    }
    // Reached only for a timestamp column. A date such as 30 February is posted and the target
    // stays untouched.
    if (!TDWDate::Validate(date.year, date.month, date.day))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    TDWTimestamp& timestamp = *static_cast<TDWTimestamp*>(io_target);
    // The buffer may hold old bytes, so the record is reset before the date goes in; the time
    // fields keep the values of a new TDWTimestamp.
    timestamp = TDWTimestamp();
    timestamp.Year = date.year;
    timestamp.Month = date.month;
    timestamp.Day = date.day;
}

void DateTimeToSqlRule::FromTime(const void* in_source, void* io_target, IConversionListener& io_listener) const
{
    const SQL_TIME_STRUCT time = ReadStruct<SQL_TIME_STRUCT>(in_source);
    // Checked before the target type is looked at, so both targets refuse an hour of 25. The 0
    // stands for the fraction, which the C time struct does not have.
    if (!TDWTime::Validate(time.hour, time.minute, time.second, 0))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    if (TDW_SQL_TYPE_TIME == m_targetType)
    {
        TDWTime& target = *static_cast<TDWTime*>(io_target);
        // The reset also covers the fraction, which the source cannot supply.
        target = TDWTime();
        target.Hour = time.hour;
        target.Minute = time.minute;
        target.Second = time.second;
        return;
    }
    TDWTimestamp& timestamp = *static_cast<TDWTimestamp*>(io_target);
    timestamp = TDWTimestamp();
    // A timestamp needs a date, so a time of 10:30:00 becomes 10:30:00 today. This must follow the
    // reset, which would wipe the date again.
    Today(timestamp);
    timestamp.Hour = time.hour;
    timestamp.Minute = time.minute;
    timestamp.Second = time.second;
}

void DateTimeToSqlRule::FromTimestamp(const void* in_source, void* io_target,
                                      IConversionListener& io_listener) const
{
    const TDWTimestamp value = FromCTimestamp(ReadStruct<SQL_TIMESTAMP_STRUCT>(in_source));
    // The whole value is validated even when the column keeps only part of it, so a bad month is
    // refused for a TIME column too.
    if (!TDWTimestamp::Validate(value))
    {
        io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    switch (m_targetType)
    {
        case TDW_SQL_TYPE_DATE:
            // A time of day is never dropped silently: 2024-05-01 00:00:00 becomes a date, while
            // 00:00:01 on that day is posted and nothing is written.
            if (0 != value.Hour || 0 != value.Minute || 0 != value.Second || 0 != value.Fraction)
            {
                io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
                return;
            }
            *static_cast<TDWDate*>(io_target) = TDWDate(value.Year, value.Month, value.Day);
            return;
        case TDW_SQL_TYPE_TIME:
        {
            // The date part is dropped without notice, but a fraction finer than the column is
            // refused before anything is written. With precision 3, half a second (500000000)
            // passes.
            if (!FitsPrecision(value.Fraction, m_sqlPrecision))
            {
                io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
                return;
            }
            TDWTime& target = *static_cast<TDWTime*>(io_target);
            target.Hour = value.Hour;
            target.Minute = value.Minute;
            target.Second = value.Second;
            target.Fraction = value.Fraction;
            return;
        }
        default:
            // The copy stays when its fraction is finer than the column keeps.
            *static_cast<TDWTimestamp*>(io_target) = value;
            if (!FitsPrecision(value.Fraction, m_sqlPrecision))
            {
                io_listener.Post(MAKE_DATETIME_FIELD_OVERFLOW());
            }
            return;
    }
}

// On entry io_targetLength is the room in the buffer, and the conversion called leaves the length
// of the text in it. The fields are passed on unvalidated together with the listener. Only the
// wide forms take the encoding.
void DateTimeToSqlRule::ToText(const void* in_source, void* io_target, std::int64_t& io_targetLength,
                               IConversionListener& io_listener) const
{
    char* narrow = static_cast<char*>(io_target);
    switch (m_sourceType)
    {
        case TDW_C_TYPE_DATE:
        {
            const SQL_DATE_STRUCT date = ReadStruct<SQL_DATE_STRUCT>(in_source);
            if (m_isWide)
            {
                return DateTimeTypesConversion::ConvertCDateToWChar(date.year, date.month, date.day,
                                                                    io_target, io_targetLength,
                                                                    m_targetEncoding, io_listener);
            }
            return DateTimeTypesConversion::ConvertCDateToChar(date.year, date.month, date.day, narrow,
                                                               io_targetLength, io_listener);
        }
        case TDW_C_TYPE_TIME:
        {
            const SQL_TIME_STRUCT time = ReadStruct<SQL_TIME_STRUCT>(in_source);
            if (m_isWide)
            {
                // The 0 is the fraction missing from the C struct; m_textDigits still tells how
                // many fraction digits the text has.
                return DateTimeTypesConversion::ConvertCTimeToWChar(time.hour, time.minute, time.second, 0,
                                                                    m_textDigits, io_target, io_targetLength,
                                                                    m_targetEncoding, io_listener);
            }
            return DateTimeTypesConversion::ConvertCTimeToChar(
                time.hour, time.minute, time.second, 0, m_textDigits, narrow, io_targetLength, io_listener);
        }
        case TDW_C_TYPE_TIMESTAMP:
        {
            const SQL_TIMESTAMP_STRUCT value = ReadStruct<SQL_TIMESTAMP_STRUCT>(in_source);
            if (m_isWide)
            {
                return DateTimeTypesConversion::ConvertCTimestampToWChar(
                    value.year, value.month, value.day, value.hour, value.minute, value.second,
                    value.fraction, m_textDigits, io_target, io_targetLength, m_targetEncoding, io_listener);
            }
            return DateTimeTypesConversion::ConvertCTimestampToChar(
                value.year, value.month, value.day, value.hour, value.minute, value.second, value.fraction,
                m_textDigits, narrow, io_targetLength, io_listener);
        }
        // The GUID again, as in the default branch of the call operator.
        default:
        {
            const TDWGuid guid = GuidOf(ReadStruct<SQLGUID>(in_source));
            if (m_isWide)
            {
                return GuidTypesConversion::ConvertGuidToSqlWChar(
                    guid, sizeof(SQLGUID), io_target, io_targetLength, m_targetEncoding, io_listener);
            }
            return GuidTypesConversion::ConvertGuidToSqlChar(guid, narrow, io_targetLength, io_listener);
        }
    }
}

}  // namespace Support
}  // namespace Orlek
