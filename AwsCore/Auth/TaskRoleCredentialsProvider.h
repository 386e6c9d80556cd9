// Credentials of a container's role, read from the container credentials endpoint.
#pragma once

#include <string>

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Auth
{
// The endpoint is http://169.254.170.2 followed by "AWS_CONTAINER_CREDENTIALS_RELATIVE_URI", else
// "AWS_CONTAINER_CREDENTIALS_FULL_URI"; "AWS_CONTAINER_AUTHORIZATION_TOKEN" goes into the
// Authorization header. A full URI over plain HTTP must name a loopback or container host, so that
// the token never travels in clear text to another machine. Reads when first asked, once the refresh
// interval has passed, and within five minutes of the expiry.
class TaskRoleCredentialsProvider : public AWSCredentialsProvider
{
public:
    static constexpr long DEFAULT_REFRESH_RATE_MS = 5 * 60 * 1000;
    static constexpr int64_t EXPIRY_GRACE_MS = 5 * 60 * 1000;

    explicit TaskRoleCredentialsProvider(long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);
    TaskRoleCredentialsProvider(const std::string& in_endpoint, const std::string& in_authorizationToken,
                                long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);

    // Whether the environment names a container credentials endpoint.
    static bool IsConfiguredInEnvironment();

    AWSCredentials GetAWSCredentials() override;

protected:
    void Reload() override;

private:
    bool ExpiresSoon() const;

    const std::string m_endpoint;
    const std::string m_authorizationToken;
    const long m_loadFrequencyMs;
    AWSCredentials m_credentials;
};
}  // namespace Auth
}  // namespace Aws
