/*
 * Loads the keys of one profile from the two shared files and caches the outcome, found or not.
 * GetAWSCredentials checks the refresh interval under the reload lock and calls Reload when it has
 * passed; Reload parses both files, picks the keys and stamps the load time. The profile name is
 * fixed at construction, but the file paths are worked out again at each reload, so a change to
 * the path variables takes effect later and a change to the profile variable does not.
 */
#include "AwsCore/Auth/ProfileConfigFileAWSCredentialsProvider.h"
#include "Support/Mutex.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "AwsCore/Auth/ProfileFileReader.h"
#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Auth
{
namespace
{
const char* const s_logTag = "ProfileConfigFileAWSCredentialsProvider";

std::string HomeDirectory()
{
    std::string home = Environment::GetEnv("HOME");
    if (!home.empty())
    {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, and a fixed buffer size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r can return 0 and still leave the result null when the user has no entry, so both
    // are tested. The folder name points into the buffer and is copied into the returned string
    // before the buffer is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    {
        return found->pw_dir;
    }
    return std::string();
}

// An absent key and a key with an empty value both give an empty string, so callers cannot tell
// them apart.
std::string Value(const ProfileProperties& in_properties, const char* in_key)
{
    const auto found = in_properties.find(in_key);
    return found == in_properties.end() ? std::string() : found->second;
}

// The profile's keys; false when the profile is absent or has no access key id.
bool CredentialsOf(const ProfileMap& in_profiles, const std::string& in_name, AWSCredentials& out_credentials)
{
    const auto profile = in_profiles.find(in_name);
    if (profile == in_profiles.end() || Value(profile->second, "aws_access_key_id").empty())
    {
        return false;
    }
    // Only the key id is required. A missing secret is stored as empty, and the profile still
    // counts as found, so the config file is not searched in its place.
    out_credentials = AWSCredentials(Value(profile->second, "aws_access_key_id"),
                                     Value(profile->second, "aws_secret_access_key"),
                                     Value(profile->second, "aws_session_token"));
    return true;
}
}  // namespace

std::string GetConfigProfileFilename()
{
    const std::string fromEnvironment = Environment::GetEnv("AWS_CONFIG_FILE");
    if (!fromEnvironment.empty())
    {
        return fromEnvironment;
    }
    return ProfileConfigFileAWSCredentialsProvider::GetProfileDirectory() + "/config";
}

std::string GetConfigProfileName()
{
    const std::string fromEnvironment = Environment::GetEnv("AWS_DEFAULT_PROFILE");
    return fromEnvironment.empty() ? std::string("default") : fromEnvironment;
}

ProfileConfigFileAWSCredentialsProvider::ProfileConfigFileAWSCredentialsProvider(long in_refreshRateMs)
    : m_profileName(GetConfigProfileName()), m_loadFrequencyMs(in_refreshRateMs)
{
}

// A null or empty name falls back to the environment. The null test comes first because the second
// test reads through the pointer.
ProfileConfigFileAWSCredentialsProvider::ProfileConfigFileAWSCredentialsProvider(const char* in_profile,
                                                                                 long in_refreshRateMs)
    : m_profileName(in_profile && *in_profile ? std::string(in_profile) : GetConfigProfileName()),
      m_loadFrequencyMs(in_refreshRateMs)
{
}

std::string ProfileConfigFileAWSCredentialsProvider::GetCredentialsProfileFilename()
{
    const std::string fromEnvironment = Environment::GetEnv("AWS_SHARED_CREDENTIALS_FILE");
    if (!fromEnvironment.empty())
    {
        return fromEnvironment;
    }
    return GetProfileDirectory() + "/credentials";
}

// "/home/user/" gives "/home/user/.aws". A home of "/" is stripped to nothing and gives "/.aws",
// as does a home that cannot be determined.
std::string ProfileConfigFileAWSCredentialsProvider::GetProfileDirectory()
{
    std::string home = HomeDirectory();
    while (!home.empty() && home.back() == '/')
    {
        home.pop_back();
    }
    return home + "/.aws";
}

AWSCredentials ProfileConfigFileAWSCredentialsProvider::GetAWSCredentials()
{
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    // The load time starts at 0 in the base class, so the first call finds the interval long past
    // and loads the files.
    if (IsTimeToRefresh(m_loadFrequencyMs))
    {
        Reload();
    }
    return m_credentials;
}

void ProfileConfigFileAWSCredentialsProvider::Reload()
{
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    const std::string credentialsFile = GetCredentialsProfileFilename();
    const std::string configFile = GetConfigProfileFilename();

    ProfileMap credentialsProfiles;
    // The result is not needed: a file that cannot be opened leaves its map empty, and the lookups
    // below then treat it as a file without the profile.
    ReadProfileFile(credentialsFile, ProfileFileKind::Credentials, credentialsProfiles);
    ProfileMap configProfiles;
    ReadProfileFile(configFile, ProfileFileKind::Config, configProfiles);

    AWSCredentials credentials;
    // The files are not merged. When the key id is in the credentials file, the secret and session
    // token come from there too, even if the config file has others for that profile.
    if (CredentialsOf(credentialsProfiles, m_profileName, credentials))
    {
        AWSCORE_LOG(
            Utils::Logging::LogLevel::Debug, s_logTag,
            "Using profile " << m_profileName << " of the shared credentials file " << credentialsFile);
    }
    else if (CredentialsOf(configProfiles, m_profileName, credentials))
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Debug, s_logTag,
                    "Using profile " << m_profileName << " of the shared config file " << configFile);
    }
    else if (credentialsProfiles.count(m_profileName) || configProfiles.count(m_profileName))
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "Profile " << m_profileName << " has no aws_access_key_id in " << credentialsFile
                               << " or " << configFile);
    }
    else
    {
        AWSCORE_LOG(
            Utils::Logging::LogLevel::Error, s_logTag,
            "Profile " << m_profileName << " was not found in " << credentialsFile << " or " << configFile);
    }
    if (!credentials.GetAWSAccessKeyId().empty() && credentials.GetAWSSecretKey().empty())
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "Profile " << m_profileName << " has an aws_access_key_id without aws_secret_access_key");
    }
    // The cache is replaced even when nothing was found, so keys removed from the files are no
    // longer handed out after the next reload.
    m_credentials = credentials;
    // Restarts the interval after a failed lookup as well, which keeps the files from being read
    // again on each call.
    AWSCredentialsProvider::Reload();
}
}  // namespace Auth
}  // namespace Aws
