// Wide text read as SQL values: narrowed to one byte per code unit, then read
// by the narrow parsers.
#include "Conversion/Common/StringTypesConversion.h"
#include "Conversion/Common/TextScanning.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

namespace Orlek
{
namespace Support
{

namespace
{

// Runs the narrow parser on the narrowed text, or posts an invalid character
// value when a code unit does not fit in one byte.
template <typename Parse>
void ReadNarrowed(const void* in_text, std::int64_t in_length, EncodingType in_encoding,
                  IConversionListener& io_listener, Parse in_parse)
{
    // narrow owns the characters that the parser reads, so in_parse must be done with its pointer
    // before this function returns.
    const NarrowedText narrow(in_text, in_length, in_encoding);
    // The parser is not run on text that cannot be narrowed, so its outputs keep the values the
    // caller gave them.
    if (!narrow.IsValid())
    {
        io_listener.Post(MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return;
    }
    // The length passed on counts characters, not the bytes of in_length: a timestamp escape of 26
    // two-byte units arrives as 52 bytes and still meets the parser's test for 26.
    in_parse(narrow.GetText(), narrow.GetLength());
}

}  // namespace

// The lambda captures by reference, which holds because ReadNarrowed calls it before returning.
// Text that cannot be narrowed is posted as an invalid character value, while ConvertCharToBit
// posts empty or special text as out of range.
void StringTypesConversion::ConvertWCharToBit(const void* in_text, std::int64_t in_length,
                                              EncodingType in_encoding, std::uint8_t& out_value,
                                              IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        ConvertCharToBit(in_narrow, in_count, out_value, io_listener);
    });
}

// io_targetLength brings the room in bytes and takes the stored count. With a null target the
// digits are only checked.
void StringTypesConversion::ConvertCWCharToSqlBinary(const void* in_text, std::int64_t in_length,
                                                     EncodingType in_encoding, void* io_target,
                                                     std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        // With false for in_reportWholeLength a cut shows as a negative count: 0x414243 into room
        // for 2 bytes stores 41 and 42 and gives -2.
        ConvertHexaStringToBinary(in_narrow, in_count, io_target, io_targetLength, false, io_listener);
    });
}

bool StringTypesConversion::ConvertCWCharToSqlExactNumeric(const void* in_text, std::int64_t in_length,
                                                           EncodingType in_encoding, std::int16_t in_precision,
                                                           std::int16_t in_scale, TDWExactNumericType& out_value,
                                                           IConversionListener& io_listener)
{
    // Starts false because the lambda may not run. A failed narrowing then returns false, just as
    // a refused number does.
    bool isStored = false;
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        isStored =
            ConvertCCharToSqlExactNumeric(in_narrow, in_count, in_precision, in_scale, out_value, io_listener);
    });
    return isStored;
}

// in_isErrorMode decides how a lost fraction is posted: 2.5 is stored as 2 in both modes, with a
// string truncation error in error mode and a fractional truncation otherwise.
template <typename T>
void StringTypesConversion::ConvertWCharToSqlNum(const void* in_text, std::int64_t in_length,
                                                 EncodingType in_encoding, bool in_isErrorMode, T& out_value,
                                                 IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        StringToInteger<T>(in_narrow, in_count, in_isErrorMode, out_value, io_listener);
    });
}

// StringToInteger is defined in TextToNumber.cpp, so this file links to the instantiations made
// there. Both use ORLEK_TEXT_INTEGER_TYPES, which keeps the two sets of types the same.
#define ORLEK_WIDE_TO_INTEGER(T)                                                                          \
    template void StringTypesConversion::ConvertWCharToSqlNum<T>(const void*, std::int64_t, EncodingType, \
                                                                bool, T&, IConversionListener&);
ORLEK_TEXT_INTEGER_TYPES(ORLEK_WIDE_TO_INTEGER)
#undef ORLEK_WIDE_TO_INTEGER

void StringTypesConversion::ConvertWCharToApproxNum(const void* in_text, std::int64_t in_length,
                                                    EncodingType in_encoding, void* io_target,
                                                    std::int64_t& io_targetLength, IConversionListener& io_listener,
                                                    bool in_isDouble)
{
    // io_targetLength is the room in bytes and must cover a double, or a float when in_isDouble is
    // false. With less room nothing is stored.
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        ConvertCharToApproxNum(in_narrow, in_count, io_target, io_targetLength, io_listener, in_isDouble);
    });
}

// On success io_targetLength becomes 20 whether or not out_guid is null. On a refusal, in
// narrowing or in parsing, both outputs stay unchanged.
void StringTypesConversion::ConvertWCharToSqlGuid(const void* in_text, std::int64_t in_length,
                                                  EncodingType in_encoding, TDWGuid* out_guid,
                                                  std::int64_t& io_targetLength, IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        ConvertCharToSqlGuid(in_narrow, in_count, out_guid, io_targetLength, io_listener);
    });
}

// The narrowed text keeps its blanks, so the rule of StringToDate still holds: an escape behind
// leading blanks is not recognised, while blanks before a plain date are trimmed.
void StringTypesConversion::ConvertWCharToSqlDate(const void* in_text, std::int64_t in_length,
                                                  EncodingType in_encoding, bool in_isErrorMode,
                                                  std::int16_t& out_year, std::uint16_t& out_month,
                                                  std::uint16_t& out_day, IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        StringToDate(in_narrow, in_count, in_isErrorMode, out_year, out_month, out_day, io_listener);
    });
}

// At precision 3, 10:20:30.1239 has a fraction of 123900000. Outside error mode it is cut to
// 123000000 with a fractional truncation; in error mode it stays whole and a field overflow is
// posted.
void StringTypesConversion::ConvertWCharToSqlTime(const void* in_text, std::int64_t in_length,
                                                  EncodingType in_encoding, bool in_isErrorMode,
                                                  std::int16_t in_precision, std::uint16_t& out_hour,
                                                  std::uint16_t& out_minute, std::uint16_t& out_second,
                                                  std::uint32_t& out_fraction, IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        StringToTime(in_narrow, in_count, in_isErrorMode, in_precision, out_hour, out_minute, out_second,
                     out_fraction, io_listener);
    });
}

// out_value may be null. The text is then parsed into a scratch value and only the posts remain.
void StringTypesConversion::ConvertWCharToSqlTimestamp(const void* in_text, std::int64_t in_length,
                                                       EncodingType in_encoding, bool in_isErrorMode,
                                                       std::int16_t in_precision, TDWTimestamp* out_value,
                                                       IConversionListener& io_listener)
{
    ReadNarrowed(in_text, in_length, in_encoding, io_listener, [&](const char* in_narrow, std::int64_t in_count) {
        StringToTimestamp(in_narrow, in_count, in_isErrorMode, in_precision, out_value, io_listener);
    });
}

}  // namespace Support
}  // namespace Orlek
