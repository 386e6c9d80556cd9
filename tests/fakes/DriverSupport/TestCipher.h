// Encryption as the driver's users do it, for making encrypted passwords and identity files in tests.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace Orlek
{
namespace Fake
{

// AES-256-CBC with PKCS#7 padding; key and vector from EVP_BytesToKey (SHA-1, count 5)
// over 32 bytes of key data and an 8-byte salt.
inline std::string EncryptForTest(const std::string& in_plain, const std::string& in_keyData,
                                  const unsigned char (&in_salt)[8])
{
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), in_salt,
                   reinterpret_cast<const unsigned char*>(in_keyData.data()), static_cast<int>(in_keyData.size()),
                   5, key, iv);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (nullptr == context)
    {
        throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    }
    std::string cipher(in_plain.size() + 32, '\0');
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(&cipher[0]), &written,
                      reinterpret_cast<const unsigned char*>(in_plain.data()), static_cast<int>(in_plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(&cipher[0]) + written, &last);
    EVP_CIPHER_CTX_free(context);
    cipher.resize(static_cast<std::size_t>(written + last));
    return cipher;
}

inline std::string ToHex(const std::string& in_bytes, bool in_upperCase = false)
{
    std::string hex;
    char pair[3];
    for (unsigned char byte : in_bytes)
    {
        std::snprintf(pair, sizeof(pair), in_upperCase ? "%02X" : "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The salt every encrypted value of this driver uses.
const unsigned char TEST_SALT[8] = {0x3c, 0x91, 0xa7, 0x5e, 0x08, 0xd2, 0x4f, 0x6b};
// The key data of encrypted passwords.
const char TEST_PASSWORD_KEYDATA[] = "Zk7#Tq4&Wm8+Hv3=Rb6~Lx1^Pn5*Ug2?";
// The key data of the product identity file.
const char TEST_IDENTITY_KEYDATA[] = "Yh2=Kc9]Ve5{Ms8;Jw4<Fp7>Dt3|Gr6.";

inline std::string EncryptedPasswordHex(const std::string& in_password, bool in_upperCase = false)
{
    return ToHex(EncryptForTest(in_password, TEST_PASSWORD_KEYDATA, TEST_SALT), in_upperCase);
}

}  // namespace Fake
}  // namespace Orlek
