// The composite readers: a user with a clear or encrypted password, an HTTP proxy, and the checks for prompting.
#include "DriverSupport/Core/DSConnectionUtils.h"

#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/DSReaderSupport.h"
#include "Support/ILogger.h"

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

namespace
{

// Fixes the namespace and class names of the entrance log, so each composite reader passes only
// its logger and its own name.
#define DS_COMPOSITE_ENTRANCE(logger, function) \
    ORLEK_LOG_FUNCTION_ENTRANCE((logger), "Orlek::DriverSupport", "DSConnectionUtils", (function))

// The prefix goes in front of whichever key is asked for, so one key set can serve several
// credentials: a prefix "Proxy" and a key "UID" are looked up as "ProxyUID".
orlek_wstring Prefixed(const DSUidPwdProperties& in_keys, const orlek_wstring& in_key)
{
    return in_keys.m_keyPrefix + in_key;
}

// Reads with the required flag off, so a missing setting answers false instead of raising
// "DSIReqSettingNotFound" and out_value keeps its content. The password search below relies on
// both.
bool ReadText(const orlek_wstring& in_key, const DSConnectionUtils::Settings& in_settings, std::string& out_value,
              Support::ILogger* in_logger, const DSConnectionSettingProperties& in_properties)
{
    return DSConnectionUtils::ReadUTF8StringSetting(in_key, in_settings, out_value, false, in_logger, in_properties);
}

// The clear password under the key set's own key wins; else the encrypted one is decrypted.
void ReadPasswordOverEncrypted(const std::string& in_encrypted, const DSConnectionUtils::Settings& in_settings,
                               DSUidPwdSettings& io_settings, Support::ILogger* in_logger,
                               const DSUidPwdProperties& in_keys, const DSConnectionSettingProperties& in_properties)
{
    // The clear password is read straight into the result, and decryption runs only when that read
    // finds nothing. An encrypted value that cannot be decrypted therefore does not matter while a
    // clear one is given.
    if (!ReadText(Prefixed(in_keys, in_keys.m_passwordKey), in_settings, io_settings.m_password, in_logger,
                  in_properties))
    {
        DSEncryptionUtils::DecryptFromHex(in_encrypted, io_settings.m_password, in_keys);
    }
}

}  // namespace

// The password is searched for in four steps: this key set's encrypted password, the fallback's
// clear one, the fallback's encrypted one, and last this key set's clear password alone. In each
// of the first three, this key set's clear password still replaces what was found, so it wins
// wherever it is given.
void DSConnectionUtils::ReadUidPwdConnectionSettings(const Settings& in_settings, DSUidPwdSettings& out_settings,
                                                     Support::ILogger* in_logger, const DSUidPwdProperties& in_keys,
                                                     const DSConnectionSettingProperties& in_properties)
{
    DS_COMPOSITE_ENTRANCE(in_logger, "ReadUidPwdConnectionSettings");
    const DSUidPwdProperties* fallback = in_keys.m_fallback;
    // Without a fallback key set the key stays empty, which the reader takes as no fallback.
    const orlek_wstring fallbackUser =
        (nullptr == fallback) ? orlek_wstring() : Prefixed(*fallback, fallback->m_userKey);
    ReadUTF8StringSetting(Prefixed(in_keys, in_keys.m_userKey), in_settings, out_settings.m_user,
                          in_keys.m_isUserRequired, in_logger, in_properties, fallbackUser);

    std::string encrypted;
    // An encrypted password under this key set's own key ends the search, so the fallback's
    // passwords are not consulted after it.
    if (ReadText(Prefixed(in_keys, in_keys.m_encryptedPasswordKey), in_settings, encrypted, in_logger, in_properties))
    {
        ReadPasswordOverEncrypted(encrypted, in_settings, out_settings, in_logger, in_keys, in_properties);
        return;
    }
    if (nullptr != fallback)
    {
        if (ReadText(Prefixed(*fallback, fallback->m_passwordKey), in_settings, out_settings.m_password, in_logger,
                     in_properties))
        {
            // Overwrites the fallback's password only if this key set has a clear one; otherwise
            // the output stays as it was. With "b" under the fallback key and "a" under the own
            // key, the result is first "b", then "a".
            ReadText(Prefixed(in_keys, in_keys.m_passwordKey), in_settings, out_settings.m_password, in_logger,
                     in_properties);
            return;
        }
        if (ReadText(Prefixed(*fallback, fallback->m_encryptedPasswordKey), in_settings, encrypted, in_logger,
                     in_properties))
        {
            // The fallback's encrypted value is decrypted with this key set's parameters.
            ReadPasswordOverEncrypted(encrypted, in_settings, out_settings, in_logger, in_keys, in_properties);
            return;
        }
    }
    // Reached only when no encrypted password and no fallback password was found. The required
    // flag counts only here, because each earlier branch has already found a password that meets
    // it.
    ReadUTF8StringSetting(Prefixed(in_keys, in_keys.m_passwordKey), in_settings, out_settings.m_password,
                          in_keys.m_isPasswordRequired, in_logger, in_properties);
}

