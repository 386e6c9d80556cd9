// ASCII text written into narrow or wide character buffers.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Writes in_count ASCII characters, as bytes or, when in_isWide, as code
// units of in_encoding, without a terminator. False when in_room bytes do
// not hold them; nothing useful is written then.
bool WriteAsciiText(const char* in_text, std::int64_t in_count, void* io_target, std::int64_t in_room,
                    bool in_isWide, EncodingType in_encoding);

}  // namespace Support
}  // namespace Orlek
