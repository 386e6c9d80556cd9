// Credentials of the instance role, read from the instance metadata service.
#pragma once

#include <memory>

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Internal
{
class EC2MetadataClient;
}  // namespace Internal

namespace Auth
{
// Reads the credentials when first asked, again once the refresh interval has passed, and again
// before they expire (within five minutes of their expiry).
class InstanceProfileCredentialsProvider : public AWSCredentialsProvider
{
public:
    static constexpr long DEFAULT_REFRESH_RATE_MS = 5 * 60 * 1000;
    static constexpr int64_t EXPIRY_GRACE_MS = 5 * 60 * 1000;

    explicit InstanceProfileCredentialsProvider(long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);
    InstanceProfileCredentialsProvider(const std::shared_ptr<Internal::EC2MetadataClient>& in_client,
                                       long in_refreshRateMs = DEFAULT_REFRESH_RATE_MS);
    ~InstanceProfileCredentialsProvider() override;

    AWSCredentials GetAWSCredentials() override;

protected:
    void Reload() override;

private:
    bool ExpiresSoon() const;

    std::shared_ptr<Internal::EC2MetadataClient> m_client;
    const long m_loadFrequencyMs;
    AWSCredentials m_credentials;
};
}  // namespace Auth
}  // namespace Aws