void DSConnectionUtils::ReadUidPwdConnectionSettings(const Settings& in_settings, DSI::DSIConnection&,
                                                     DSUidPwdSettings& out_settings, Support::ILogger* in_logger,
                                                     const DSUidPwdProperties& in_keys,
                                                     const DSConnectionSettingProperties& in_properties)
{
    ReadUidPwdConnectionSettings(in_settings, out_settings, in_logger, in_keys, in_properties);
}

// The use-proxy switch must be read first, since it decides whether host and port are required at
// all. The credentials then follow the same search as any other user and password, with the
// proxy's key set.
void DSConnectionUtils::ReadHttpProxySettings(DSHttpProxySettings& out_settings, const Settings& in_settings,
                                              Support::ILogger* in_logger, const DSHttpProxyProperties& in_keys,
                                              const DSConnectionSettingProperties& in_properties)
{
    DS_COMPOSITE_ENTRANCE(in_logger, "ReadHttpProxySettings");
    // A missing key leaves m_useProxy as the caller preset it, so that preset decides whether the
    // proxy is read.
    ReadBooleanSetting(in_keys.m_useProxyKey, in_settings, out_settings.m_useProxy, false, in_logger, in_properties);
    if (!out_settings.m_useProxy)
    {
        return;
    }
    ReadUTF8StringSetting(in_keys.m_hostKey, in_settings, out_settings.m_host, true, in_logger, in_properties);
    ReadPort(in_settings, out_settings.m_port, true, in_logger, in_properties, in_keys.m_portKey);
    ReadUidPwdConnectionSettings(in_settings, out_settings.m_credentials, in_logger, in_keys, in_properties);
    // The user name alone sets the indicator; a password without a user leaves it unchanged.
    if (!out_settings.m_credentials.m_user.empty())
    {
        out_settings.m_credentialsIndicator = 1;
    }
}

// Gathers whether anything other than the key's own entry in in_settings supplies the value, then
// hands the key to the optional or the required check of the connection. With an alias "Server"
// for "Host", a given "Server" makes "Host" optional.
void DSConnectionUtils::VerifyRequiredSetting(const orlek_wstring& in_key, const Settings& in_settings,
                                              Requests& io_requests, Support::ILogger* in_logger,
                                              const DSConnectionSettingProperties& in_properties,
                                              orlek_wstring in_fallbackKey)
{
    DS_COMPOSITE_ENTRANCE(in_logger, "VerifyRequiredSetting");
    orlek_wstring ignored;
    const bool isDriverWide = IsUseDriverWideConfigurations(in_properties.m_useDriverWideConfiguration);
    // The driver-wide section is searched only when the policy enables it. The text found is
    // dropped, since only its presence counts.
    bool isGiven = isDriverWide && FindInDriverWide(in_key, ignored);
    DSSettingAliases::const_iterator aliases = in_properties.m_aliases.find(in_key);
    if (!isGiven && (in_properties.m_aliases.end() != aliases))
    {
        for (const orlek_wstring& alias : aliases->second)
        {
            // Presence is enough: an alias with an empty value in the settings counts as given.
            if ((in_settings.end() != in_settings.find(alias)) || (isDriverWide && FindInDriverWide(alias, ignored)))
            {
                isGiven = true;
                break;
            }
        }
    }
    if (!isGiven && !in_fallbackKey.IsNull() && !in_fallbackKey.IsEmpty())
    {
        // Read as not required, so a missing fallback does not raise an error here but leads to
        // the required check below.
        isGiven = ReadSettingInternal(in_fallbackKey, in_settings, ignored, in_logger, false, in_properties);
    }
    if (isGiven)
    {
        DSI::DSIConnection::VerifyOptionalSetting(in_key, in_settings, io_requests, true);
    }
    else
    {
        DSI::DSIConnection::VerifyRequiredSetting(in_key, in_settings, io_requests, true);
    }
}

