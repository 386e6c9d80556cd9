// SQL character values into numbers, bits, dates, times, GUIDs, binaries and other character types, through
// the shared text parsers.
#include "Conversion/SqlToSql/SqlToSqlCharacterRules.h"

#include "Conversion/Common/SingleRowConversionListener.h"
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/SqlToSql/SqlToSqlCells.h"
#include "Conversion/SqlToSql/SqlToSqlSourceText.h"
#include "Support/EncodingInfo.h"
#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"

#include <algorithm>
#include <cstring>

namespace Orlek
{
namespace Support
{

namespace
{

// What a parser of this family does with the source text.
enum TextTarget
{
    // The integer and approximate targets span several value types, so they also need the
    // SqlValueKind that travels with them. For the other targets this value alone settles how the
    // text is read.
    TT_INTEGER,
    TT_APPROX,
    TT_BIT,
    TT_EXACT,
    TT_DATE,
    TT_TIME,
    TT_TIMESTAMP,
    TT_GUID,
    TT_BINARY
};

// Turns the run-time kind into a typed reference, so that the parser works on the target's own
// integer type. out_value must point to storage of that type, since the parsed value is written
// straight through it.
void ParseInteger(SqlValueKind in_kind, const char* in_text, std::int64_t in_length, void* out_value,
                  IConversionListener& io_listener)
{
    switch (in_kind)
    {
        case SVK_INT8:
            return StringTypesConversion::StringToInteger(in_text, in_length, false,
                                                          *static_cast<std::int8_t*>(out_value), io_listener);
        case SVK_UINT8:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::uint8_t*>(out_value), io_listener);
        case SVK_INT16:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::int16_t*>(out_value), io_listener);
        case SVK_UINT16:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::uint16_t*>(out_value), io_listener);
        case SVK_INT32:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::int32_t*>(out_value), io_listener);
        case SVK_UINT32:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::uint32_t*>(out_value), io_listener);
        case SVK_INT64:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::int64_t*>(out_value), io_listener);
        // Any kind not listed above is treated as an unsigned 64-bit integer, so a caller must
        // pass integer kinds only and have eight bytes ready for this case.
        default:
            return StringTypesConversion::StringToInteger(
                in_text, in_length, false, *static_cast<std::uint64_t*>(out_value), io_listener);
    }
}

// The mantissa's digits, leading zeros included, up to the exponent mark.
std::int16_t CountMantissaDigits(const char* in_first, const char* in_last)
{
    // in_last points at the last character and not past it, hence the <= in the loop. For
    // -012.50E3 the sign and the point are skipped, the digits 0, 1, 2, 5 and 0 are counted, and
    // the E ends the loop with 5.
    std::int16_t count = 0;
    for (const char* cursor = in_first; cursor <= in_last; ++cursor)
    {
        if (*cursor >= '0' && *cursor <= '9')
        {
            ++count;
        }
        else if ('+' != *cursor && '-' != *cursor && '.' != *cursor)
        {
            break;
        }
    }
    return count;
}

// Works in two steps: the text becomes a numeric in a local, then ConvertNumeric fits it to the
// precision and scale in the target's metadata, helped by the number of digits that were written.
AutoPtr<ConversionResult> ParseExact(const char* in_text, std::int64_t in_length, SqlData& io_target)
{
    TDWExactNumericType value;
    SingleRowConversionListener listener;
    const char* first = nullptr;
    const char* last = nullptr;
    const bool isRead = StringTypesConversion::DoConvertCharToSqlExactNumeric(in_text, in_length, value,
                                                                              listener, first, last);
    // The target buffer is still untouched at this point, since the value was read into a local.
    if (listener.HasResult() || !isRead)
    {
        return listener.TakeResult();
    }
    return ExactNumToExactNumCvt::ConvertNumeric(value, CountMantissaDigits(first, last),
                                                 *static_cast<TDWExactNumericType*>(io_target.GetBuffer()),
                                                 *io_target.GetMetadata());
}

