/*
 * Makes random identifiers: sixteen bytes are drawn, six of their bits are overwritten with the
 * version and variant marks, and the result is written as hexadecimal text.
 */
#include "AwsCore/Utils/UUID.h"

#include <openssl/rand.h>

#include <random>

namespace Aws
{
namespace Utils
{
UUID UUID::RandomUUID()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
    {
        // The system's random source is unavailable; uniqueness still matters more than strength here.
        std::random_device device;
        for (unsigned char& b : bytes)
        {
            b = static_cast<unsigned char>(device() & 0xFF);
        }
    }
    // Byte 6 gets 4 as its high digit and byte 8 gets binary 10 as its top bits, so 0xFF becomes
    // 0x4F and 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static const char* const s_hex = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
        {
            text.push_back('-');
        }
        text.push_back(s_hex[bytes[i] >> 4]);
        text.push_back(s_hex[bytes[i] & 0x0F]);
    }
    return UUID(std::move(text));
}
}  // namespace Utils
}  // namespace Aws
