// Credentials of a named profile of the AWS shared files: own keys, a role assumed from a source profile, or a plug-in.
#pragma once

#include "AwsCore/Auth/ProfileConfigFileAWSCredentialsProvider.h"
#include "Support/Mutex.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Core/IAMCredentials.h"
#include "DriverIamSupport/Core/IAMProfileConfigLoader.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DriverIamSupport
{

// The profile is the configuration's, else "AWS_DEFAULT_PROFILE", else
// "default". A profile in the credentials file hides the config file's profile
// of the same name. Chains of source profiles end at 101 profiles or at a
// profile met twice. Credentials are kept until the expiration STS reported
// (profile keys never expire); one resolution runs at a time.
class IAMProfileCredentialsProvider : public Aws::Auth::ProfileConfigFileAWSCredentialsProvider
{
public:
    // The logger may be null and is not owned; the configuration is copied.
    // Nothing is read yet.
    IAMProfileCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration);
    ~IAMProfileCredentialsProvider() override;

    // The cached credentials while they last, else a new resolution of the profile.
    Aws::Auth::AWSCredentials GetAWSCredentials() override;

    // True when the cache holds an access key and a secret key.
    bool CanUseCachedAwsCredentials();

    // Resolves one profile: by its plug-in, by its role over its source profile, or its own keys.
    Aws::Auth::AWSCredentials GetAWSCredentials(const std::string& in_profileName);

    // Counts the profile towards the chain and looks it up, credentials file first.
    IAMProfile LoadProfile(const std::string& in_profileName);

    // STS AssumeRole signed with the source's credentials.
    Aws::Auth::AWSCredentials AssumeRole(const std::string& in_roleArn,
                                         const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_source);

    const std::string& GetProfileName() const { return m_profileName; }

    // The database user, groups and auto-create flag a plug-in profile gave.
    IAMCredentials GetCachedCredentials();

private:
    Aws::Auth::AWSCredentials ResolveWithPlugin(const IAMProfile& in_profile, const std::string& in_pluginName);

    Support::ILogger* m_log;
    IAMConfiguration m_configuration;
    std::string m_profileName;
    std::shared_ptr<IAMConfigFileProfileConfigLoader> m_configLoader;
    std::shared_ptr<IAMConfigFileProfileConfigLoader> m_credentialsLoader;
    IAMCredentials m_credentials;
    // The profiles of the resolution under way.
    std::set<std::string> m_visitedProfiles;
    // Guards the cache and the resolution; recursive because a resolution reads the cache.
    Support::RecursiveMutex m_lock{Support::LockRank::CREDENTIALS_PROFILE};
};

}  // namespace DriverIamSupport
}  // namespace Orlek
