// Credentials from AWS_ACCESS_KEY_ID, AWS_SECRET_ACCESS_KEY and AWS_SESSION_TOKEN, read at each call.
#pragma once

#include "AwsCore/Auth/AWSCredentialsProvider.h"

namespace Aws
{
namespace Auth
{
class EnvironmentAWSCredentialsProvider : public AWSCredentialsProvider
{
public:
    // Empty when the key id or the secret is not set.
    AWSCredentials GetAWSCredentials() override;
};
}  // namespace Auth
}  // namespace Aws
