// Per-encoding facts: code units per code point and ASCII compatibility.
#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
// Most code units one code point takes, indexed by EncodingType.
extern const std::uint8_t g_maxCodeUnitsInCodePoint[ENC_MAX + 1];

// Whether the bytes 0x00..0x7F mean ASCII, indexed by EncodingType.
extern const bool g_asciiCompatible[ENC_MAX + 1];
}  // namespace Support
}  // namespace Orlek
