// ASCII text written into narrow or wide character buffers.
#include "Conversion/Common/AsciiText.h"

#include "Support/EncodingInfo.h"
#include "Support/IWStringConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"

#include <cstring>

namespace Orlek
{
namespace Support
{

// The narrow branch counts one byte a character and ignores in_encoding, so a caller with a narrow
// target may pass ENC_INVALID.
bool WriteAsciiText(const char* in_text, std::int64_t in_count, void* io_target, std::int64_t in_room,
                    bool in_isWide, EncodingType in_encoding)
{
    if (!in_isWide)
    {
        if (in_count > in_room)
        {
            return false;
        }
        std::memcpy(io_target, in_text, static_cast<std::size_t>(in_count));
        return true;
    }
    // The room is in bytes: three characters in two-byte units need 6, and with a room of 5 the
    // converter is not called. No unit is counted for a terminator because none is written.
    if (in_count * EncodingInfo::GetNumBytesInCodeUnit(in_encoding) > in_room)
    {
        return false;
    }
    ORLEK_ASSERT(Platform::s_platform);
    return Platform::s_platform->GetWStringConverter()->ConvertFromASCIIString(in_text, in_count, io_target,
                                                                               in_room, in_encoding, false);
}

}  // namespace Support
}  // namespace Orlek
