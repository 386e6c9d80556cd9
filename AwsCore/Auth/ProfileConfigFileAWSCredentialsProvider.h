// Credentials of a named profile in the AWS shared credentials and config files.
#pragma once

#include <string>

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Auth
{
// The shared config file: "AWS_CONFIG_FILE", else "config" in the ".aws" folder of the home folder.
std::string GetConfigProfileFilename();

// The profile to use when none is named: "AWS_DEFAULT_PROFILE", else "default".
std::string GetConfigProfileName();

// Reads both files when first asked and again once the refresh interval has passed. A profile that
// has keys in the credentials file hides the profile of the same name in the config file. A profile
// that neither file names gives empty credentials and an error in the log.
class ProfileConfigFileAWSCredentialsProvider : public AWSCredentialsProvider
{
public:
    static constexpr long DEFAULT_REFRESH_RATE_MS = 5 * 60 * 1000;

    explicit ProfileConfigFileAWSCredentialsProvider(long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);
    ProfileConfigFileAWSCredentialsProvider(const char* in_profile,
                                            long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);

    AWSCredentials GetAWSCredentials() override;

    // The shared credentials file: "AWS_SHARED_CREDENTIALS_FILE", else "credentials" in the ".aws"
    // folder of the home folder.
    static std::string GetCredentialsProfileFilename();

    // The ".aws" folder of the home folder, without a trailing "/".
    static std::string GetProfileDirectory();

protected:
    void Reload() override;

private:
    const std::string m_profileName;
    const long m_loadFrequencyMs;
    AWSCredentials m_credentials;
};
}  // namespace Auth
}  // namespace Aws
