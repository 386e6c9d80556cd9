// Credentials of a named profile of the AWS shared files: own keys, a role assumed from a source profile, or a plug-in.
#include "DriverIamSupport/Core/IAMProfileCredentialsProvider.h"
#include "Support/Mutex.h"

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/STS/STSClient.h"
#include "AwsCore/Utils/DateTime.h"
#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/StringUtils.h"
#include "DriverIamSupport/Core/IAMLogging.h"
#include "DriverIamSupport/Core/IAMStsSupport.h"
#include "DriverIamSupport/Core/IAMUtils.h"
#include "DriverIamSupport/Plugin/IAMPluginFactory.h"

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
// Resolves a named profile to AWS credentials and caches the result until it expires. The public
// GetAWSCredentials holds the lock, checks the cache and starts the overload that takes a name;
// that one loads a profile and uses its plug-in, its role or its own keys, calling itself for the
// source profile of a role. LoadProfile records each visited name, which ends loops and overlong
// chains. The visited set must be cleared before each new resolution. Failures along the way are
// raised as connection errors.
const char* const LOG_CLASS = "IAMProfileCredentialsProvider";
const long REFRESH_INTERVAL_MS = 300000;
// More visited profiles than this end the chain.
const std::size_t MAX_CHAINED_PROFILES = 100;

// The configured name wins, then AWS_DEFAULT_PROFILE, then "default".
std::string ChooseProfileName(const std::string& in_configured)
{
    if (!in_configured.empty())
    {
        return in_configured;
    }
    const std::string fromEnvironment = Aws::Environment::GetEnv("AWS_DEFAULT_PROFILE");
    return fromEnvironment.empty() ? std::string("default") : fromEnvironment;
}

// The result points into the loader's map, or is null when the name is unknown. It stays valid
// because a loader that has profiles is not loaded again here.
const IAMProfile* Find(IAMConfigFileProfileConfigLoader& io_loader, const std::string& in_name)
{
    // An empty or missing file is tried again at each lookup; one that gave profiles is kept.
    if (io_loader.GetProfiles().empty())
    {
        io_loader.Load();
    }
    const auto found = io_loader.GetProfiles().find(in_name);
    return io_loader.GetProfiles().end() == found ? nullptr : &found->second;
}
}  // namespace

// Reads no file: the loaders only keep their file names until Find needs them. The profile name is
// fixed here, so a later change of AWS_DEFAULT_PROFILE has no effect on this provider.
IAMProfileCredentialsProvider::IAMProfileCredentialsProvider(Support::ILogger* in_log,
                                                             const IAMConfiguration& in_configuration)
    : Aws::Auth::ProfileConfigFileAWSCredentialsProvider(in_configuration.GetProfileName().c_str(),
                                                         REFRESH_INTERVAL_MS),
      m_log(in_log),
      m_configuration(in_configuration),
      m_profileName(ChooseProfileName(in_configuration.GetProfileName())),
      m_configLoader(std::make_shared<IAMConfigFileProfileConfigLoader>(Aws::Auth::GetConfigProfileFilename(), true)),
      m_credentialsLoader(std::make_shared<IAMConfigFileProfileConfigLoader>(
          Aws::Auth::ProfileConfigFileAWSCredentialsProvider::GetCredentialsProfileFilename(), false)),
      m_credentials("", "", "")
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "IAMProfileCredentialsProvider");
}

IAMProfileCredentialsProvider::~IAMProfileCredentialsProvider()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "~IAMProfileCredentialsProvider");
}

bool IAMProfileCredentialsProvider::CanUseCachedAwsCredentials()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "CanUseCachedAwsCredentials");
    // GetAWSCredentials calls this while it already holds m_lock, so the mutex has to be
    // recursive.
    Support::RecursiveMutexGuard lock(m_lock);
    // Tells only whether both keys are present; the caller has to test the expiry itself.
    return !m_credentials.GetAccessId().empty() && !m_credentials.GetSecretKey().empty();
}

IAMCredentials IAMProfileCredentialsProvider::GetCachedCredentials()
{
    Support::RecursiveMutexGuard lock(m_lock);
    // Returns a copy made under the lock, so the caller can use it while another thread resolves
    // again.
    return m_credentials;
}

Aws::Auth::AWSCredentials IAMProfileCredentialsProvider::GetAWSCredentials()
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetAWSCredentials");
    // Held for the whole resolution, network requests included. A second thread waits and then
    // finds the cached result instead of logging in again.
    Support::RecursiveMutexGuard lock(m_lock);
    if (CanUseCachedAwsCredentials() && !m_credentials.GetAWSCredentials().IsExpired())
    {
        return m_credentials.GetAWSCredentials();
    }
    // Each resolution counts its own chain.
    m_visitedProfiles.clear();
    const Aws::Auth::AWSCredentials credentials = GetAWSCredentials(m_profileName);
    // Not reached when the resolution throws, so a failure stores no new AWS credentials and the
    // next call tries again.
    m_credentials.SetAWSCredentials(credentials);
    return credentials;
}

