#include "AwsCore/STS/STSClient.h"

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Utils/Environment.h"

namespace Aws
{
namespace STS
{
namespace
{
const char* const s_signingName = "sts";

std::string SigningRegion(const Client::ClientConfiguration& in_configuration)
{
    return in_configuration.region.empty() ? std::string("us-east-1") : in_configuration.region;
}

Http::URI ResolveEndpoint(const Client::ClientConfiguration& in_configuration)
{
    std::string endpoint = in_configuration.endpointOverride;
    if (endpoint.empty())
    {
        endpoint = Environment::GetEnv("AWS_ENDPOINT_URL_STS");
    }
    if (endpoint.empty())
    {
        const std::string region = SigningRegion(in_configuration);
        endpoint = "sts." + region + ".amazonaws.com";
        if (region.compare(0, 3, "cn-") == 0)
        {
            endpoint += ".cn";
        }
    }
    if (endpoint.find("://") == std::string::npos)
    {
        endpoint = std::string(Http::SchemeMapper::ToString(in_configuration.scheme)) + "://" + endpoint;
    }
    return Http::URI(endpoint);
}

// An answer without keys is a failure, not credentials that sign nothing.
template <typename OUTCOME, typename RESULT>
OUTCOME ToOutcome(Client::XmlOutcome&& in_outcome)
{
    if (!in_outcome.IsSuccess())
    {
        return OUTCOME(Client::AWSError<STSErrors>(in_outcome.GetError()));
    }
    RESULT result(in_outcome.GetResult());
    if (result.GetCredentials().GetAccessKeyId().empty() ||
        result.GetCredentials().GetSecretAccessKey().empty())
    {
        Client::AWSError<STSErrors> error(STSErrors::UNKNOWN, "IncompleteResponse",
                                          "The STS answer carries no credentials.", false);
        error.SetResponseHeaders(in_outcome.GetResult().GetHeaderValueCollection());
        error.SetResponseCode(in_outcome.GetResult().GetResponseCode());
        return OUTCOME(error);
    }
    return OUTCOME(std::move(result));
}
}  // namespace

STSClient::STSClient(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                     const Client::ClientConfiguration& in_configuration)
    : AWSXMLClient(in_configuration,
                   std::make_shared<Client::AWSAuthV4Signer>(in_credentialsProvider, s_signingName,
                                                             SigningRegion(in_configuration)),
                   std::make_shared<STSErrorMarshaller>()),
      m_uri(ResolveEndpoint(in_configuration))
{
}

Model::AssumeRoleOutcome STSClient::AssumeRole(const Model::AssumeRoleRequest& in_request) const
{
    return ToOutcome<Model::AssumeRoleOutcome, Model::AssumeRoleResult>(
        MakeRequest(m_uri, in_request, Http::HttpMethod::HTTP_POST, Auth::SIGV4_SIGNER));
}

Model::AssumeRoleWithSAMLOutcome STSClient::AssumeRoleWithSAML(
    const Model::AssumeRoleWithSAMLRequest& in_request) const
{
    return ToOutcome<Model::AssumeRoleWithSAMLOutcome, Model::AssumeRoleWithSAMLResult>(
        MakeRequest(m_uri, in_request, Http::HttpMethod::HTTP_POST, Auth::NULL_SIGNER));
}
}  // namespace STS
}  // namespace Aws
