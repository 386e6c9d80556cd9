// One section of an AWS shared configuration or credentials file.
#pragma once

#include "AwsCore/Auth/AWSCredentials.h"

#include <map>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

struct IAMProfile
{
    std::string m_name;
    // "region", else empty.
    std::string m_region;
    // From "aws_access_key_id", "aws_secret_access_key" and "aws_session_token";
    // empty, never expiring, without an access key.
    Aws::Auth::AWSCredentials m_credentials;
    std::string m_roleArn;
    std::string m_sourceProfile;
    // Every key (in lower case) and value of the section.
    std::map<std::string, std::string> m_allPairs;
};

}  // namespace DriverIamSupport
}  // namespace Orlek