// A plug-in goes before a role, and a role before the profile's own keys. If "dev" has a role and
// the source profile "base", and "base" has keys, the call for "dev" calls itself for "base" and
// assumes the role with those keys; keys in "dev" itself are ignored.
Aws::Auth::AWSCredentials IAMProfileCredentialsProvider::GetAWSCredentials(const std::string& in_profileName)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "GetAWSCredentials");
    const IAMProfile profile = LoadProfile(in_profileName);
    const auto plugin = profile.m_allPairs.find("plugin_name");
    if (profile.m_allPairs.end() != plugin && !plugin->second.empty())
    {
        return ResolveWithPlugin(profile, plugin->second);
    }
    if (!profile.m_roleArn.empty())
    {
        IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetAWSCredentials", "Using role based profile: %s",
                      profile.m_roleArn.c_str());
        // A role without "source_profile" asks for the empty name. The loader never stores one, so
        // LoadProfile raises its "No AWS profile found" error.
        const Aws::Auth::AWSCredentials source = GetAWSCredentials(profile.m_sourceProfile);
        return AssumeRole(profile.m_roleArn, std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>(source));
    }
    // Empty when the section has no access key. CanUseCachedAwsCredentials then rejects the cached
    // value, and the next call resolves again.
    return profile.m_credentials;
}

Aws::Auth::AWSCredentials IAMProfileCredentialsProvider::ResolveWithPlugin(const IAMProfile& in_profile,
                                                                           const std::string& in_pluginName)
{
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "GetAWSCredentials", "Using plugin based profile: %s", in_pluginName.c_str());
    const std::string name = Aws::Utils::StringUtils::Trim(in_pluginName.c_str());
    // The plug-in receives each pair of the section as an argument, next to the connection's
    // configuration. It lives only until this method returns.
    std::unique_ptr<IAMPluginCredentialsProvider> plugin = IAMPluginFactory::CreatePlugin(
        Support::orlek_wstring(name.data(), static_cast<std::int32_t>(name.size()), Support::ENC_UTF8), m_log,
        m_configuration, in_profile.m_allPairs);
    if (!plugin)
    {
        IAMUtils::ThrowConnectionError("Plugin " + name + " is not supported.");
    }
    // Receives the provider's own cached object, even when the plug-in belongs to a source profile
    // further down the chain.
    plugin->GetConnectionSettings(m_credentials);
    return plugin->GetAWSCredentials();
}

IAMProfile IAMProfileCredentialsProvider::LoadProfile(const std::string& in_profileName)
{
    // With "a" and "b" as each other's source, the third call asks for "a" again and stops here.
    if (m_visitedProfiles.count(in_profileName))
    {
        IAMUtils::ThrowConnectionError("Chained profiles loop, please update profile settings.");
    }
    // Tested before the insert: the 101st profile still finds 100 names and passes, the 102nd
    // finds 101 and raises.
    if (m_visitedProfiles.size() > MAX_CHAINED_PROFILES)
    {
        IAMUtils::ThrowConnectionError("Maximum chained profiles reached, please update profile settings.");
    }
    m_visitedProfiles.insert(in_profileName);
    IAM_LOG_DEBUG(m_log, LOG_CLASS, "LoadProfile", "Loading profile: %s", in_profileName.c_str());
    // The credentials file goes first and the two files are not merged: for a name found in both,
    // a role set only in the configuration file is not seen.
    const IAMProfile* profile = Find(*m_credentialsLoader, in_profileName);
    if (nullptr == profile)
    {
        profile = Find(*m_configLoader, in_profileName);
    }
    if (nullptr == profile)
    {
        IAMUtils::ThrowConnectionError("No AWS profile found: " + in_profileName);
    }
    return *profile;
}

Aws::Auth::AWSCredentials IAMProfileCredentialsProvider::AssumeRole(
    const std::string& in_roleArn, const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_source)
{
    IAM_LOG_ENTRANCE(m_log, LOG_CLASS, "AssumeRole");
    const Aws::STS::STSClient client(in_source, MakeStsConfiguration(m_configuration));
    Aws::STS::Model::AssumeRoleRequest request;
    request.SetRoleArn(in_roleArn);
    // The time in milliseconds tells sessions apart, as in "odbc-1700000000000".
    request.SetRoleSessionName("odbc-" + std::to_string(Aws::Utils::DateTime::Now().Millis()));
    const Aws::STS::Model::AssumeRoleOutcome outcome = client.AssumeRole(request);
    if (!outcome.IsSuccess())
    {
        IAMUtils::ThrowConnectionError(DescribeStsError(outcome.GetError()));
    }
    // Reached only on success, because ThrowConnectionError leaves the method with the text of the
    // STS error.
    return ToAwsCredentials(outcome.GetResult().GetCredentials());
}

}  // namespace DriverIamSupport
}  // namespace Orlek
