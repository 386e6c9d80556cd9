// Hands out fixed credentials.
#pragma once

#include <string>

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Auth
{
class SimpleAWSCredentialsProvider : public AWSCredentialsProvider
{
public:
    SimpleAWSCredentialsProvider(const std::string& in_accessKeyId, const std::string& in_secretKey,
                                 const std::string& in_sessionToken = std::string())
        : m_credentials(in_accessKeyId, in_secretKey, in_sessionToken)
    {
    }
    explicit SimpleAWSCredentialsProvider(const AWSCredentials& in_credentials)
        : m_credentials(in_credentials)
    {
    }

    AWSCredentials GetAWSCredentials() override { return m_credentials; }

private:
    const AWSCredentials m_credentials;
};

// Empty credentials: requests of a client built on it go out unsigned.
class AnonymousAWSCredentialsProvider : public AWSCredentialsProvider
{
public:
    AWSCredentials GetAWSCredentials() override { return AWSCredentials(); }
};
}  // namespace Auth
}  // namespace Aws
