// Character data copied within one encoding or transcoded between two.
#include "Conversion/Common/StringTypesConversion.h"

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/IWStreamConverterFactory.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include "Support/EncodingInfo.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <limits>

namespace Orlek
{
namespace Support
{

namespace
{

// Copies text whose encoding stays the same and transcodes text whose encoding changes, posting a
// truncation when the target cannot take it all. The copy works out its room in whole code units
// and, unless told that units may be split apart, moves the cut back to the start of a character
// by a method chosen from the encoding. Transcoding uses a converter the caller keeps between
// calls: it is prepared, given the source and then the target, and output that does not fit is
// drained into a scratch buffer. Both paths can therefore report the full length when less is
// stored.
bool IsUtf8Continuation(std::uint8_t in_byte)
{
    return 0x80 == (in_byte & 0xC0);
}

// Reads in_text[in_room], the first byte left out, so in_room must be less than the text's length;
// CodePointCut ensures this. For the bytes 61 E2 82 AC and a room of 3, the cut steps back over AC
// and 82 to the lead byte E2 and returns 1.
std::int64_t Utf8Cut(const std::uint8_t* in_text, std::int64_t in_room, bool in_isCesu)
{
    std::int64_t cut = in_room;
    // A code point has at most three continuation bytes; more means the text
    // is not UTF-8 and the byte cut is as good as any.
    for (int step = 0; step < 3 && cut > 0 && IsUtf8Continuation(in_text[cut]); ++step)
    {
        --cut;
    }
    // Still on a continuation byte after three steps back, so no lead byte is in reach and the
    // original room is kept.
    if (cut > 0 && IsUtf8Continuation(in_text[cut]))
    {
        return in_room;
    }
    // CESU-8 writes a supplementary character as two three-byte surrogates.
    const bool endsOnHighSurrogate =
        in_isCesu && cut >= 3 && 0xED == in_text[cut - 3] && 0xA0 == (in_text[cut - 2] & 0xF0);
    // For ED A0 BD ED B8 80 and a room of 5 the loop stops at 3, between the two surrogates; the
    // three bytes before it are a high surrogate, so the cut becomes 0 and the pair stays
    // together.
    return endsOnHighSurrogate ? cut - 3 : cut;
}

// Expects an even in_room, which CopyIdenticalText provides by rounding down to whole units. Only
// the last unit kept matters: if it is a high surrogate, its partner lies beyond the cut and it is
// dropped too.
std::int64_t Utf16Cut(const std::uint8_t* in_text, std::int64_t in_room, bool in_isBigEndian)
{
    if (in_room < 2)
    {
        return in_room;
    }
    const std::uint8_t high = in_isBigEndian ? in_text[in_room - 2] : in_text[in_room - 1];
    // High surrogates are D800 to DBFF, so the upper byte with its low two bits masked off is D8.
    return (0xD8 == (high & 0xFC)) ? in_room - 2 : in_room;
}

// Other multi-byte encodings cannot be read backwards: the prefix is decoded
// and the bytes the decoder still holds are those of a split character.
std::int64_t DecodedCut(const std::uint8_t* in_text, std::int64_t in_room, EncodingType in_encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(EncodingInfo::GetEncodingName(in_encoding), &status);
    // Without a decoder for the encoding the plain byte cut stands.
    if (U_FAILURE(status))
    {
        return in_room;
    }
    const char* source = reinterpret_cast<const char*>(in_text);
    const char* const sourceEnd = source + in_room;
    UChar units[256];
    do
    {
        UChar* target = units;
        status = U_ZERO_ERROR;
        // The flush argument is false so that an incomplete character at the end stays pending in
        // the converter instead of being treated as an error. The decoded units are not used, so
        // each round overwrites them.
        ucnv_toUnicode(converter, &target, units + 256, &source, sourceEnd, nullptr, false, &status);
    } while (U_BUFFER_OVERFLOW_ERROR == status && source < sourceEnd);
    UErrorCode pendingStatus = U_ZERO_ERROR;
    const std::int32_t pending = U_SUCCESS(status) ? ucnv_toUCountPending(converter, &pendingStatus) : 0;
    ucnv_close(converter);
    // With a room of 7 and one byte pending, the cut is 6. A failed decode or an implausible count
    // leaves the room as it is.
    return (U_SUCCESS(pendingStatus) && pending > 0 && pending <= in_room) ? in_room - pending : in_room;
}

// Reuses the caller's converter when it handles this pair of encodings, resetting it first so that
// no state of the previous text carries over; otherwise a new one is attached to io_converter,
// which keeps it for later calls.
IWStreamConverter& PrepareConverter(AutoPtr<IWStreamConverter>& io_converter, EncodingType in_source,
                                    EncodingType in_target, bool in_terminate)
{
    if (!io_converter.IsNull() && io_converter->CanConvert(in_source, in_target))
    {
        io_converter->ReInitialize();
        return *io_converter;
    }
    ORLEK_ASSERT(Platform::s_platform);
    io_converter.Attach(
        Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(in_source, in_target,
                                                                                   in_terminate));
    return *io_converter;
}

// The bytes of the converted text still pending, measured in a small scratch.
std::int64_t CountPendingOutput(IWStreamConverter& io_converter)
{
    unsigned char scratch[1024];
    std::int64_t count = 0;
    while (io_converter.HasTargetDataLeft())
    {
        io_converter.SetTarget(scratch, sizeof(scratch));
        const std::int64_t written = io_converter.Convert(true);
        // A round that yields nothing ends the count, since the loop would otherwise never finish
        // while the converter still reports data.
        if (written <= 0)
        {
            break;
        }
        count += written;
    }
    return count;
}

}  // namespace

std::int64_t StringTypesConversion::CodePointCut(const std::uint8_t* in_text, std::int64_t in_length,
                                                 std::int64_t in_room, EncodingType in_encoding)
{
    // Nothing is cut here, and the cut functions may not look at in_text[in_room] when it lies
    // outside the text.
    if (in_room <= 0 || in_room >= in_length)
    {
        return in_room;
    }
    switch (in_encoding)
    {
        case ENC_UTF8:
        case ENC_CESU8:
            return Utf8Cut(in_text, in_room, ENC_CESU8 == in_encoding);
        case ENC_UTF16_LE:
        case ENC_UTF16_BE:
            return Utf16Cut(in_text, in_room, ENC_UTF16_BE == in_encoding);
        default:
            break;
    }
    // An encoding whose code points each take a single unit can be cut at any unit boundary; the
    // others need decoding from the start.
    const bool isMultiByte =
        EncodingInfo::GetMaxBytesInCodePoint(in_encoding) > EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    return isMultiByte ? DecodedCut(in_text, in_room, in_encoding) : in_room;
}

std::int64_t StringTypesConversion::CopyIdenticalText(const void* in_source, std::int64_t in_sourceLength,
                                                      void* io_target, std::int64_t& io_targetLength,
                                                      std::int64_t in_capacity, std::uint8_t in_unitSize,
                                                      EncodingType in_encoding, IConversionListener& io_listener,
                                                      bool in_cutsBetweenUnits)
{
    const std::int64_t length = in_sourceLength > 0 ? in_sourceLength : 0;
    // The full length in bytes, without a terminator, is reported before any cut, so a caller with
    // a null or short target learns what it needs.
    io_targetLength = length;
    if (nullptr == io_target)
    {
        return 0;
    }
    const std::int64_t unit = in_unitSize;
    std::int64_t stored = length;
    // One unit is reserved for the terminator. Testing the capacity first keeps the subtraction
    // from going below zero.
    if (in_capacity < unit || length > in_capacity - unit)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
        // Rounded down to whole units: a capacity of 7 with two-byte units gives (7 - 2) / 2 * 2 =
        // 4 bytes of text.
        const std::int64_t room = in_capacity < unit ? 0 : (in_capacity - unit) / unit * unit;
        const bool isUtf16 = (ENC_UTF16_LE == in_encoding) || (ENC_UTF16_BE == in_encoding);
        stored = (in_cutsBetweenUnits && isUtf16)
                     ? room
                     : CodePointCut(static_cast<const std::uint8_t*>(in_source), length, room, in_encoding);
    }
    std::uint8_t* target = static_cast<std::uint8_t*>(io_target);
    std::memcpy(target, in_source, static_cast<std::size_t>(stored));
    // A capacity below one code unit has no room for the terminator.
    if (in_capacity - stored >= unit)
    {
        std::memset(target + stored, 0, static_cast<std::size_t>(unit));
    }
    return stored;
}

void StringTypesConversion::ConvertCharHelper(const void* in_source, std::int64_t in_sourceLength,
                                              EncodingType in_sourceEncoding, void* io_target,
                                              std::int64_t in_capacity, EncodingType in_targetEncoding,
                                              std::int64_t* out_written, std::int64_t* out_total,
                                              bool in_terminate, AutoPtr<IWStreamConverter>& io_converter,
                                              IConversionListener& io_listener)
{
    IWStreamConverter& converter =
        PrepareConverter(io_converter, in_sourceEncoding, in_targetEncoding, in_terminate);
    converter.SetSource(in_source, in_sourceLength > 0 ? in_sourceLength : 0);

    std::int64_t written = 0;
    // A null or empty target skips the conversion, leaving all output to be counted as pending.
    if (nullptr != io_target && in_capacity > 0)
    {
        // The converter counts one target in 32 bits.
        const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
        converter.SetTarget(io_target, in_capacity < largest ? in_capacity : largest);
        written = converter.Convert(true);
    }
    // Must be asked before CountPendingOutput, which drains the converter. A null target is a
    // length query and never counts as cut.
    const bool isLeftOver = (nullptr != io_target) && converter.HasTargetDataLeft();
    const std::int64_t pending = (isLeftOver || nullptr == io_target || nullptr != out_total)
                                     ? CountPendingOutput(converter)
                                     : 0;
    // A target without room for a terminator stores nothing, yet text was cut
    // only when some output existed.
    if (isLeftOver && (written > 0 || pending > 0))
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    if (nullptr != out_written)
    {
        *out_written = written;
    }
    if (nullptr != out_total)
    {
        *out_total = written + pending;
    }
}

}  // namespace Support
}  // namespace Orlek
