// The AES-256-CBC key derivation shared by encrypted passwords and the product identity file.
#pragma once

#include <openssl/evp.h>

#include <cstddef>

namespace Orlek
{
namespace DriverSupport
{

const std::size_t DS_KEYDATA_LENGTH = 32;
const std::size_t DS_SALT_LENGTH = 8;

// The built-in key data and salt of encrypted passwords; the identity file shares the salt.
extern const unsigned char DS_DEFAULT_KEYDATA[DS_KEYDATA_LENGTH + 1];
extern const unsigned char DS_DEFAULT_SALT[DS_SALT_LENGTH];

// A 32-byte key and a 16-byte initialisation vector.
struct DSCipherKey
{
    unsigned char m_key[EVP_MAX_KEY_LENGTH];
    unsigned char m_iv[EVP_MAX_IV_LENGTH];
};

// EVP_BytesToKey with AES-256-CBC, SHA-1 and count 5; null pointers take the defaults.
void DeriveCipherKey(const unsigned char* in_keyData, const unsigned char* in_salt, DSCipherKey& out_key);

// Owns one OpenSSL cipher context; an allocation failure raises "DSOpenSSLOutofMemory".
class AutoEVP_CIPHER_CTX
{
public:
    AutoEVP_CIPHER_CTX();
    ~AutoEVP_CIPHER_CTX();

    AutoEVP_CIPHER_CTX(const AutoEVP_CIPHER_CTX&) = delete;
    AutoEVP_CIPHER_CTX& operator=(const AutoEVP_CIPHER_CTX&) = delete;

    EVP_CIPHER_CTX* Get() const { return m_context; }

private:
    EVP_CIPHER_CTX* m_context;
};

}  // namespace DriverSupport
}  // namespace Orlek
