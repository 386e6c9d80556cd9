#pragma once

#include "Support/EncodingType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Static facts about an encoding: converter name, unit sizes and bounds.
class EncodingInfo
{
public:
    // The ICU converter name; a value outside 0..ENC_MAX aborts.
    static const char* GetEncodingName(EncodingType in_encoding);

    // 2 for UTF-16, 4 for UTF-32, 1 for everything else (ENC_INVALID included).
    static std::uint8_t GetNumBytesInCodeUnit(EncodingType in_encoding);

    // The most code units one code point takes; 2 outside the table.
    static std::uint8_t GetMaxCodeUnitsInCodePoint(EncodingType in_encoding);

    static std::uint8_t GetMaxBytesInCodePoint(EncodingType in_encoding);

    // Upper bound of the bytes a text of in_numBytes bytes can take after
    // conversion; saturates at the largest 64-bit value.
    static std::uint64_t GetMaxBytesAfterConversion(std::uint64_t in_numBytes, EncodingType in_source,
                                                    EncodingType in_target);

    static bool IsAsciiCompatible(EncodingType in_encoding);

    // Byte length of a NUL-terminated text, without the terminator.
    static std::int64_t GetNullTerminatedStringLength(const void* in_text, EncodingType in_encoding);
};

}  // namespace Support
}  // namespace Orlek
