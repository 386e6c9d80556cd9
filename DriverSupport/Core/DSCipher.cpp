// The AES-256-CBC key derivation shared by encrypted passwords and the product identity file.
#include "DriverSupport/Core/DSCipher.h"

#include "DriverSupport/Core/DSMessageComponents.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DriverSupport
{

// The array is one longer than DS_KEYDATA_LENGTH because the literal's terminator needs a place;
// the derivation reads only the first 32 bytes.
const unsigned char DS_DEFAULT_KEYDATA[DS_KEYDATA_LENGTH + 1] = "Zk7#Tq4&Wm8+Hv3=Rb6~Lx1^Pn5*Ug2?";
const unsigned char DS_DEFAULT_SALT[DS_SALT_LENGTH] = {0x3c, 0x91, 0xa7, 0x5e, 0x08, 0xd2, 0x4f, 0x6b};

void DeriveCipherKey(const unsigned char* in_keyData, const unsigned char* in_salt, DSCipherKey& out_key)
{
    // Key data and salt fall back separately, so a caller can bring its own key data and still use
    // the default salt.
    const unsigned char* keyData = (nullptr == in_keyData) ? DS_DEFAULT_KEYDATA : in_keyData;
    const unsigned char* salt = (nullptr == in_salt) ? DS_DEFAULT_SALT : in_salt;
    // Reads exactly 32 bytes of key data and 8 of salt, whatever the caller's buffers hold. A
    // change of cipher, digest or count gives another key and vector, and data encrypted earlier
    // would no longer decrypt.
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), salt, keyData, static_cast<int>(DS_KEYDATA_LENGTH), 5,
                   out_key.m_key, out_key.m_iv);
}

AutoEVP_CIPHER_CTX::AutoEVP_CIPHER_CTX() : m_context(EVP_CIPHER_CTX_new())
{
    if (nullptr == m_context)
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_COMPONENT_ID,
                                            MSG_KEY("DSOpenSSLOutofMemory"), {"EVP_CIPHER_CTX"}));
    }
}

AutoEVP_CIPHER_CTX::~AutoEVP_CIPHER_CTX()
{
    EVP_CIPHER_CTX_free(m_context);
}

}  // namespace DriverSupport
}  // namespace Orlek
