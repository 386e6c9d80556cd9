// Narrow and wide parameter text parsed into numbers, bits, dates, times, GUIDs and bytes.
#include "Conversion/CToSql/CToSqlTextRules.h"

#include "Conversion/CToSql/CToSqlValueSize.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/Common/TextScanning.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"
#include "Support/TDWGuid.h"

namespace Orlek
{
namespace Support
{

// Parses character parameters into numbers, bits, dates, times, GUIDs and bytes. The converter
// asks for the room of a value and then calls the rule to fill it, so the size that is announced
// and the type that is written must agree for each target. Narrow text goes straight to the parser
// switch, while wide text is first narrowed into a temporary and then takes the same path.
// Problems are reported through the listener, not by a return value.
template class CToSqlConverter<TextToSqlRule>;

namespace
{

// Separates the targets whose size depends on the text from the fixed-size ones; both the capacity
// and the length handling branch on it.
bool IsBinaryTarget(TDWType in_type)
{
    return TDW_SQL_BINARY == in_type || TDW_SQL_VARBINARY == in_type || TDW_SQL_LONGVARBINARY == in_type;
}

// T must have the width that CToSqlValueSize gives for the target type, because the result is
// written through io_target as a T.
template <typename T>
void ParseInteger(const char* in_text, std::int64_t in_length, void* io_target, IConversionListener& io_listener)
{
    StringTypesConversion::StringToInteger<T>(in_text, in_length, true, *static_cast<T*>(io_target), io_listener);
}

void ParseExactNumeric(const char* in_text, std::int64_t in_length, std::int16_t in_precision,
                       std::int16_t in_scale, void* io_target, IConversionListener& io_listener)
{
    // The number is parsed into a local first, so the target is assigned only when the conversion
    // reports success.
    TDWExactNumericType value;
    if (StringTypesConversion::ConvertCCharToSqlExactNumeric(in_text, in_length, in_precision, in_scale, value,
                                                             io_listener))
    {
        *static_cast<TDWExactNumericType*>(io_target) = value;
    }
}

}  // namespace

TextToSqlRule::TextToSqlRule(const SqlCTypeMetadata& in_cMetadata, const SqlTypeMetadata& in_sqlMetadata)
    : m_targetType(in_sqlMetadata.GetTDWType()),
      m_isWide(TDW_C_WCHAR == in_cMetadata.GetTDWType()),
      m_sourceEncoding(in_cMetadata.GetEncoding()),
      m_precision(in_sqlMetadata.GetPrecision()),
      m_scale(in_sqlMetadata.GetScale()),
      m_sqlLength(in_sqlMetadata.GetLengthOrIntervalPrecision())
{
}

// Fixed-size targets ignore the text length. For a binary target, 20 bytes of UTF-16 text are 10
// characters and give 5 bytes; a column length of 4 lowers that to 4.
std::uint64_t TextToSqlRule::GetCapacity(std::int64_t in_sourceLength) const
{
    if (!IsBinaryTarget(m_targetType))
    {
        return CToSqlValueSize(m_targetType);
    }
    // The source length counts bytes, so wide text is divided by its code unit size to get
    // characters.
    const std::uint64_t unitSize = m_isWide ? EncodingInfo::GetNumBytesInCodeUnit(m_sourceEncoding) : 1;
    // A zero or negative length counts as no characters, which also keeps a negative value out of
    // the unsigned cast.
    const std::uint64_t characters = in_sourceLength > 0 ? static_cast<std::uint64_t>(in_sourceLength) / unitSize : 0;
    // Two hexadecimal digits make one byte; the division rounds down, so 7 characters give room
    // for 3 bytes.
    return m_sqlLength < characters / 2 ? m_sqlLength : characters / 2;
}

void TextToSqlRule::operator()(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                               std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    // Only a fixed-size target gets its length here. For a binary one the incoming length is left
    // as it is and passed on to the hexadecimal parser, which takes it by reference.
    if (!IsBinaryTarget(m_targetType))
    {
        io_targetLength = CToSqlValueSize(m_targetType);
    }
    if (!m_isWide)
    {
        ParseNarrow(static_cast<const char*>(in_source), in_sourceLength, io_target, io_targetLength, io_listener);
        return;
    }
    // The narrowed copy must stay alive until ParseNarrow returns, since the parser reads through
    // the pointer that GetText gives.
    const NarrowedText text(in_source, in_sourceLength, m_sourceEncoding);
    if (!text.IsValid())
    {
        // Text that cannot be narrowed is reported as an invalid character value, and the target
        // is not written.
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    ParseNarrow(text.GetText(), text.GetLength(), io_target, io_targetLength, io_listener);
}

// The common end of the narrow and wide paths. Each case casts io_target to the record of its
// type, so the buffer must have at least the room that GetCapacity gave.
void TextToSqlRule::ParseNarrow(const char* in_text, std::int64_t in_length, void* io_target,
                                std::int64_t& io_targetLength, IConversionListener& io_listener) const
{
    switch (m_targetType)
    {
        case TDW_SQL_BIT:
            return StringTypesConversion::ConvertCharToBit(in_text, in_length, *static_cast<std::uint8_t*>(io_target),
                                                           io_listener);
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        case TDW_SQL_LONGVARBINARY:
            return StringTypesConversion::ConvertHexaStringToBinary(in_text, in_length, io_target, io_targetLength,
                                                                    false, io_listener);
        // Both exact types share one record; the column's precision and scale are applied while
        // the text is parsed.
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return ParseExactNumeric(in_text, in_length, m_precision, m_scale, io_target, io_listener);
        // The template argument sets both the width and the signedness of the result, so each
        // integer type needs its own case.
        case TDW_SQL_STINYINT:
            return ParseInteger<std::int8_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_UTINYINT:
            return ParseInteger<std::uint8_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_SSMALLINT:
            return ParseInteger<std::int16_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_USMALLINT:
            return ParseInteger<std::uint16_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_SINTEGER:
            return ParseInteger<std::int32_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_UINTEGER:
            return ParseInteger<std::uint32_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_SBIGINT:
            return ParseInteger<std::int64_t>(in_text, in_length, io_target, io_listener);
        case TDW_SQL_UBIGINT:
            return ParseInteger<std::uint64_t>(in_text, in_length, io_target, io_listener);
        // The last argument is false for REAL alone, in line with its 4-byte value; FLOAT and
        // DOUBLE are both 8 bytes.
        case TDW_SQL_REAL:
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return StringTypesConversion::ConvertCharToApproxNum(in_text, in_length, io_target, io_targetLength,
                                                                 io_listener, TDW_SQL_REAL != m_targetType);
        // The parser fills the date fields in place through references, so no copy follows.
        case TDW_SQL_TYPE_DATE:
        {
            TDWDate& date = *static_cast<TDWDate*>(io_target);
            return StringTypesConversion::StringToDate(in_text, in_length, true, date.Year, date.Month, date.Day,
                                                       io_listener);
        }
        // Here m_precision is the column's precision, handed on for the fraction of the second;
        // the timestamp case does the same.
        case TDW_SQL_TYPE_TIME:
        {
            TDWTime& time = *static_cast<TDWTime*>(io_target);
            return StringTypesConversion::StringToTime(in_text, in_length, true, m_precision, time.Hour,
                                                       time.Minute, time.Second, time.Fraction, io_listener);
        }
        case TDW_SQL_TYPE_TIMESTAMP:
            return StringTypesConversion::StringToTimestamp(in_text, in_length, true, m_precision,
                                                            static_cast<TDWTimestamp*>(io_target), io_listener);
        case TDW_SQL_GUID:
            return StringTypesConversion::ConvertCharToSqlGuid(in_text, in_length, static_cast<TDWGuid*>(io_target),
                                                               io_targetLength, io_listener);
        default:
            // The table gives this rule no other target.
            io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
    }
}

}  // namespace Support
}  // namespace Orlek
