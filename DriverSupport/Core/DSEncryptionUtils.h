// Decryption of passwords given as the hexadecimal text of AES-256-CBC ciphertext.
#pragma once

#include "DriverSupport/Core/DSEncryptionProperties.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace DriverSupport
{

class DSEncryptionUtils
{
public:
    // Writes the clear text of in_encryptedHex into out_clearText; always 0.
    // Bad hexadecimal text raises the DSI conversion errors, a failed decryption
    // "DSOpenSSLError"; the output is then left as it was.
    static std::int32_t DecryptFromHex(const std::string& in_encryptedHex, std::string& out_clearText,
                                       const DSEncryptionProperties& in_properties);
};

}  // namespace DriverSupport
}  // namespace Orlek
