/*
 * Fetches credentials over HTTP from an endpoint given by the environment or the caller, and keeps
 * the last good set in m_credentials. GetAWSCredentials decides under the lock whether that set is
 * due for renewal, lets Reload do the work and returns a copy. Reload checks the endpoint, then
 * the token, asks for the document and parses it; a failure at one of these steps is logged and
 * ends the reload. Callers notice a failure only by what they get: the earlier credentials while
 * these are still valid, otherwise empty ones.
 */
#include "AwsCore/Auth/TaskRoleCredentialsProvider.h"
#include "Support/Mutex.h"

#include "AwsCore/Auth/AWSHttpResourceClient.h"
#include "AwsCore/Http/URI.h"
#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Auth
{
namespace
{
const char* const s_logTag = "TaskRoleCredentialsProvider";
const char* const s_containerHost = "http://169.254.170.2";

std::string EndpointFromEnvironment()
{
    const std::string relative = Environment::GetEnv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
    if (!relative.empty())
    {
        return std::string(s_containerHost) + (relative[0] == '/' ? "" : "/") + relative;
    }
    return Environment::GetEnv("AWS_CONTAINER_CREDENTIALS_FULL_URI");
}

// The comparison is case-sensitive. An empty endpoint gives false, since position 0 is valid even
// in an empty string.
bool HasHttpScheme(const std::string& in_endpoint)
{
    return in_endpoint.compare(0, 7, "http://") == 0 || in_endpoint.compare(0, 8, "https://") == 0;
}

bool IsLoopbackOrContainerHost(const std::string& in_host)
{
    return in_host == "localhost" || in_host == "[::1]" || in_host.compare(0, 4, "127.") == 0 ||
           in_host == "169.254.170.2" || in_host == "169.254.170.23";
}
}  // namespace

// The variables are read once, here; endpoint and token are const members, so later changes to the
// environment do not reach this object.
TaskRoleCredentialsProvider::TaskRoleCredentialsProvider(long in_refreshRateMs)
    : TaskRoleCredentialsProvider(EndpointFromEnvironment(),
                                  Environment::GetEnv("AWS_CONTAINER_AUTHORIZATION_TOKEN"), in_refreshRateMs)
{
}

TaskRoleCredentialsProvider::TaskRoleCredentialsProvider(const std::string& in_endpoint,
                                                         const std::string& in_authorizationToken,
                                                         long in_refreshRateMs)
    : m_endpoint(in_endpoint),
      m_authorizationToken(in_authorizationToken),
      m_loadFrequencyMs(in_refreshRateMs)
{
}

bool TaskRoleCredentialsProvider::IsConfiguredInEnvironment()
{
    return !EndpointFromEnvironment().empty();
}

// Empty credentials never count as expiring, so the first load depends on IsTimeToRefresh alone.
// With 240000 ms left the result is true, with exactly 300000 ms it is still false.
bool TaskRoleCredentialsProvider::ExpiresSoon() const
{
    return !m_credentials.IsEmpty() &&
           m_credentials.GetExpiration().Millis() - Utils::DateTime::Now().Millis() < EXPIRY_GRACE_MS;
}

AWSCredentials TaskRoleCredentialsProvider::GetAWSCredentials()
{
    // Held during the whole reload, so callers on other threads wait for a fetch in progress.
    // Reload takes the same lock again, which is why the mutex must be recursive.
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    if (ExpiresSoon() || IsTimeToRefresh(m_loadFrequencyMs))
    {
        Reload();
    }
    return m_credentials;
}

void TaskRoleCredentialsProvider::Reload()
{
    Orlek::Support::RecursiveMutexGuard lock(m_reloadLock);
    AWSCredentialsProvider::Reload();
    // Expired credentials are dropped before the fetch, so that a failure below cannot leave them
    // in use; valid ones survive it.
    if (m_credentials.IsExpired())
    {
        m_credentials = AWSCredentials();
    }

    const Http::URI uri(m_endpoint);
    if (!HasHttpScheme(m_endpoint) || !uri.IsValid())
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "No valid container credentials endpoint is set.");
        return;
    }
    if (uri.GetScheme() != Http::Scheme::HTTPS && !IsLoopbackOrContainerHost(uri.GetAuthority()))
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "The container credentials endpoint must use HTTPS or a loopback host, not "
                        << uri.GetAuthority());
        return;
    }
    Http::HeaderValueCollection headers;
    if (!m_authorizationToken.empty())
    {
        // A line break would end the header early and turn the rest of the token into further
        // header lines.
        if (m_authorizationToken.find_first_of("\r\n") != std::string::npos)
        {
            AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                        "The container authorization token contains a line break and is not sent.");
            return;
        }
        headers["authorization"] = m_authorizationToken;
    }

    const Internal::AWSHttpResourceClient client(s_logTag);
    const Internal::HttpResourceAnswer answer =
        client.GetResource(m_endpoint, Http::HttpMethod::HTTP_GET, headers);
    if (!answer.IsOk())
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag,
                    "The container credentials endpoint gave no credentials"
                        << (answer.answered ? " (HTTP " + std::to_string(static_cast<int>(answer.code)) + ")"
                                            : ": " + answer.failure));
        return;
    }
    // Parsed into a local, so a document that cannot be read leaves m_credentials as it was.
    AWSCredentials credentials;
    std::string reason;
    if (!Internal::ParseCredentialsDocument(answer.body, credentials, reason))
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Error, s_logTag, "Container credentials: " << reason);
        return;
    }
    m_credentials = credentials;
}
}  // namespace Auth
}  // namespace Aws
