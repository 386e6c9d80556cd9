#include "AwsCore/Utils/HashingUtils.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace Aws
{
namespace Utils
{
namespace
{
const char* const s_base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char in_char)
{
    if (in_char >= 'A' && in_char <= 'Z')
    {
        return in_char - 'A';
    }
    if (in_char >= 'a' && in_char <= 'z')
    {
        return in_char - 'a' + 26;
    }
    if (in_char >= '0' && in_char <= '9')
    {
        return in_char - '0' + 52;
    }
    if (in_char == '+' || in_char == '-')
    {
        return 62;
    }
    if (in_char == '/' || in_char == '_')
    {
        return 63;
    }
    return -1;
}
}  // namespace

int HashingUtils::HashString(const char* in_text)
{
    if (!in_text)
    {
        return 0;
    }
    unsigned int hash = 0;
    for (const char* p = in_text; *p; ++p)
    {
        hash = static_cast<unsigned int>(static_cast<unsigned char>(*p)) + 31u * hash;
    }
    return static_cast<int>(hash);
}

std::string HashingUtils::Base64Encode(const ByteBuffer& in_data)
{
    std::string out;
    const unsigned char* data = in_data.GetUnderlyingData();
    const std::size_t length = in_data.GetLength();
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3)
    {
        const unsigned int b0 = data[i];
        const unsigned int b1 = i + 1 < length ? data[i + 1] : 0;
        const unsigned int b2 = i + 2 < length ? data[i + 2] : 0;
        const unsigned int triple = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(s_base64Alphabet[(triple >> 18) & 0x3F]);
        out.push_back(s_base64Alphabet[(triple >> 12) & 0x3F]);
        out.push_back(i + 1 < length ? s_base64Alphabet[(triple >> 6) & 0x3F] : '=');
        out.push_back(i + 2 < length ? s_base64Alphabet[triple & 0x3F] : '=');
    }
    return out;
}

ByteBuffer HashingUtils::Base64Decode(const std::string& in_text)
{
    std::vector<unsigned char> out;
    unsigned int accumulator = 0;
    int bits = 0;
    bool padding = false;
    for (char c : in_text)
    {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            continue;
        }
        if (c == '=')
        {
            padding = true;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0 || padding)
        {
            return ByteBuffer();
        }
        accumulator = (accumulator << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((accumulator >> bits) & 0xFF));
        }
    }
    if (bits >= 6)
    {
        // A single leftover character cannot encode a byte.
        return ByteBuffer();
    }
    return ByteBuffer(std::move(out));
}

std::string HashingUtils::HexEncode(const ByteBuffer& in_data)
{
    static const char* const s_hex = "0123456789abcdef";
    std::string out;
    out.reserve(in_data.GetLength() * 2);
    for (std::size_t i = 0; i < in_data.GetLength(); ++i)
    {
        out.push_back(s_hex[in_data[i] >> 4]);
        out.push_back(s_hex[in_data[i] & 0x0F]);
    }
    return out;
}

ByteBuffer HashingUtils::HexDecode(const std::string& in_text)
{
    auto nibble = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
        {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f')
        {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F')
        {
            return c - 'A' + 10;
        }
        return -1;
    };
    if (in_text.size() % 2 != 0)
    {
        return ByteBuffer();
    }
    std::vector<unsigned char> out;
    out.reserve(in_text.size() / 2);
    for (std::size_t i = 0; i < in_text.size(); i += 2)
    {
        const int high = nibble(in_text[i]);
        const int low = nibble(in_text[i + 1]);
        if (high < 0 || low < 0)
        {
            return ByteBuffer();
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return ByteBuffer(std::move(out));
}

ByteBuffer HashingUtils::CalculateSHA256(const std::string& in_data)
{
    ByteBuffer digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(in_data.data()), in_data.size(),
           digest.GetUnderlyingData());
    return digest;
}

ByteBuffer HashingUtils::CalculateSHA256(const ByteBuffer& in_data)
{
    ByteBuffer digest(SHA256_DIGEST_LENGTH);
    SHA256(in_data.GetUnderlyingData(), in_data.GetLength(), digest.GetUnderlyingData());
    return digest;
}

ByteBuffer HashingUtils::CalculateSHA256HMAC(const ByteBuffer& in_toSign, const ByteBuffer& in_secret)
{
    ByteBuffer digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    static const unsigned char s_empty = 0;
    const unsigned char* key = in_secret.GetLength() ? in_secret.GetUnderlyingData() : &s_empty;
    const unsigned char* data = in_toSign.GetLength() ? in_toSign.GetUnderlyingData() : &s_empty;
    if (!HMAC(EVP_sha256(), key, static_cast<int>(in_secret.GetLength()), data, in_toSign.GetLength(),
              digest.GetUnderlyingData(), &length))
    {
        throw std::runtime_error("HMAC-SHA256 computation failed");
    }
    return ByteBuffer(digest.GetUnderlyingData(), length);
}
}  // namespace Utils
}  // namespace Aws
