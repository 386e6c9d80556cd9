/*
 * Caches the instance role's keys and renews them on the calling thread. GetAWSCredentials decides
 * under the reload lock whether a refresh is due, Reload fetches through the metadata client and
 * stamps the load time, and the caller gets a copy of the cache. A failed fetch leaves the old
 * keys in use until they expire.
 */
#include "AwsCore/Auth/InstanceProfileCredentialsProvider.h"
#include "Support/Mutex.h"

#include "AwsCore/Auth/EC2MetadataClient.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Auth
{
InstanceProfileCredentialsProvider::InstanceProfileCredentialsProvider(long in_refreshRateMs)
    : InstanceProfileCredentialsProvider(std::shared_ptr<Internal::EC2MetadataClient>(), in_refreshRateMs)
{
}

// A null client is allowed; Reload then creates one at first use.
InstanceProfileCredentialsProvider::InstanceProfileCredentialsProvider(
    const std::shared_ptr<Internal::EC2MetadataClient>& in_client, long in_refreshRateMs)
    : m_client(in_client), m_loadFrequencyMs(in_refreshRateMs)
{
}

InstanceProfileCredentialsProvider::~InstanceProfileCredentialsProvider() = default;

// Empty credentials answer false, which leaves their retry to the refresh interval. Keys that
// expire at 12:00 answer true once 11:55 has passed.
bool InstanceProfileCredentialsProvider::ExpiresSoon() const
{
    return !m_credentials.IsEmpty() &&
           m_credentials.GetExpiration().Millis() - Utils::DateTime::Now().Millis() < EXPIRY_GRACE_MS;
}

AWSCredentials InstanceProfileCredentialsProvider::GetAWSCredentials()
{
    // Reload locks the same mutex again, so it must stay recursive. Holding it during the fetch
    // makes other callers wait for the result instead of starting their own.
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    if (ExpiresSoon() || IsTimeToRefresh(m_loadFrequencyMs))
    {
        Reload();
    }
    return m_credentials;
}

void InstanceProfileCredentialsProvider::Reload()
{
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    if (!m_client)
    {
        // The endpoint variable is read when the provider is first used, not when it is built.
        m_client = std::make_shared<Internal::EC2MetadataClient>();
    }
    AWSCredentials credentials;
    if (m_client->GetDefaultCredentialsSecurely(credentials))
    {
        m_credentials = credentials;
        AWSCORE_LOG(Utils::Logging::LogLevel::Debug, "InstanceProfileCredentialsProvider",
                    "Read instance role credentials that expire at "
                        << credentials.GetExpiration().ToGmtString(Utils::DateFormat::ISO_8601));
    }
    else
    {
        // Keys that can no longer be renewed are not handed out after their expiry.
        if (m_credentials.IsExpired())
        {
            m_credentials = AWSCredentials();
        }
    }
    // Stamped after a failure too. Otherwise, with nothing cached, each call would go to the
    // endpoint again.
    AWSCredentialsProvider::Reload();
}
}  // namespace Auth
}  // namespace Aws
