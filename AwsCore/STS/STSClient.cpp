/*
 * Sends the STS role requests as HTTP POSTs and turns the XML outcomes into typed ones. Both calls
 * go through MakeRequest with the endpoint resolved at construction, then through ToOutcome, which
 * passes errors on, builds the result and refuses one that lacks either key. They differ in the
 * signer: AssumeRole uses SigV4, the SAML call the null signer.
 */
#include "AwsCore/STS/STSClient.h"

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Client/ServiceEndpoint.h"

namespace Aws
{
namespace STS
{
namespace
{
const char* const s_signingName = "sts";

// An answer without keys is a failure, not credentials that sign nothing.
template <typename OUTCOME, typename RESULT>
OUTCOME ToOutcome(Client::XmlOutcome&& in_outcome)
{
    if (!in_outcome.IsSuccess())
    {
        // STSErrors repeats the core errors with their numbers, which lets a core error be carried
        // over as an STS one.
        return OUTCOME(Client::AWSError<STSErrors>(in_outcome.GetError()));
    }
    RESULT result(in_outcome.GetResult());
    if (result.GetCredentials().GetAccessKeyId().empty() ||
        result.GetCredentials().GetSecretAccessKey().empty())
    {
        Client::AWSError<STSErrors> error(STSErrors::UNKNOWN, "IncompleteResponse",
                                          "The STS answer carries no credentials.", false);
        // The headers and response code are copied from the answer, so the caller can still see
        // what the service sent although the outcome is now an error.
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
                                                             Client::SigningRegion(in_configuration)),
                   std::make_shared<STSErrorMarshaller>()),
      m_uri(Client::ResolveServiceEndpoint(in_configuration, s_signingName, "AWS_ENDPOINT_URL_STS"))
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
