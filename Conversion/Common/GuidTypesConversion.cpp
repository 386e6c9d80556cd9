// GUIDs written as SQL text.
#include "Conversion/Common/GuidTypesConversion.h"

#include "Conversion/Common/AsciiText.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/TDWGuid.h"

namespace Orlek
{
namespace Support
{

namespace
{

const std::int64_t GUID_TEXT_LENGTH = 36;

// Shared by the narrow and wide forms, which differ only in the bytes per character. The text has
// a fixed length, so the room can be judged before the GUID is formatted.
void WriteGuid(const TDWGuid& in_guid, void* io_target, std::int64_t& io_length, bool in_isWide,
               EncodingType in_encoding, IConversionListener& io_listener)
{
    const std::int64_t unit = in_isWide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
    // Kept in a copy because io_length is overwritten with the text's size before the writer needs
    // the room.
    const std::int64_t room = io_length;
    // No terminator is counted: 36 bytes are enough for narrow text and 72 for two-byte units. A
    // null target must pass this test too.
    if (room < GUID_TEXT_LENGTH * unit)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    io_length = GUID_TEXT_LENGTH * unit;
    if (nullptr == io_target)
    {
        return;
    }
    // The extra character is space for a terminator, while only the 36 characters of the text are
    // passed on.
    char text[GUID_TEXT_LENGTH + 1];
    in_guid.ToCharArray(text, true);
    if (!WriteAsciiText(text, GUID_TEXT_LENGTH, io_target, room, in_isWide, in_encoding))
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
    }
}

}  // namespace

void GuidTypesConversion::ConvertGuidToSqlChar(const TDWGuid& in_guid, char* io_target,
                                               std::int64_t& io_length, IConversionListener& io_listener)
{
    WriteGuid(in_guid, io_target, io_length, false, ENC_UTF8, io_listener);
}

// The source length is left unnamed and unused, because the text is always 36 characters.
void GuidTypesConversion::ConvertGuidToSqlWChar(const TDWGuid& in_guid, std::int64_t, void* io_target,
                                                std::int64_t& io_length, EncodingType in_encoding,
                                                IConversionListener& io_listener)
{
    WriteGuid(in_guid, io_target, io_length, true, in_encoding, io_listener);
}

}  // namespace Support
}  // namespace Orlek
