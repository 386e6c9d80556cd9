// The settings log of a connection, with secret values and the user information of addresses masked.
#include "DriverSupport/Core/DSConnectionUtils.h"

#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"

#include <openssl/crypto.h>

namespace Orlek
{
namespace DriverSupport
{

using Support::orlek_wstring;

// The list is built once, on the first call, and lives until the program ends, so callers may keep
// the reference.
const std::vector<std::string>& DEFAULT_SETTINGS_BLUR_IN_LOG()
{
    static const std::vector<std::string> s_keys = {"PWD", "PASSWORD"};
    return s_keys;
}

// Compares whole keys, not parts of them: "PWD" does not cover "ProxyPWD", which needs its own
// entry in the list.
bool DSConnectionUtils::IsSensitiveKey(const orlek_wstring& in_key,
                                       const std::vector<std::string>& in_sensitiveKeys,
                                       orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    for (const std::string& sensitive : in_sensitiveKeys)
    {
        const orlek_wstring name(sensitive.data(), static_cast<std::int32_t>(sensitive.size()), Support::ENC_UTF8);
        if (in_key.IsEqual(name, in_behaviour))
        {
            return true;
        }
    }
    return false;
}

std::vector<std::string> DSConnectionUtils::WithAliases(const std::vector<std::string>& in_sensitiveKeys,
                                                        const DSConnectionSettingProperties& in_properties,
                                                        orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    std::vector<std::string> keys(in_sensitiveKeys);
    for (const DSSettingAliases::value_type& entry : in_properties.m_aliases)
    {
        // Tested against the list passed in, not the growing copy, so aliases of aliases are not
        // followed. With "PWD" sensitive and "Secret" as its alias, the result is "PWD", "Secret".
        if (!IsSensitiveKey(entry.first, in_sensitiveKeys, in_behaviour))
        {
            continue;
        }
        for (const orlek_wstring& alias : entry.second)
        {
            // Stored as UTF-8 because IsSensitiveKey decodes the names as UTF-8.
            keys.push_back(alias.GetAsAnsiString(Support::ENC_UTF8));
        }
    }
    return keys;
}

void DSConnectionUtils::LogConnectionSettings(Support::ILogger* in_logger, const Settings& in_settings,
                                              const std::vector<std::string>* in_sensitiveKeys,
                                              orlek_wstring::CaseInsensitiveBehaviour in_behaviour)
{
    const std::vector<std::string>& sensitiveKeys =
        (nullptr == in_sensitiveKeys) ? DEFAULT_SETTINGS_BLUR_IN_LOG() : *in_sensitiveKeys;
    // The lambda holds references to locals and parameters, which is enough because the other
    // overload finishes with it before this call returns.
    LogConnectionSettings(in_logger, in_settings, [&](const orlek_wstring& in_key)
                          { return IsSensitiveKey(in_key, sensitiveKeys, in_behaviour); });
}

void DSConnectionUtils::LogConnectionSettings(Support::ILogger* in_logger, const Settings& in_settings,
                                              const std::function<bool(const orlek_wstring&)>& in_isMasked)
{
    ORLEK_LOG_FUNCTION_ENTRANCE(in_logger, "Orlek::DriverSupport", "DSConnectionUtils", "LogConnectionSettings");
    // The null test must come first, as the level is read through the pointer. Below DEBUG no
    // setting is converted or masked.
    if ((nullptr == in_logger) || (in_logger->GetLogLevel() < Support::LOG_DEBUG))
    {
        return;
    }
    for (Settings::const_iterator it = in_settings.begin(); it != in_settings.end(); ++it)
    {
        const std::string key = Support::MaskStrayKeyText(it->first.GetAsAnsiString(Support::ENC_UTF8));
        // The mask has the same length for every secret, so it does not reveal the length of the
        // value. The test uses the original key, not the masked key text.
        const std::string value =
            in_isMasked(it->first)
                ? std::string("*****")
                : Support::MaskUrlUserInfo(it->second.GetWStringValue().GetAsAnsiString(Support::ENC_UTF8));
        // Key and value are passed as arguments, so a percent sign in a setting is not taken as a
        // format directive.
        in_logger->LogDebug("Orlek::DriverSupport", "DSConnectionUtils", "LogConnectionSettings", "%s: %s",
                            key.c_str(), value.c_str());
    }
    // Reports the OpenSSL library in use at run time, which can differ from the headers compiled
    // against.
    in_logger->LogDebug("Orlek::DriverSupport", "DSSSLHelperMethods", "LogSslVersion", "OpenSSL Version: %s",
                        OpenSSL_version(OPENSSL_VERSION));
}

}  // namespace DriverSupport
}  // namespace Orlek
