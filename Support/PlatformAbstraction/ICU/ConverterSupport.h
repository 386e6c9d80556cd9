// Helpers of the ICU-based stream converters: transcoder indexes and opening ICU converters.
#pragma once

#include "Support/EncodingType.h"

#include <unicode/ucnv.h>

#include <cstdint>

namespace Orlek
{
namespace Support
{
// The index that no code-unit transcoder has.
const std::uint32_t NO_TRANSCODER = 7;

// The code-unit transcoder index of an encoding: 96 ("ibm-5348") is
// Windows-1252, the values 0 to 6 are themselves, everything else has none.
std::uint32_t GetTranscoderIndex(EncodingType in_encoding);

// A new ICU converter under the encoding's name, owned by the caller; throws
// "ICUCreateUConverterErr" with that name when ICU cannot open one.
UConverter* OpenICUConverter(EncodingType in_encoding);
}  // namespace Support
}  // namespace Orlek
