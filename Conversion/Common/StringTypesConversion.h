// Character data copied and transcoded between encodings, and text read as SQL values.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IWStreamConverter.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class TDWExactNumericType;
struct TDWGuid;
struct TDWTimestamp;

// Lengths are in bytes. A text is never read past its length and need not be
// terminated. Problems are posted to the listener, never thrown. With error
// mode on (parameters) a cut fraction or time part is an error; off (fetched
// data) it is the warning 01S07.
class StringTypesConversion
{
public:
    // --- Character data between buffers ---

    // Copies text of one encoding (code units of N bytes) into an application's
    // buffer and appends one zero unit. A text that does not fit the capacity
    // with its terminator is cut and 01004 is posted: UTF-16 between code
    // units, so that the part fills the buffer (a surrogate pair may be
    // split), other encodings at a whole code point. io_targetLength receives
    // the whole source length; the return value is the number of bytes
    // stored. Without a target it only reports the length.
    template <int N>
    static std::int64_t CharIdenticalHelper(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                            std::int64_t& io_targetLength, std::int64_t in_capacity,
                                            EncodingType in_encoding, IConversionListener& io_listener)
    {
        return CopyIdenticalText(in_source, in_sourceLength, io_target, io_targetLength, in_capacity, N,
                                 in_encoding, io_listener, true);
    }

    // The same copy; a cut keeps whole code points unless in_cutsBetweenUnits
    // lets UTF-16 text be cut between units.
    static std::int64_t CopyIdenticalText(const void* in_source, std::int64_t in_sourceLength, void* io_target,
                                          std::int64_t& io_targetLength, std::int64_t in_capacity,
                                          std::uint8_t in_unitSize, EncodingType in_encoding,
                                          IConversionListener& io_listener, bool in_cutsBetweenUnits = false);

    // Transcodes text with a stream converter that it makes or reuses in
    // io_converter, writing at most in_capacity bytes (the terminator, when
    // asked, included) and whole code points only. out_written receives the
    // bytes stored, out_total (when given) the bytes of the whole converted
    // text. Posts 01004 when converted text was left over.
    static void ConvertCharHelper(const void* in_source, std::int64_t in_sourceLength,
                                  EncodingType in_sourceEncoding, void* io_target, std::int64_t in_capacity,
                                  EncodingType in_targetEncoding, std::int64_t* out_written,
                                  std::int64_t* out_total, bool in_terminate,
                                  AutoPtr<IWStreamConverter>& io_converter, IConversionListener& io_listener);

    // The largest cut of the text at or below in_room bytes that splits no
    // code point. in_room is a multiple of the code unit and below in_length.
    static std::int64_t CodePointCut(const std::uint8_t* in_text, std::int64_t in_length, std::int64_t in_room,
                                     EncodingType in_encoding);

    // --- Text to numbers ---

    // T: int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t.
    template <typename T>
    static void StringToInteger(const char* in_text, std::int64_t in_length, bool in_isErrorMode, T& out_value,
                                IConversionListener& io_listener);

    // in_isDouble: an 8-byte double target, else a 4-byte float. io_targetLength
    // is the room of the target and is left as it is.
    static void ConvertCharToApproxNum(const char* in_text, std::int64_t in_length, void* io_target,
                                       std::int64_t& io_targetLength, IConversionListener& io_listener,
                                       bool in_isDouble);

    static void ConvertCharToBit(const char* in_text, std::int64_t in_length, std::uint8_t& out_value,
                                 IConversionListener& io_listener);

    // Reads the trimmed text strictly; out_first and out_last point at its
    // first and last character. False when no value was read (posted).
    static bool DoConvertCharToSqlExactNumeric(const char* in_text, std::int64_t in_length,
                                               TDWExactNumericType& out_value, IConversionListener& io_listener,
                                               const char*& out_first, const char*& out_last);

    // Reads the text and fits it to the precision and scale; any dropped
    // non-zero digit is out of range. False when no value was stored.
    static bool ConvertCCharToSqlExactNumeric(const char* in_text, std::int64_t in_length, std::int16_t in_precision,
                                              std::int16_t in_scale, TDWExactNumericType& out_value,
                                              IConversionListener& io_listener);

    // --- Text to GUIDs, dates, times and bytes ---

