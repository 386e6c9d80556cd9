#pragma once

#include "Support/EncodingType.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class SqlData;
}

namespace DSI
{

// The longest encoded code point that chunked output can split.
const std::int32_t ENCODINGINFO_MAX_BYTES_IN_CODEPOINT = 4;

// Writes one chunk of a value (from a byte offset, at most a maximum size,
// RETRIEVE_ALL_DATA for the rest) into a value cell that owns its buffer.
// Every output operation answers true when the value continues beyond the chunk.
class DSITypeUtilities
{
public:
    // Decodes length / 2 bytes into out_buffer, high nibble first.
    static void HexStringToBinary(const char* in_hexString, std::uint64_t in_length,
                                  unsigned char* out_buffer);

    static bool OutputVarBinaryData(const void* in_data, std::uint64_t in_length, Support::SqlData* io_data,
                                    std::int64_t in_offset, std::int64_t in_maxSize);

    // Offsets and sizes count bytes of the text in the cell's own encoding.
    static bool OutputConvertedStringData(const void* in_data, std::uint64_t in_length,
                                          Support::EncodingType in_encoding, Support::SqlData* io_data,
                                          std::int64_t in_offset, std::int64_t in_maxSize);

    static bool OutputWVarCharStringData(const Support::orlek_wstring* in_string, Support::SqlData* io_data,
                                         std::int64_t in_offset, std::int64_t in_maxSize);
    static bool OutputWVarCharStringData(const Support::orlek_wstring& in_string, Support::SqlData* io_data,
                                         std::int64_t in_offset, std::int64_t in_maxSize);
};

}  // namespace DSI
}  // namespace Orlek
