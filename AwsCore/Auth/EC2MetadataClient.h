// Reads the instance role's credentials from the instance metadata service.
#pragma once

#include <string>

#include "AwsCore/Auth/AWSHttpResourceClient.h"

namespace Aws
{
namespace Internal
{
class EC2MetadataClient : public AWSHttpResourceClient
{
public:
    // The endpoint is "AWS_EC2_METADATA_SERVICE_ENDPOINT" when set, else http://169.254.169.254.
    EC2MetadataClient();
    explicit EC2MetadataClient(const std::string& in_endpoint);

    const std::string& GetEndpoint() const { return m_endpoint; }

    // Asks for a session token first and sends it with the reads; an endpoint that refuses tokens
    // (other than with 400, which means a malformed token request) is read without one.
    // False when no credentials could be read.
    bool GetDefaultCredentialsSecurely(Auth::AWSCredentials& out_credentials) const;

private:
    std::string m_endpoint;
};
}  // namespace Internal
}  // namespace Aws
