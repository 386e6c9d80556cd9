/*
 * Builds credentials from environment variables, requiring the key id and the secret and passing
 * on the session token even when it is empty. Nothing is cached, so the base class's reload lock
 * and load time play no part.
 */
#include "AwsCore/Auth/EnvironmentAWSCredentialsProvider.h"

#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"

namespace Aws
{
namespace Auth
{
namespace
{
const char* const s_logTag = "EnvironmentAWSCredentialsProvider";
}

AWSCredentials EnvironmentAWSCredentialsProvider::GetAWSCredentials()
{
    const std::string accessKeyId = Environment::GetEnv("AWS_ACCESS_KEY_ID");
    if (accessKeyId.empty())
    {
        return AWSCredentials();
    }
    const std::string secretKey = Environment::GetEnv("AWS_SECRET_ACCESS_KEY");
    // Unlike a missing key id, which returns silently, a key id on its own is logged, because the
    // setup is only half there.
    if (secretKey.empty())
    {
        AWSCORE_LOG(Utils::Logging::LogLevel::Warn, s_logTag,
                    "AWS_ACCESS_KEY_ID is set but AWS_SECRET_ACCESS_KEY is not; the environment gives no "
                    "credentials.");
        return AWSCredentials();
    }
    AWSCORE_LOG(Utils::Logging::LogLevel::Debug, s_logTag, "Found credentials in the environment.");
    return AWSCredentials(accessKeyId, secretKey, Environment::GetEnv("AWS_SESSION_TOKEN"));
}
}  // namespace Auth
}  // namespace Aws
