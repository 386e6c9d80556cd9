// The credentials and named plug-in and proxy settings that every provider and plug-in reads.
#pragma once

#include "DriverIamSupport/Core/IAMCredentials.h"
#include "Support/Variant.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

// String settings are kept as wide text made from UTF-8 and read back as UTF-8;
// an absent setting reads empty, 0 or false.
class IAMConfiguration
{
public:
    // The credentials are copied by value, so later changes to the caller's object do not show
    // here, and a derived IAMCredentials is cut down to its base part. The default gives empty
    // keys, which SetAWSCredentials can fill later.
    explicit IAMConfiguration(const IAMCredentials& in_credentials = IAMCredentials());

    // A null Variant when the name is absent.
    Support::Variant GetSetting(const std::string& in_name) const;

    std::string GetProfileName() const;
    void SetProfileName(const std::string& in_value);
    // "ADFS" when absent or empty.
    std::string GetPluginName() const;
    void SetPluginName(std::string in_value);
    std::string GetUser() const;
    void SetUser(const std::string& in_value);
    std::string GetPassword() const;
    void SetPassword(const std::string& in_value);
    std::string GetIdpHost() const;
    void SetIdpHost(const std::string& in_value);
    // 0 when absent, or when the stored value cannot be read as a port.
    std::uint16_t GetIdpPort() const;
    void SetIdpPort(std::uint16_t in_value);
    std::string GetPreferredRole() const;
    void SetPreferredRole(const std::string& in_value);
    std::string GetAppId() const;
    void SetAppId(const std::string& in_value);
    std::string GetAppName() const;
    void SetAppName(const std::string& in_value);
    std::string GetPartnerSpId() const;
    void SetPartnerSpId(const std::string& in_value);
    bool GetSslInsecure() const;
    void SetSslInsecure(bool in_value);
    std::string GetCaFile() const;
    void SetCaFile(const std::string& in_value);
    std::string GetHTTPSProxyHost() const;
    void SetHTTPSProxyHost(const std::string& in_value);
    std::uint16_t GetHTTPSProxyPort() const;
    void SetHTTPSProxyPort(std::uint16_t in_value);
    std::string GetHTTPSProxyUser() const;
    void SetHTTPSProxyUser(const std::string& in_value);
    std::string GetHTTPSProxyPassword() const;
    void SetHTTPSProxyPassword(const std::string& in_value);
    // Concerns the identity provider's traffic and lives in the map, independent of the
    // GetUsingHTTPSProxy flag.
    bool GetUseProxyIdpAuth() const;
    void SetUseProxyIdpAuth(bool in_value);

    // A plain member, not a named setting: GetSetting cannot find it, and setting a proxy host
    // does not turn it on.
    bool GetUsingHTTPSProxy() const { return m_isUsingHTTPSProxy; }
    void SetUsingHTTPSProxy(bool in_value) { m_isUsingHTTPSProxy = in_value; }

    // From here on the accessors forward to the held credentials, so these values are not
    // reachable by name through GetSetting.
    std::string GetAccessId() const { return m_credentials.GetAccessId(); }
    std::string GetSecretKey() const { return m_credentials.GetSecretKey(); }
    std::string GetSessionToken() const { return m_credentials.GetSessionToken(); }
    std::string GetDbUser() const { return m_credentials.GetDbUser(); }
    void SetDbUser(const std::string& in_value) { m_credentials.SetDbUser(in_value); }
    std::string GetDbGroups() const { return m_credentials.GetDbGroups(); }
    void SetDbGroups(const std::string& in_value) { m_credentials.SetDbGroups(in_value); }
    bool GetAutoCreate() const { return m_credentials.GetAutoCreate(); }
    void SetAutoCreate(bool in_value) { m_credentials.SetAutoCreate(in_value); }
    // Replaces the access key, secret key, session token and expiry together; the database user,
    // groups and auto-create flag stay as they were.
    void SetAWSCredentials(const Aws::Auth::AWSCredentials& in_credentials)
    {
        m_credentials.SetAWSCredentials(in_credentials);
    }

private:
    // Reads through GetSetting, so it shares its handling of absent names.
    std::string GetText(const char* in_name) const;
    void SetText(const char* in_name, const std::string& in_value);
    // Catches the Variant's conversion error, so callers get 0 rather than an exception.
    std::uint16_t GetPort(const char* in_name) const;

    IAMCredentials m_credentials;
    // Keyed by exact, case-sensitive name; an entry appears when its setter is first called.
    std::map<std::string, Support::Variant> m_settings;
    bool m_isUsingHTTPSProxy;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