// Hexadecimal text, two characters a byte; an odd last character is ignored.
// A target that cannot grow keeps what fits, with 01004.
AutoPtr<ConversionResult> ParseBinary(const char* in_text, std::int64_t in_length, SqlData& io_target)
{
    // A 0x prefix is refused rather than skipped; the digits must start at the first character.
    if (in_length >= 2 && '0' == in_text[0] && ('x' == in_text[1] || 'X' == in_text[1]))
    {
        return INVALID_CHAR_VAL_FOR_CAST();
    }
    // Integer division drops the odd character, so ABC counts as one byte.
    const std::int64_t valueLength = in_length / 2;
    io_target.SetConvertedLength(valueLength);
    io_target.SetLength(static_cast<std::uint32_t>(valueLength));
    // The length is read back after SetLength because a target may hold less than was asked for.
    // A1B2C3 needs 3 bytes; if the target reports 2, room is 2, while the converted length stays
    // at the full 3.
    std::int64_t room = std::min<std::int64_t>(io_target.GetLength(), valueLength);
    // Handled apart from the parser: empty or one-character text is a success with no bytes,
    // whereas a target without room for a longer text has lost everything and reports truncation.
    if (0 == room)
    {
        return valueLength > 0 ? STRING_TRUNCATION_CONV_RESULT() : AutoPtr<ConversionResult>();
    }
    SingleRowConversionListener listener;
    StringTypesConversion::ConvertHexaStringToBinary(in_text, in_length, io_target.GetBuffer(), room, true,
                                                     listener);
    return listener.TakeResult();
}

// A GUID text that cannot be read is out of range between SQL types, an
// invalid character value from an application.
AutoPtr<ConversionResult> ParseGuid(const char* in_text, std::int64_t in_length, bool in_isApplicationText,
                                    TDWGuid* out_guid)
{
    // The listener only shows whether the parser complained. What it posted is dropped and
    // replaced by the result that suits the caller.
    SingleRowConversionListener listener;
    std::int64_t length = sizeof(TDWGuid);
    StringTypesConversion::ConvertCharToSqlGuid(in_text, in_length, out_guid, length, listener);
    if (!listener.HasResult())
    {
        return AutoPtr<ConversionResult>();
    }
    return in_isApplicationText ? INVALID_CHAR_VAL_FOR_CAST() : NUMERIC_OUT_OF_RANGE_CONV_RESULT(TCO_INVALID);
}

// Gives the length reported for targets whose size does not depend on the text. TT_BINARY falls to
// the default of 0, and ConvertText does not ask for it.
std::uint32_t GetFixedSize(TextTarget in_target, SqlValueKind in_kind)
{
    switch (in_target)
    {
        case TT_INTEGER:
        case TT_APPROX:
            return GetNumberWidth(in_kind);
        case TT_BIT:
            return 1;
        case TT_EXACT:
            return sizeof(TDWExactNumericType);
        case TT_DATE:
            return sizeof(TDWDate);
        case TT_TIME:
            return sizeof(TDWTime);
        case TT_TIMESTAMP:
            return sizeof(TDWTimestamp);
        case TT_GUID:
            return sizeof(TDWGuid);
        default:
            return 0;
    }
}

// Sends the text to the parser for the target. Most parsers write straight into the target buffer
// and report through the shared listener. The exact, GUID and binary cases return at once, because
// their helpers use listeners of their own and shape the result themselves.
AutoPtr<ConversionResult> ParseText(TextTarget in_target, SqlValueKind in_kind, const char* in_text,
                                    std::int64_t in_length, SqlData& io_target)
{
    void* value = io_target.GetBuffer();
    // Only the time and timestamp cases use this precision here; ParseExact reads the metadata
    // itself.
    const std::int16_t precision = io_target.GetMetadata()->GetPrecision();
    SingleRowConversionListener listener;
    switch (in_target)
    {
        case TT_INTEGER:
            ParseInteger(in_kind, in_text, in_length, value, listener);
            break;
        case TT_APPROX:
        {
            // The width comes from the kind, and the last argument tells the parser whether to
            // store a double or the narrower type, so the two must agree.
            std::int64_t length = GetNumberWidth(in_kind);
            StringTypesConversion::ConvertCharToApproxNum(in_text, in_length, value, length, listener,
                                                          SVK_DOUBLE == in_kind);
            break;
        }
        case TT_BIT:
            StringTypesConversion::ConvertCharToBit(in_text, in_length, *static_cast<std::uint8_t*>(value),
                                                    listener);
            break;
        case TT_EXACT:
            return ParseExact(in_text, in_length, io_target);
        case TT_DATE:
        {
            TDWDate& date = *static_cast<TDWDate*>(value);
            StringTypesConversion::StringToDate(in_text, in_length, false, date.Year, date.Month, date.Day,
                                                listener);
            break;
        }
        case TT_TIME:
        {
            TDWTime& time = *static_cast<TDWTime*>(value);
            StringTypesConversion::StringToTime(in_text, in_length, false, precision, time.Hour, time.Minute,
                                                time.Second, time.Fraction, listener);
            break;
        }
        case TT_TIMESTAMP:
            StringTypesConversion::StringToTimestamp(in_text, in_length, false, precision,
                                                     static_cast<TDWTimestamp*>(value), listener);
            break;
        case TT_GUID:
            return ParseGuid(in_text, in_length, false, static_cast<TDWGuid*>(value));
        case TT_BINARY:
            return ParseBinary(in_text, in_length, io_target);
    }
    // With nothing posted to the listener, this is the result of a successful conversion.
    return listener.TakeResult();
}

