// Fetched bytes handed to applications: as hexadecimal text and as a byte copy.
#include "Conversion/Common/BinaryTypesConversion.h"

#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include <cstring>
#include <vector>

namespace Orlek
{
namespace Support
{

namespace
{

// The digits of the first in_digits / 2 bytes.
void WriteHexDigits(const void* in_source, std::int64_t in_digits, char* out_text)
{
    // The digit count is halved to whole bytes, so callers pass an even number; an odd one would
    // lose its last digit.
    TypeConverter::ConvertToHexString(static_cast<const std::uint8_t*>(in_source),
                                      static_cast<std::uint64_t>(in_digits / 2), out_text, false);
}

// The digits that fit with a terminator in in_room characters: all, or an
// even count (whole bytes).
std::int64_t FittingDigits(std::int64_t in_digits, std::int64_t in_room)
{
    if (in_digits + 1 <= in_room)
    {
        return in_digits;
    }
    // One character goes to the terminator and an odd remainder is rounded down, so no byte is
    // shown by half: 8 digits in 8 characters give 7, then 6. A room of 0 or 1 gives 0.
    const std::int64_t fitting = in_room - 1;
    return fitting > 0 ? fitting - fitting % 2 : 0;
}

}  // namespace

void BinaryTypesConversion::ConvertToChar(const void* in_source, std::int64_t in_sourceLength,
                                          char* io_target, std::int64_t& io_length,
                                          IConversionListener& io_listener)
{
    // The room has to be taken before io_length is overwritten with the full text length, which a
    // length query receives too.
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_length);
    const std::int64_t digits = 2 * PrimitiveTypesConversion::GetBufferRoom(in_sourceLength);
    io_length = digits;
    if (nullptr == io_target)
    {
        return;
    }
    // Four bytes make 8 digits. In a room of 8 the test 9 > 8 posts the warning, six digits and
    // the NUL are written, and io_length stays 8.
    if (digits + 1 > room || in_sourceLength < 0)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    // With no room at all, even the NUL would fall outside the buffer; the warning has already
    // been posted.
    if (0 == room)
    {
        return;
    }
    const std::int64_t kept = FittingDigits(digits, room);
    WriteHexDigits(in_source, kept, io_target);
    io_target[kept] = '\0';
}

void BinaryTypesConversion::ConvertToWChar(const void* in_source, std::int64_t in_sourceLength,
                                           void* io_target, std::int64_t& io_length, EncodingType in_encoding,
                                           IConversionListener& io_listener)
{
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_length);
    const std::int64_t digits = 2 * PrimitiveTypesConversion::GetBufferRoom(in_sourceLength);
    io_length = digits * unit;
    if (nullptr == io_target)
    {
        return;
    }
    if (unit * (digits + 1) > room || in_sourceLength < 0)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
    // Less than one code unit cannot hold even the terminator.
    if (room < unit)
    {
        return;
    }
    // The division turns bytes into characters and ignores a partial unit: 9 bytes of two-byte
    // units are 4 characters, so 2 of 8 digits are kept beside the terminator.
    const std::int64_t kept = FittingDigits(digits, room / unit);
    // The extra element keeps the vector non-empty when no digit fits.
    std::vector<char> text(static_cast<std::size_t>(kept) + 1);
    WriteHexDigits(in_source, kept, text.data());
    ORLEK_ASSERT(Platform::s_platform);
    Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(text.data(), kept, io_target, room,
                                                                        in_encoding, true);
}

void VariableTypesConversion::ConvertSqlToCIdent(const void* in_source, std::int64_t in_sourceLength,
                                                 void* io_target, std::int64_t& io_length,
                                                 IConversionListener& io_listener)
{
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_length);
    const std::int64_t length = PrimitiveTypesConversion::GetBufferRoom(in_sourceLength);
    io_length = length;
    if (nullptr == io_target)
    {
        return;
    }
    // A 10-byte value in a 4-byte buffer copies 4 bytes, still reports 10 and posts the warning.
    const std::int64_t copied = length > room ? room : length;
    std::memcpy(io_target, in_source, static_cast<std::size_t>(copied));
    if (length > room || in_sourceLength < 0)
    {
        io_listener.Post(MAKE_STRING_TRUNCATION());
    }
}

}  // namespace Support
}  // namespace Orlek
