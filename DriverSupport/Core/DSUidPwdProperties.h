// The key sets of a user name with its password, and of an HTTP proxy.
#pragma once

#include "DriverSupport/Core/DSEncryptionProperties.h"
#include "Support/orlek_wstring.h"

namespace Orlek
{
namespace DriverSupport
{

struct DSUidPwdProperties : public DSEncryptionProperties
{
    // One required flag sets both the user's and the password's.
    DSUidPwdProperties(const DSEncryptionProperties& in_encryption, const Support::orlek_wstring& in_userKey,
                       const Support::orlek_wstring& in_passwordKey,
                       const Support::orlek_wstring& in_encryptedPasswordKey, bool in_isRequired,
                       const Support::orlek_wstring& in_keyPrefix, const DSUidPwdProperties* in_fallback)
        : DSEncryptionProperties(in_encryption),
          m_userKey(in_userKey),
          m_passwordKey(in_passwordKey),
          m_encryptedPasswordKey(in_encryptedPasswordKey),
          m_keyPrefix(in_keyPrefix),
          m_fallback(in_fallback),
          m_isUserRequired(in_isRequired),
          m_isPasswordRequired(in_isRequired)
    {
    }

    Support::orlek_wstring m_userKey;
    Support::orlek_wstring m_passwordKey;
    Support::orlek_wstring m_encryptedPasswordKey;
    // Put before each of the three keys.
    Support::orlek_wstring m_keyPrefix;
    // A second key set tried when this one yields no password; not owned.
    const DSUidPwdProperties* m_fallback;
    bool m_isUserRequired;
    bool m_isPasswordRequired;
};

struct DSHttpProxyProperties : public DSUidPwdProperties
{
    DSHttpProxyProperties(const DSEncryptionProperties& in_encryption, const Support::orlek_wstring& in_useProxyKey,
                          const Support::orlek_wstring& in_hostKey, const Support::orlek_wstring& in_portKey,
                          const Support::orlek_wstring& in_userKey, const Support::orlek_wstring& in_passwordKey,
                          const Support::orlek_wstring& in_encryptedPasswordKey, bool in_isRequired, bool in_flag)
        : DSUidPwdProperties(in_encryption, in_userKey, in_passwordKey, in_encryptedPasswordKey, in_isRequired,
                             Support::orlek_wstring(L""), nullptr),
          m_useProxyKey(in_useProxyKey),
          m_hostKey(in_hostKey),
          m_portKey(in_portKey),
          m_flag(in_flag)
    {
    }

    Support::orlek_wstring m_useProxyKey;
    Support::orlek_wstring m_hostKey;
    Support::orlek_wstring m_portKey;
    // Not read by any operation.
    bool m_flag;
};

}  // namespace DriverSupport
}  // namespace Orlek
