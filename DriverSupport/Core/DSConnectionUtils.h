// The readers that turn a connection's settings into typed values, with aliases, fallbacks and the driver-wide section.
#pragma once

#include "DSI/DSITypes.h"
#include "DriverSupport/Core/DSConnectionSettingProperties.h"
#include "DriverSupport/Core/DSHttpProxySettings.h"
#include "DriverSupport/Core/DSUidPwdProperties.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}
namespace DSI
{
class DSIConnection;
}

namespace DriverSupport
{

// A setting is looked for in the connection's settings and, when enabled, in the
// driver-wide "Driver" section. The readers answer whether a value was found;
// without one their output stays as it was, so a caller presets its default.
// The logger may be null; a fallback key may be empty.
class DSConnectionUtils
{
public:
    typedef DSI::DSIConnSettingRequestMap Settings;
    typedef DSI::DSIConnSettingResponseMap Requests;

    static bool ReadSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                            Support::orlek_wstring& out_value, Support::ILogger* in_logger, bool in_isRequired,
                            const DSConnectionSettingProperties& in_properties,
                            Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());

    // True only for "1" or "true" in any case.
    static bool ReadBooleanSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                   bool& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                   const DSConnectionSettingProperties& in_properties,
                                   Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());

    // Strict decimal; invalid text warns (or passes the error on when the policy says so).
    static bool ReadInt32Setting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                 std::int32_t& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                 const DSConnectionSettingProperties& in_properties,
                                 Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());
    static bool ReadUInt32Setting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                  std::uint32_t& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                  const DSConnectionSettingProperties& in_properties,
                                  Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());

    // 0 to 65535; anything else raises "DSInvalidPortError" unless "ThrowIfInvalidPort" is off.
    static bool ReadPort(const Settings& in_settings, std::uint16_t& out_port, bool in_isRequired,
                         Support::ILogger* in_logger, const DSConnectionSettingProperties& in_properties,
                         const Support::orlek_wstring& in_portKey);

    static bool ReadUTF8StringSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                      std::string& out_value, bool in_isRequired, Support::ILogger* in_logger,
                                      const DSConnectionSettingProperties& in_properties,
                                      Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());

    // The key alone, in the settings; an empty value counts as found.
    static bool ReadConnectionSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                      Support::orlek_wstring& out_value, Support::ILogger* in_logger);
    // The key, then its aliases, in the settings.
    static bool ReadConnectionSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                      Support::orlek_wstring& out_value, const DSSettingAliases& in_aliases,
                                      Support::ILogger* in_logger);
    // The key, then its aliases, in the driver-wide section.
    static bool ReadDriverWideSetting(const Support::orlek_wstring& in_key, Support::orlek_wstring& out_value,
                                      const DSSettingAliases& in_aliases, Support::ILogger* in_logger);

    // Both sources in the policy's order; a required key found nowhere raises "DSIReqSettingNotFound".
    static bool ReadSettingInternal(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                    Support::orlek_wstring& out_value, Support::ILogger* in_logger,
                                    bool in_isRequired, const DSConnectionSettingProperties& in_properties);

    // A clear password wins over an encrypted one; an encrypted one is decrypted
    // only when no clear password is given.
    static void ReadUidPwdConnectionSettings(const Settings& in_settings, DSUidPwdSettings& out_settings,
                                             Support::ILogger* in_logger, const DSUidPwdProperties& in_keys,
                                             const DSConnectionSettingProperties& in_properties);
    static void ReadUidPwdConnectionSettings(const Settings& in_settings, DSI::DSIConnection& in_connection,
                                             DSUidPwdSettings& out_settings, Support::ILogger* in_logger,
                                             const DSUidPwdProperties& in_keys,
                                             const DSConnectionSettingProperties& in_properties);

    // Host and port are read (and required) only when the use-proxy key is true.
    static void ReadHttpProxySettings(DSHttpProxySettings& out_settings, const Settings& in_settings,
                                      Support::ILogger* in_logger, const DSHttpProxyProperties& in_keys,
                                      const DSConnectionSettingProperties& in_properties);

    // Records the key as required in the requests unless some source or the fallback key gives it.
    static void VerifyRequiredSetting(const Support::orlek_wstring& in_key, const Settings& in_settings,
                                      Requests& io_requests, Support::ILogger* in_logger,
                                      const DSConnectionSettingProperties& in_properties,
                                      Support::orlek_wstring in_fallbackKey = Support::orlek_wstring());

    static void UpdateUidPwdConnectionSettings(const Settings& in_settings, Requests& io_requests,
                                               const DSUidPwdProperties& in_keys, Support::ILogger* in_logger,
                                               const DSConnectionSettingProperties& in_properties);

    static void UpdateHttpProxyConnectionSettings(const Settings& in_settings, Requests& io_requests,
                                                  Support::ILogger* in_logger, const DSHttpProxyProperties& in_keys,
                                                  const DSConnectionSettingProperties& in_properties);

    // Every setting at DEBUG, the values of the sensitive keys as "*****"
    // ("PWD" and "PASSWORD" when none are given), then OpenSSL's version.
    static void LogConnectionSettings(Support::ILogger* in_logger, const Settings& in_settings,
                                      const std::vector<std::string>* in_sensitiveKeys,
                                      Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);

    // The same, with the values of the keys for which in_isMasked is true as "*****".
    static void LogConnectionSettings(Support::ILogger* in_logger, const Settings& in_settings,
                                      const std::function<bool(const Support::orlek_wstring&)>& in_isMasked);

    // Whether in_key is one of in_sensitiveKeys under the given case-insensitive behaviour.
    static bool IsSensitiveKey(const Support::orlek_wstring& in_key,
                               const std::vector<std::string>& in_sensitiveKeys,
                               Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);

    // The sensitive keys followed by every alias the properties give one of them: a secret
    // given under an alias is still a secret.
    static std::vector<std::string> WithAliases(
        const std::vector<std::string>& in_sensitiveKeys, const DSConnectionSettingProperties& in_properties,
        Support::orlek_wstring::CaseInsensitiveBehaviour in_behaviour);
};

// The keys masked in the settings log when the caller names none.
const std::vector<std::string>& DEFAULT_SETTINGS_BLUR_IN_LOG();

}  // namespace DriverSupport
}  // namespace Orlek
