// The base of the driver's own credentials providers: their configuration and the credentials they obtained.
#pragma once

#include "AwsCore/Auth/AWSCredentialsProvider.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "DriverIamSupport/Core/IAMCredentials.h"
#include "Support/CriticalSection.h"

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DriverIamSupport
{

// Credentials are cached for the provider's life once a derived provider saved
// them: nothing expires or refreshes the cache. Callers on several threads get
// either the cached credentials or those of their own flow, never a mixture.
class IAMCredentialsProvider : public Aws::Auth::AWSCredentialsProvider
{
public:
    // The logger may be null and is not owned; the configuration is copied.
    IAMCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration);
    ~IAMCredentialsProvider() override;

    // The cached credentials, or empty ones that never expire; never throws.
    Aws::Auth::AWSCredentials GetAWSCredentials() override;

    // Runs GetAWSCredentials, then answers the cache.
    virtual IAMCredentials GetIAMCredentials();

    // True when the cache holds an access key and a secret key.
    virtual bool CanUseCachedAwsCredentials();

    virtual void SaveSettings(const Aws::Auth::AWSCredentials& in_credentials);

    // Runs GetAWSCredentials, then copies the cached database user, groups and
    // a true auto-create flag into the target; empty values and false leave it.
    virtual void GetConnectionSettings(IAMCredentials& io_credentials);

protected:
    Support::ILogger* m_log;
    IAMConfiguration m_configuration;
    IAMCredentials m_credentials;
    // Guards m_credentials.
    Support::CriticalSection m_cacheLock{Support::LockRank::CREDENTIALS_CACHE};
};

}  // namespace DriverIamSupport
}  // namespace Orlek
