// Hashes, message authentication codes and text encodings of binary data.
#pragma once

#include <string>

#include "AwsCore/Utils/Array.h"

namespace Aws
{
namespace Utils
{
class HashingUtils
{
public:
    // A 32-bit hash of a NUL-terminated text, for comparing names against precomputed values.
    static int HashString(const char* in_text);

    static std::string Base64Encode(const ByteBuffer& in_data);
    // Decodes standard Base64 (padding optional, white space ignored); empty for malformed text.
    static ByteBuffer Base64Decode(const std::string& in_text);
    static std::string HexEncode(const ByteBuffer& in_data);
    // Decodes hexadecimal text; empty for malformed text.
    static ByteBuffer HexDecode(const std::string& in_text);

    static ByteBuffer CalculateSHA256(const std::string& in_data);
    static ByteBuffer CalculateSHA256(const ByteBuffer& in_data);
    static ByteBuffer CalculateSHA256HMAC(const ByteBuffer& in_toSign, const ByteBuffer& in_secret);
};
}  // namespace Utils
}  // namespace Aws
