// AWS Security Token Service over the query protocol.
#pragma once

#include <memory>

#include "AwsCore/Client/AWSClient.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/STS/Model/AssumeRoleRequest.h"
#include "AwsCore/STS/Model/AssumeRoleResult.h"
#include "AwsCore/STS/Model/AssumeRoleWithSAMLRequest.h"
#include "AwsCore/STS/STSErrors.h"
#include "AwsCore/Utils/Outcome.h"

namespace Aws
{
namespace Auth
{
class AWSCredentialsProvider;
}  // namespace Auth

namespace STS
{
namespace Model
{
using AssumeRoleOutcome = Utils::Outcome<AssumeRoleResult, Client::AWSError<STSErrors>>;
using AssumeRoleWithSAMLOutcome = Utils::Outcome<AssumeRoleWithSAMLResult, Client::AWSError<STSErrors>>;
}  // namespace Model

// The endpoint is the configuration's endpoint override, else "AWS_ENDPOINT_URL_STS", else the
// regional STS host of the configuration's region.
class STSClient : public Client::AWSXMLClient
{
public:
    explicit STSClient(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                       const Client::ClientConfiguration& in_configuration = Client::ClientConfiguration());

    const char* GetServiceClientName() const override { return "STS"; }

    // Signed with the client's credentials.
    Model::AssumeRoleOutcome AssumeRole(const Model::AssumeRoleRequest& in_request) const;

    // Always sent unsigned: the SAML assertion is the caller's proof of identity.
    Model::AssumeRoleWithSAMLOutcome AssumeRoleWithSAML(
        const Model::AssumeRoleWithSAMLRequest& in_request) const;

    const Http::URI& GetEndpoint() const { return m_uri; }

private:
    Http::URI m_uri;
};
}  // namespace STS
}  // namespace Aws