// The common entry for all the text parsers of this family. The kind matters only for numbers; for
// the other targets it merely accompanies the call.
AutoPtr<ConversionResult> ConvertText(TextTarget in_target, SqlValueKind in_kind, SqlData& in_source,
                                      SqlData& io_target)
{
    // When BeginConversion returns false there is nothing left to convert, and the empty result
    // counts as success.
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // The size of a binary value follows from the text, so ParseBinary sets it once the number of
    // digits is known.
    if (TT_BINARY != in_target)
    {
        io_target.SetConvertedLength(GetFixedSize(in_target, in_kind));
    }
    const SqlTypeMetadata& metadata = *in_source.GetMetadata();
    return WithSourceText(in_source.GetBuffer(), in_source.GetLength(), metadata.IsWideType(),
                          metadata.GetEncoding(),
                          [&](const char* in_text, std::int64_t in_length)
                          { return ParseText(in_target, in_kind, in_text, in_length, io_target); });
}

// The GUID path for text held in an application buffer. It differs from ConvertText in where the
// text starts, in its encoding and in the error given for unreadable text.
AutoPtr<ConversionResult> ConvertApplicationTextToGuid(bool in_isWide, SqlCData& in_source,
                                                       SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    io_target.SetConvertedLength(sizeof(TDWGuid));
    TDWGuid* guid = static_cast<TDWGuid*>(io_target.GetBuffer());
    // The text begins at an offset into the buffer. Its encoding is the driver manager's and its
    // width comes from the caller, where the SQL-side path takes both from the source metadata.
    return WithSourceText(in_source.GetBuffer() + in_source.GetOffset(), in_source.GetDataLength(), in_isWide,
                          orlek_wstring::s_driverManagerEncoding,
                          [&](const char* in_text, std::int64_t in_length)
                          { return ParseGuid(in_text, in_length, true, guid); });
}

// Between equal encodings the bytes are copied; a target that cannot grow
// keeps what fits, with 01004.
AutoPtr<ConversionResult> CopyBytes(SqlData& in_source, SqlData& io_target)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const std::uint32_t length = in_source.GetLength();
    // The target is asked for the full length first, and GetLength below tells what it really
    // holds. With 10 source bytes and a target of 8, 8 bytes are copied, the converted length
    // stays 10 and truncation is reported.
    io_target.SetLength(length);
    io_target.SetConvertedLength(length);
    const std::uint32_t kept = std::min(length, io_target.GetLength());
    // Skips the copy when there is nothing to move, so neither buffer pointer is used for an empty
    // value.
    if (kept > 0)
    {
        std::memcpy(io_target.GetBuffer(), in_source.GetBuffer(), kept);
    }
    return kept < length ? STRING_TRUNCATION_CONV_RESULT() : AutoPtr<ConversionResult>();
}

