// Decryption of passwords given as the hexadecimal text of AES-256-CBC ciphertext.
#include "DriverSupport/Core/DSEncryptionUtils.h"

#include "DSI/DSITypeUtilities.h"
#include "DriverSupport/Core/DSCipher.h"
#include "DriverSupport/Core/DSMessageComponents.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Trace.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <vector>

namespace Orlek
{
namespace DriverSupport
{

namespace
{

// Raises "DSOpenSSLError" with the call and the first error of OpenSSL's queue.
[[noreturn]] void ThrowOpenSSLError(const char* in_call)
{
    char text[256] = {0};
    ERR_error_string_n(ERR_get_error(), text, sizeof(text) - 1);
    ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_COMPONENT_ID, MSG_KEY("DSOpenSSLError"),
                                        {in_call, text}));
}

void Check(int in_result, const char* in_call)
{
    if (1 != in_result)
    {
        ThrowOpenSSLError(in_call);
    }
}

void OpenSSLDecrypt(const std::string& in_encryptedText, std::string& out_clearText,
                    const unsigned char* in_keyData, const unsigned char* in_salt)
{
    if (in_encryptedText.empty())
    {
        out_clearText.clear();
        return;
    }
    std::vector<unsigned char> decryptedText(2 * in_encryptedText.size(), 0);
    AutoEVP_CIPHER_CTX de;
    DSCipherKey key;
    DeriveCipherKey(in_keyData, in_salt, key);
    EVP_CIPHER_CTX_reset(de.Get());

    ERR_clear_error();
    Check(EVP_DecryptInit_ex(de.Get(), EVP_aes_256_cbc(), nullptr, key.m_key, key.m_iv),
          "EVP_DecryptInit_ex(out_dCtx, EVP_aes_256_cbc(), NULL, key, iv)");
    ERR_clear_error();
    Check(EVP_DecryptInit_ex(de.Get(), nullptr, nullptr, nullptr, nullptr),
          "EVP_DecryptInit_ex(de.Get(), NULL, NULL, NULL, NULL)");
    ERR_clear_error();
    int len = 0;
    Check(EVP_DecryptUpdate(de.Get(), &decryptedText[0], &len,
                            reinterpret_cast<const unsigned char*>(&in_encryptedText[0]),
                            static_cast<int>(in_encryptedText.size())),
          "EVP_DecryptUpdate( de.Get(), &decryptedText[0], &len, reinterpret_cast<const unsigned "
          "char*>(&in_encryptedText[0]), static_cast<int>(encryptedTextLen))");
    ERR_clear_error();
    int f_len = 0;
    Check(EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len),
          "EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len)");
    out_clearText.assign(reinterpret_cast<const char*>(decryptedText.data()), static_cast<std::size_t>(len + f_len));
}

}  // namespace

std::int32_t DSEncryptionUtils::DecryptFromHex(const std::string& in_encryptedHex, std::string& out_clearText,
                                               const DSEncryptionProperties& in_properties)
{
    if (in_encryptedHex.empty())
    {
        out_clearText.clear();
        return 0;
    }
    std::string hex = in_encryptedHex;
    bool isEncrypted = true;
    if (in_properties.m_isPrefixRequired)
    {
        isEncrypted = Support::DoesStringBeginWithCI(hex, in_properties.m_prefix);
        if (isEncrypted)
        {
            hex.erase(0, in_properties.m_prefix.size());
        }
    }
    std::string bytes(hex.size() / 2, '\0');
    DSI::DSITypeUtilities::HexStringToBinary(hex.data(), hex.size(), reinterpret_cast<unsigned char*>(&bytes[0]));
    if (!isEncrypted)
    {
        // A value without the demanded prefix is the hexadecimal form of the clear password.
        out_clearText = bytes;
        return 0;
    }
    OpenSSLDecrypt(bytes, out_clearText, in_properties.m_keyData, in_properties.m_salt);
    return 0;
}

}  // namespace DriverSupport
}  // namespace Orlek
