// The base of the driver's own credentials providers: their configuration and the credentials they obtained.
#include "DriverIamSupport/Core/IAMCredentialsProvider.h"

#include "Support/ILogger.h"

namespace Orlek
{
namespace DriverIamSupport
{

// Serves credentials from a cache that starts empty and is filled through SaveSettings.
// GetIAMCredentials and GetConnectionSettings first call the virtual GetAWSCredentials, which
// gives a derived provider the chance to obtain and save credentials, and then read the cache
// under m_cacheLock. The base version runs no sign-in of its own.
IAMCredentialsProvider::IAMCredentialsProvider(Support::ILogger* in_log, const IAMConfiguration& in_configuration)
    : m_log(in_log), m_configuration(in_configuration), m_credentials("", "", "")
{
    ORLEK_LOG_FUNCTION_ENTRANCE(m_log, "Orlek::DriverIamSupport", "IAMCredentialsProvider", "IAMCredentialsProvider");
}

IAMCredentialsProvider::~IAMCredentialsProvider()
{
    ORLEK_LOG_FUNCTION_ENTRANCE(m_log, "Orlek::DriverIamSupport", "IAMCredentialsProvider", "~IAMCredentialsProvider");
}

Aws::Auth::AWSCredentials IAMCredentialsProvider::GetAWSCredentials()
{
    // CanUseCachedAwsCredentials takes this lock again on the same thread, so m_cacheLock must
    // allow re-entry.
    Support::CriticalSectionLock lock(m_cacheLock);
    if (CanUseCachedAwsCredentials())
    {
        return m_credentials.GetAWSCredentials();
    }
    return Aws::Auth::AWSCredentials("", "", "", Aws::Auth::AWSCredentials::NeverExpires());
}

IAMCredentials IAMCredentialsProvider::GetIAMCredentials()
{
    // Called for its effect on the cache, before the lock is taken here, so an override's sign-in
    // does not run under this method's lock.
    GetAWSCredentials();
    Support::CriticalSectionLock lock(m_cacheLock);
    return m_credentials;
}

bool IAMCredentialsProvider::CanUseCachedAwsCredentials()
{
    Support::CriticalSectionLock lock(m_cacheLock);
    // The session token is not checked, because long-term AWS keys have none.
    return !m_credentials.GetAccessId().empty() && !m_credentials.GetSecretKey().empty();
}

void IAMCredentialsProvider::SaveSettings(const Aws::Auth::AWSCredentials& in_credentials)
{
    Support::CriticalSectionLock lock(m_cacheLock);
    m_credentials.SetAWSCredentials(in_credentials);
}

void IAMCredentialsProvider::GetConnectionSettings(IAMCredentials& io_credentials)
{
    GetAWSCredentials();
    // Copied under one lock so the three values belong together; the target is then written with
    // the lock released.
    std::string dbUser;
    std::string dbGroups;
    bool isAutoCreate = false;
    {
        Support::CriticalSectionLock lock(m_cacheLock);
        dbUser = m_credentials.GetDbUser();
        dbGroups = m_credentials.GetDbGroups();
        isAutoCreate = m_credentials.GetAutoCreate();
    }
    if (!dbUser.empty())
    {
        io_credentials.SetDbUser(dbUser);
    }
    if (!dbGroups.empty())
    {
        io_credentials.SetDbGroups(dbGroups);
    }
    if (isAutoCreate)
    {
        io_credentials.SetAutoCreate(true);
    }
}

}  // namespace DriverIamSupport
}  // namespace Orlek