// Mirrors the search of ReadUidPwdConnectionSettings, but only records what is still needed in
// io_requests and decrypts nothing.
void DSConnectionUtils::UpdateUidPwdConnectionSettings(const Settings& in_settings, Requests& io_requests,
                                                       const DSUidPwdProperties& in_keys, Support::ILogger* in_logger,
                                                       const DSConnectionSettingProperties& in_properties)
{
    DS_COMPOSITE_ENTRANCE(in_logger, "UpdateUidPwdConnectionSettings");
    const DSUidPwdProperties* fallback = in_keys.m_fallback;
    const orlek_wstring userKey = Prefixed(in_keys, in_keys.m_userKey);
    if (in_keys.m_isUserRequired)
    {
        VerifyRequiredSetting(userKey, in_settings, io_requests, in_logger, in_properties,
                              (nullptr == fallback) ? orlek_wstring() : Prefixed(*fallback, fallback->m_userKey));
    }
    else
    {
        DSI::DSIConnection::VerifyOptionalSetting(userKey, in_settings, io_requests, true);
    }
    const orlek_wstring passwordKey = Prefixed(in_keys, in_keys.m_passwordKey);
    if (in_keys.m_isPasswordRequired)
    {
        orlek_wstring encrypted;
        const orlek_wstring fallbackEncrypted =
            (nullptr == fallback) ? orlek_wstring() : Prefixed(*fallback, fallback->m_encryptedPasswordKey);
        // An encrypted password, from this key set or its fallback, stands in for the clear one,
        // so the clear password is demanded only when neither is found.
        if (!ReadSetting(Prefixed(in_keys, in_keys.m_encryptedPasswordKey), in_settings, encrypted, in_logger, false,
                         in_properties, fallbackEncrypted))
        {
            VerifyRequiredSetting(passwordKey, in_settings, io_requests, in_logger, in_properties,
                                  (nullptr == fallback) ? orlek_wstring()
                                                        : Prefixed(*fallback, fallback->m_passwordKey));
            // Leaves before the optional check, so that a required password is not registered a
            // second time as optional.
            return;
        }
    }
    // Reached when the password is not required, or when an encrypted one already meets the
    // requirement.
    DSI::DSIConnection::VerifyOptionalSetting(passwordKey, in_settings, io_requests, true);
}

void DSConnectionUtils::UpdateHttpProxyConnectionSettings(const Settings& in_settings, Requests& io_requests,
                                                          Support::ILogger* in_logger,
                                                          const DSHttpProxyProperties& in_keys,
                                                          const DSConnectionSettingProperties& in_properties)
{
    DS_COMPOSITE_ENTRANCE(in_logger, "UpdateHttpProxyConnectionSettings");
    // The switch is registered before its value is read, so this happens even when the proxy is
    // off.
    DSI::DSIConnection::VerifyOptionalSetting(in_keys.m_useProxyKey, in_settings, io_requests, true);
    // Preset to false, so without the switch neither host, port nor credentials are asked for.
    bool useProxy = false;
    ReadBooleanSetting(in_keys.m_useProxyKey, in_settings, useProxy, false, in_logger, in_properties);
    if (!useProxy)
    {
        return;
    }
    VerifyRequiredSetting(in_keys.m_hostKey, in_settings, io_requests, in_logger, in_properties);
    VerifyRequiredSetting(in_keys.m_portKey, in_settings, io_requests, in_logger, in_properties);
    // The proxy's own user and password are checked without aliases or the driver-wide section.
    const DSConnectionSettingProperties plain(false, false, DSSettingAliases(), false);
    UpdateUidPwdConnectionSettings(in_settings, io_requests, in_keys, in_logger, plain);
}

}  // namespace DriverSupport
}  // namespace Orlek
