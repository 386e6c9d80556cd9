// Asks a list of providers in order and hands out the first credentials found.
#pragma once

#include <memory>
#include <vector>

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Auth
{
class AWSCredentialsProviderChain : public AWSCredentialsProvider
{
public:
    // Empty credentials, with an error in the log, when no provider has any.
    AWSCredentials GetAWSCredentials() override;

    const std::vector<std::shared_ptr<AWSCredentialsProvider>>& GetProviders() const
    {
        return m_providerChain;
    }

protected:
    void AddProvider(const std::shared_ptr<AWSCredentialsProvider>& in_provider)
    {
        m_providerChain.push_back(in_provider);
    }

private:
    std::vector<std::shared_ptr<AWSCredentialsProvider>> m_providerChain;
};

// The environment, the profile files (profile "AWS_DEFAULT_PROFILE" or "default"), the container
// credentials endpoint when the environment names one, and the instance metadata service unless
// "AWS_EC2_METADATA_DISABLED" is "true".
class DefaultAWSCredentialsProviderChain : public AWSCredentialsProviderChain
{
public:
    DefaultAWSCredentialsProviderChain();
};
}  // namespace Auth
}  // namespace Aws