// Converts between two different encodings in three steps: reserve the worst-case length, convert,
// then set the length to what was written. io_converter is the calling object's member, taken by
// reference, so what the helper leaves in it is still there for the next value.
AutoPtr<ConversionResult> Transcode(SqlData& in_source, SqlData& io_target,
                                    AutoPtr<IWStreamConverter>& io_converter)
{
    if (!BeginConversion(in_source, io_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const EncodingType sourceEncoding = in_source.GetMetadata()->GetEncoding();
    const EncodingType targetEncoding = io_target.GetMetadata()->GetEncoding();
    // A code unit may take several bytes, so the byte length is divided by the unit size: 10 bytes
    // of UTF-16 are 5 units.
    const std::int64_t units = in_source.GetLength() / EncodingInfo::GetNumBytesInCodeUnit(sourceEncoding);
    // Assumes that every source unit is a code point of its own and needs the most units the
    // target encoding can take. Five UTF-16 units going to an encoding of up to four one-byte
    // units per code point reserve 5 * 4 * 1 = 20 bytes.
    io_target.SetLength(
        static_cast<std::uint32_t>(units * EncodingInfo::GetMaxCodeUnitsInCodePoint(targetEncoding) *
                                   EncodingInfo::GetNumBytesInCodeUnit(targetEncoding)));
    std::int64_t written = 0;
    SingleRowConversionListener listener;
    // With empty text or no target buffer the helper is not called, written stays 0, and both
    // lengths below become 0.
    if (units > 0 && nullptr != io_target.GetBuffer())
    {
        StringTypesConversion::ConvertCharHelper(in_source.GetBuffer(), in_source.GetLength(), sourceEncoding,
                                                 io_target.GetBuffer(), io_target.GetLength(), targetEncoding,
                                                 &written, nullptr, false, io_converter, listener);
    }
    // Replaces the worst-case length from above; without this the target would report bytes that
    // were never written.
    io_target.SetLength(static_cast<std::uint32_t>(written));
    io_target.SetConvertedLength(written);
    return listener.TakeResult();
}

}  // namespace

// Serves binary to binary as well as character types of equal encoding, as neither needs to look
// at the bytes.
AutoPtr<ConversionResult> IdentVarLenCvt::Convert(SqlData& in_source, SqlData& io_target)
{
    return CopyBytes(in_source, io_target);
}

// The two classes run the same code, because Transcode takes both encodings from the metadata. P
// has no influence on the conversion.
ORLEK_SQLTOSQL_BODY((typename P), CharToCharCvt, (P), Transcode(in_source, io_target, m_converter))
ORLEK_SQLTOSQL_BODY((typename P), WCharToWCharCvt, (P), Transcode(in_source, io_target, m_converter))

template class CharToCharCvt<unsigned char*>;
// These two classes are instantiated by hand because the cell list cannot do it: the character
// cells have a void Type, which the instantiation templates skip, and only the builder below names
// the classes.
template class WCharToWCharCvt<wchar_t*>;

// Chooses when the converter is built, so the encodings are compared once and not for each value.
// The choice rests on the metadata at that moment, and a converter must not be used for columns
// with other encodings.
AutoPtr<ISqlToSqlConverter> SqlToSqlIdentCharCvtBuilder(const SqlTypeMetadata& in_source,
                                                        const SqlTypeMetadata& in_target)
{
    if (in_source.GetEncoding() == in_target.GetEncoding())
    {
        return AutoPtr<ISqlToSqlConverter>(new IdentVarLenCvt());
    }
    // The width of the source only decides which class is created; both transcode in the same way.
    if (in_source.IsWideType())
    {
        return AutoPtr<ISqlToSqlConverter>(new WCharToWCharCvt<wchar_t*>());
    }
    return AutoPtr<ISqlToSqlConverter>(new CharToCharCvt<unsigned char*>());
}

// In each of these bodies the template parameter supplies at most a value kind. Whether the text
// is narrow or wide is read from the source metadata in ConvertText, which is why the narrow and
// wide classes can have identical bodies.
ORLEK_SQLTOSQL_BODY((typename T), CharToNumCvt, (T),
                    ConvertText(TT_INTEGER, SqlValueKindOf<T>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename T), WCharToNumCvt, (T),
                    ConvertText(TT_INTEGER, SqlValueKindOf<T>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename F), CharToApproxNumCvt, (F),
                    ConvertText(TT_APPROX, SqlValueKindOf<F>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename F), WCharToApproxNumCvt, (F),
                    ConvertText(TT_APPROX, SqlValueKindOf<F>::Value, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToBitCvt, (P), ConvertText(TT_BIT, SVK_UINT8, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), VarLenToBinCvt, (P),
                    ConvertText(TT_BINARY, SVK_BINARY, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToExactNumCvt, (P),
                    ConvertText(TT_EXACT, SVK_EXACT, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToDateCvt, (P), ConvertText(TT_DATE, SVK_DATE, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToTimeCvt, (P), ConvertText(TT_TIME, SVK_TIME, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToTimestampCvt, (P),
                    ConvertText(TT_TIMESTAMP, SVK_TIMESTAMP, in_source, io_target))
ORLEK_SQLTOSQL_BODY((typename P), CharToGuidCvt, (P), ConvertText(TT_GUID, SVK_GUID, in_source, io_target))

template <typename P>
AutoPtr<ConversionResult> CharToGuidCvt<P>::Convert(SqlCData& in_source, SqlData& io_target)
{
    // Here P does matter: the application-side form takes the width of the text from the pointer
    // type, as it passes on no source metadata.
    return ConvertApplicationTextToGuid(SVK_WIDE == SqlValueKindOf<P>::Value, in_source, io_target);
}

// Whole, for their application-side forms, which no cell reaches.
template class CharToGuidCvt<char*>;
// An explicit instantiation compiles every member, including the SqlCData overload. The cell list
// would compile only the Convert that takes SqlData.
template class CharToGuidCvt<wchar_t*>;

// Its purpose is served when it is compiled: the expanded calls only take the addresses of
// converter functions, which forces their bodies to be generated. It has to stay below the bodies
// above so that they are visible to it.
void InstantiateSqlToSqlCharacterConverters()
{
#define SQLTOSQL_BLOCK(selector, sources, targets) \
    ORLEK_SQLTOSQL_INSTANTIATE(SSU_CHARACTER, selector, sources, targets)
#include "Conversion/SqlToSql/SqlToSqlCells.def"
}

}  // namespace Support
}  // namespace Orlek
