// The credential settings a driver fills from its connection keys for the credentials providers.
#pragma once

#include <cstdint>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

// How a connection obtains AWS credentials.
enum IAMAuthType : std::int32_t
{
    IAM_AUTH_DEFAULT_CHAIN = 0,
    IAM_AUTH_STATIC_KEYS = 1,
    IAM_AUTH_PROFILE = 2,
    IAM_AUTH_PLUGIN = 3,
    IAM_AUTH_INSTANCE_PROFILE = 4
};

// All texts are UTF-8.
struct DriverIamSettings
{
    explicit DriverIamSettings(const std::string& in_caFile) : m_caFile(in_caFile) {}

    std::string m_proxyUser;
    std::string m_proxyPassword;
    std::string m_proxyHost;
    std::uint16_t m_proxyPort = 0;
    bool m_isProxyUsingCredentials = false;
    bool m_useProxy = false;
    std::string m_idpUser;
    std::string m_idpPassword;
    std::string m_dbUser;
    std::string m_dbGroups;
    std::string m_pluginName;
    std::string m_idpHost;
    std::uint16_t m_idpPort = 443;
    std::string m_appId;
    std::string m_preferredRole;
    std::string m_partnerSpId;
    std::string m_appName;
    std::string m_profileName;
    std::string m_accessKeyId;
    std::string m_secretAccessKey;
    std::string m_sessionToken;
    std::string m_caFile;
    std::int32_t m_authType = IAM_AUTH_DEFAULT_CHAIN;
    bool m_isSslInsecure = false;
    bool m_useDbSettings = false;
    bool m_isAutoCreateDbUser = false;
    bool m_useProxyForIdp = false;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
