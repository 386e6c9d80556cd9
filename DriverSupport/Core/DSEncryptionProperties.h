// The encryption parameters that a user-and-password key set carries.
#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace DriverSupport
{

struct DSEncryptionProperties
{
    DSEncryptionProperties(const std::string& in_firstText, const std::string& in_secondText,
                           const std::string& in_prefix, const unsigned char* in_keyData,
                           const unsigned char* in_salt, std::int32_t in_number, bool in_isPrefixRequired)
        : m_firstText(in_firstText),
          m_secondText(in_secondText),
          m_prefix(in_prefix),
          m_keyData(in_keyData),
          m_salt(in_salt),
          m_number(in_number),
          m_isPrefixRequired(in_isPrefixRequired)
    {
    }

    // Not read by any operation; kept for drivers that describe their encryption.
    std::string m_firstText;
    std::string m_secondText;
    // The marker that may precede an encrypted value.
    std::string m_prefix;
    // 32 bytes; null means the built-in key data.
    const unsigned char* m_keyData;
    // 8 bytes; null means the built-in salt.
    const unsigned char* m_salt;
    std::int32_t m_number;
    // Only a value that begins with the prefix is decrypted.
    bool m_isPrefixRequired;
};

}  // namespace DriverSupport
}  // namespace Orlek
