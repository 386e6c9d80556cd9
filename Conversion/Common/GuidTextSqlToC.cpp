// Fetched GUIDs written into application wide-character buffers.
#include "Conversion/Common/GuidTypesConversion.h"

#include "Conversion/Common/PrimitiveTypesConversion.h"
#include "Support/ConversionResult.h"
#include "Support/EncodingInfo.h"
#include "Support/IConversionListener.h"
#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/TDWGuid.h"

namespace Orlek
{
namespace Support
{

// Checks the room for the text and its terminator before changing anything, then sets io_length,
// and only then converts. The room check also applies to a null target, which therefore needs a
// sufficient length to get the text's size back.
void GuidTypesConversion::ConvertGuidToWChar(const TDWGuid& in_guid, void* io_target, std::int64_t& io_length,
                                             EncodingType in_encoding, IConversionListener& io_listener)
{
    const std::int64_t textLength = 36;
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::int64_t room = PrimitiveTypesConversion::GetBufferRoom(io_length);
    // The terminator needs room but is not reported: with two-byte units 74 bytes are required and
    // io_length becomes 72.
    if ((textLength + 1) * unit > room)
    {
        io_listener.Post(MAKE_NUMERIC_OUT_OF_RANGE(TCO_INVALID));
        return;
    }
    io_length = textLength * unit;
    if (nullptr == io_target)
    {
        return;
    }
    char text[textLength + 1];
    in_guid.ToCharArray(text, true);
    // The converter is reached through the platform object, which must be set up before the first
    // GUID is fetched.
    ORLEK_ASSERT(Platform::s_platform);
    Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(text, textLength, io_target, room,
                                                                        in_encoding, true);
}

}  // namespace Support
}  // namespace Orlek
