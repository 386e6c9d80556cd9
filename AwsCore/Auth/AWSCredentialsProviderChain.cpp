/*
 * Walks the providers in the order they were added and stops at the first one that returns both a
 * key id and a secret. The default chain settles its list and order once, in its constructor. No
 * result is remembered here, so each call starts again at the front, and any caching is left to
 * the providers.
 */
#include "AwsCore/Auth/AWSCredentialsProviderChain.h"

#include "AwsCore/Auth/EnvironmentAWSCredentialsProvider.h"
#include "AwsCore/Auth/InstanceProfileCredentialsProvider.h"
#include "AwsCore/Auth/ProfileConfigFileAWSCredentialsProvider.h"
#include "AwsCore/Auth/TaskRoleCredentialsProvider.h"
#include "AwsCore/Utils/Environment.h"
#include "AwsCore/Utils/Logging/AWSLogging.h"
#include "AwsCore/Utils/StringUtils.h"

namespace Aws
{
namespace Auth
{
AWSCredentials AWSCredentialsProviderChain::GetAWSCredentials()
{
    for (const std::shared_ptr<AWSCredentialsProvider>& provider : m_providerChain)
    {
        AWSCredentials credentials = provider->GetAWSCredentials();
        // Expiry is not looked at, so keys from an earlier provider win even when a later one
        // holds keys that last longer.
        if (!credentials.IsEmpty())
        {
            return credentials;
        }
    }
    AWSCORE_LOG(Utils::Logging::LogLevel::Error, "AWSCredentialsProviderChain",
                "No credentials provider in the chain had credentials.");
    return AWSCredentials();
}

DefaultAWSCredentialsProviderChain::DefaultAWSCredentialsProviderChain()
{
    AddProvider(std::make_shared<EnvironmentAWSCredentialsProvider>());
    AddProvider(std::make_shared<ProfileConfigFileAWSCredentialsProvider>());
    // This test and the one below run at construction only; changing the variables afterwards does
    // not alter the list.
    if (TaskRoleCredentialsProvider::IsConfiguredInEnvironment())
    {
        AddProvider(std::make_shared<TaskRoleCredentialsProvider>());
    }
    if (!Utils::StringUtils::CaselessCompare(Environment::GetEnv("AWS_EC2_METADATA_DISABLED").c_str(),
                                             "true"))
    {
        AddProvider(std::make_shared<InstanceProfileCredentialsProvider>());
    }
}
}  // namespace Auth
}  // namespace Aws