    // The plain, braced or {guid '...'} form. io_targetLength becomes the size of
    // a TDWGuid when a GUID was stored.
    static void ConvertCharToSqlGuid(const char* in_text, std::int64_t in_length, TDWGuid* out_guid,
                                     std::int64_t& io_targetLength, IConversionListener& io_listener);

    static void StringToDate(const char* in_text, std::int64_t in_length, bool in_isErrorMode, std::int16_t& out_year,
                             std::uint16_t& out_month, std::uint16_t& out_day, IConversionListener& io_listener);

    // in_precision: the fraction digits the target keeps (0 to 9).
    static void StringToTime(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                             std::int16_t in_precision, std::uint16_t& out_hour, std::uint16_t& out_minute,
                             std::uint16_t& out_second, std::uint32_t& out_fraction,
                             IConversionListener& io_listener);

    static void StringToTimestamp(const char* in_text, std::int64_t in_length, bool in_isErrorMode,
                                  std::int16_t in_precision, TDWTimestamp* out_value,
                                  IConversionListener& io_listener);

    // Hexadecimal text, with an optional 0x, two digits a byte. io_targetLength
    // is the capacity on entry; on return the byte count: the whole value's
    // with in_reportWholeLength, else the bytes stored, negated after a cut.
    static void ConvertHexaStringToBinary(const char* in_text, std::int64_t in_length, void* io_target,
                                          std::int64_t& io_targetLength, bool in_reportWholeLength,
                                          IConversionListener& io_listener);

    // --- Wide text: narrowed to one byte per code unit, then read as above ---

    static void ConvertWCharToBit(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                  std::uint8_t& out_value, IConversionListener& io_listener);
    static void ConvertCWCharToSqlBinary(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                         void* io_target, std::int64_t& io_targetLength,
                                         IConversionListener& io_listener);
    static bool ConvertCWCharToSqlExactNumeric(const void* in_text, std::int64_t in_length,
                                               EncodingType in_encoding, std::int16_t in_precision,
                                               std::int16_t in_scale, TDWExactNumericType& out_value,
                                               IConversionListener& io_listener);
    template <typename T>
    static void ConvertWCharToSqlNum(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                     bool in_isErrorMode, T& out_value, IConversionListener& io_listener);
    static void ConvertWCharToApproxNum(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                        void* io_target, std::int64_t& io_targetLength,
                                        IConversionListener& io_listener, bool in_isDouble);
    static void ConvertWCharToSqlGuid(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                      TDWGuid* out_guid, std::int64_t& io_targetLength,
                                      IConversionListener& io_listener);
    static void ConvertWCharToSqlDate(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                      bool in_isErrorMode, std::int16_t& out_year, std::uint16_t& out_month,
                                      std::uint16_t& out_day, IConversionListener& io_listener);
    static void ConvertWCharToSqlTime(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                      bool in_isErrorMode, std::int16_t in_precision, std::uint16_t& out_hour,
                                      std::uint16_t& out_minute, std::uint16_t& out_second,
                                      std::uint32_t& out_fraction, IConversionListener& io_listener);
    static void ConvertWCharToSqlTimestamp(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                                           bool in_isErrorMode, std::int16_t in_precision,
                                           TDWTimestamp* out_value, IConversionListener& io_listener);
};

// The integer types the text parsers read, for the lists of their instantiations.
#define ORLEK_TEXT_INTEGER_TYPES(X) \
    X(std::int8_t)                  \
    X(std::uint8_t)                 \
    X(std::int16_t)                 \
    X(std::uint16_t)                \
    X(std::int32_t)                 \
    X(std::uint32_t)                \
    X(std::int64_t)                 \
    X(std::uint64_t)

#define ORLEK_STRING_TO_INTEGER(T)                                                                       \
    extern template void StringTypesConversion::StringToInteger<T>(const char*, std::int64_t, bool, T&, \
                                                                  IConversionListener&);                \
    extern template void StringTypesConversion::ConvertWCharToSqlNum<T>(                                 \
        const void*, std::int64_t, EncodingType, bool, T&, IConversionListener&);
ORLEK_TEXT_INTEGER_TYPES(ORLEK_STRING_TO_INTEGER)
#undef ORLEK_STRING_TO_INTEGER

}  // namespace Support
}  // namespace Orlek
