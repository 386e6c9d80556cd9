// The credentials provider by credential kind: the default chain, static keys, a profile, a plug-in or the instance profile.
#include "DriverIamSupport/Core/IAMFactory.h"

#include "AwsCore/Auth/AWSCredentials.h"
#include "AwsCore/Auth/AWSCredentialsProviderChain.h"
#include "AwsCore/Auth/InstanceProfileCredentialsProvider.h"
#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "DriverIamSupport/Core/IAMCredentials.h"
#include "DriverIamSupport/Core/IAMProfileCredentialsProvider.h"
#include "Support/ILogger.h"
#include "DriverIamSupport/Plugin/IAMPluginFactory.h"

#include <string>

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Turns a connection's settings into an AWS credentials provider. CreateCredentialsProvider first
// has MakeConfiguration copy the settings that do not depend on the credential kind, then switches
// on m_authType, adds the fields of that kind and passes the configuration to the matching
// creator. The instance-profile and default branches build their provider without the
// configuration. Nothing is kept between calls; the configuration is a local that must be complete
// before a creator gets it.
const char* const LOG_NAMESPACE = "Orlek::DriverIamSupport";
const char* const LOG_CLASS = "IAMFactory";

// Instance-profile credentials are asked for again after this long.
const long INSTANCE_PROFILE_REFRESH_MS = 300000;

// Access keys, the profile name and the plug-in fields are left out here; the switch in
// CreateCredentialsProvider adds them.
IAMConfiguration MakeConfiguration(const DriverIamSettings& in_settings)
{
    IAMConfiguration configuration{IAMCredentials()};
    // The three database settings go in together or not at all: with the flag off, a filled
    // m_dbUser is ignored.
    if (in_settings.m_useDbSettings)
    {
        configuration.SetDbUser(in_settings.m_dbUser);
        configuration.SetDbGroups(in_settings.m_dbGroups);
        configuration.SetAutoCreate(in_settings.m_isAutoCreateDbUser);
    }
    // Set for each kind, not just for plug-ins, because a profile can name a plug-in too and that
    // plug-in receives this same configuration.
    configuration.SetUser(in_settings.m_idpUser);
    configuration.SetPassword(in_settings.m_idpPassword);
    configuration.SetCaFile(in_settings.m_caFile);
    configuration.SetUseProxyIdpAuth(in_settings.m_useProxyForIdp);
    // Without a proxy host the proxy port and credentials mean nothing.
    if (!in_settings.m_proxyHost.empty())
    {
        configuration.SetUsingHTTPSProxy(true);
        configuration.SetHTTPSProxyHost(in_settings.m_proxyHost);
        configuration.SetHTTPSProxyPort(in_settings.m_proxyPort);
        configuration.SetHTTPSProxyUser(in_settings.m_proxyUser);
        configuration.SetHTTPSProxyPassword(in_settings.m_proxyPassword);
    }
    return configuration;
}
}  // namespace

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> IAMFactory::CreateCredentialsProvider(
    const DriverIamSettings& in_settings, Support::ILogger* in_log)
{
    ORLEK_LOG_FUNCTION_ENTRANCE(in_log, LOG_NAMESPACE, LOG_CLASS, "CreateCredentialsProvider");
    IAMConfiguration configuration = MakeConfiguration(in_settings);
    switch (in_settings.m_authType)
    {
        case IAM_AUTH_STATIC_KEYS:
            // The keys travel through the configuration because CreateStaticCredentialsProvider
            // reads them back from there.
            configuration.SetAWSCredentials(Aws::Auth::AWSCredentials(
                in_settings.m_accessKeyId, in_settings.m_secretAccessKey, in_settings.m_sessionToken));
            return CreateStaticCredentialsProvider(configuration);
        case IAM_AUTH_PROFILE:
            // An empty name is passed on as it is; the profile provider then falls back to
            // AWS_DEFAULT_PROFILE and after that to "default".
            configuration.SetProfileName(in_settings.m_profileName);
            return CreateProfileCredentialsProvider(in_log, configuration);
        case IAM_AUTH_PLUGIN:
            configuration.SetPluginName(in_settings.m_pluginName);
            // The fields from here to the application name are set in this branch only. A plug-in
            // reached through a profile gets a configuration without them and finds its values in
            // the profile's pairs instead.
            configuration.SetIdpHost(in_settings.m_idpHost);
            configuration.SetIdpPort(in_settings.m_idpPort);
            configuration.SetAppId(in_settings.m_appId);
            configuration.SetPreferredRole(in_settings.m_preferredRole);
            configuration.SetSslInsecure(in_settings.m_isSslInsecure);
            configuration.SetPartnerSpId(in_settings.m_partnerSpId);
            configuration.SetAppName(in_settings.m_appName);
            return CreatePluginCredentialsProvider(in_log, configuration);
        case IAM_AUTH_INSTANCE_PROFILE:
            // 300000 ms makes the refresh interval five minutes.
            return std::make_shared<Aws::Auth::InstanceProfileCredentialsProvider>(
                INSTANCE_PROFILE_REFRESH_MS);
        default:
            // A kind without its own case ends up here, so a new kind uses the default chain until
            // a case is added.
            return std::make_shared<Aws::Auth::DefaultAWSCredentialsProviderChain>();
    }
}

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> IAMFactory::CreateStaticCredentialsProvider(
    const IAMConfiguration& in_configuration)
{
    // The configuration's credentials must be set before this call; empty values are passed on
    // unchecked.
    return std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>(
        in_configuration.GetAccessId(), in_configuration.GetSecretKey(), in_configuration.GetSessionToken());
}
std::shared_ptr<Aws::Auth::AWSCredentialsProvider> IAMFactory::CreateProfileCredentialsProvider(
    Support::ILogger* in_log, const IAMConfiguration& in_configuration)
{
    ORLEK_LOG_FUNCTION_ENTRANCE(in_log, LOG_NAMESPACE, LOG_CLASS, "CreateProfileCredentialsProvider");
    return std::make_shared<IAMProfileCredentialsProvider>(in_log, in_configuration);
}

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> IAMFactory::CreatePluginCredentialsProvider(
    Support::ILogger* in_log, const IAMConfiguration& in_configuration)
{
    ORLEK_LOG_FUNCTION_ENTRANCE(in_log, LOG_NAMESPACE, LOG_CLASS, "CreatePluginCredentialsProvider");
    // One local string supplies both the pointer and the length below, so the two always match.
    const std::string name = in_configuration.GetPluginName();
    // The shared pointer takes over the plug-in that the factory hands out. The arguments map is
    // empty because no profile section is involved on this path.
    return std::shared_ptr<Aws::Auth::AWSCredentialsProvider>(IAMPluginFactory::CreatePlugin(
        Support::orlek_wstring(name.data(), static_cast<std::int32_t>(name.size()), Support::ENC_UTF8), in_log,
        in_configuration, IAMArgumentsMap()));
}

}  // namespace DriverIamSupport
}  // namespace Orlek
