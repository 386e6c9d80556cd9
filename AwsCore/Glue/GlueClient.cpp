/*
 * Sends the Glue catalog calls as signed JSON requests to a single endpoint fixed at construction.
 * Each operation hands its request to MakeRequest of the base client and passes the raw JSON
 * outcome to ToOutcome, which turns it into a typed result or a Glue error. Operations differ only
 * in their request, result and outcome types.
 */
#include "AwsCore/Glue/GlueClient.h"

#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Client/ServiceEndpoint.h"

namespace Aws
{
namespace Glue
{
namespace
{
const char* const s_signingName = "glue";

// Checks for failure first, so a RESULT is parsed only from a successful answer; an error is
// rewrapped from the core error type to GlueErrors.
template <typename OUTCOME, typename RESULT>
OUTCOME ToOutcome(Client::JsonOutcome&& in_outcome)
{
    if (!in_outcome.IsSuccess())
    {
        return OUTCOME(Client::AWSError<GlueErrors>(in_outcome.GetError()));
    }
    return OUTCOME(RESULT(in_outcome.GetResult()));
}
}  // namespace

// Passing nullptr as the environment variable skips that lookup, leaving the endpoint override or
// the regional host.
GlueClient::GlueClient(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                       const Client::ClientConfiguration& in_configuration)
    : AWSJsonClient(in_configuration,
                    std::make_shared<Client::AWSAuthV4Signer>(in_credentialsProvider, s_signingName,
                                                              Client::SigningRegion(in_configuration)),
                    std::make_shared<GlueErrorMarshaller>()),
      m_uri(Client::ResolveServiceEndpoint(in_configuration, s_signingName, nullptr))
{
}

Model::GetDatabasesOutcome GlueClient::GetDatabases(const Model::GetDatabasesRequest& in_request) const
{
    return ToOutcome<Model::GetDatabasesOutcome, Model::GetDatabasesResult>(MakeRequest(m_uri, in_request));
}

Model::GetTablesOutcome GlueClient::GetTables(const Model::GetTablesRequest& in_request) const
{
    return ToOutcome<Model::GetTablesOutcome, Model::GetTablesResult>(MakeRequest(m_uri, in_request));
}

Model::GetTableOutcome GlueClient::GetTable(const Model::GetTableRequest& in_request) const
{
    return ToOutcome<Model::GetTableOutcome, Model::GetTableResult>(MakeRequest(m_uri, in_request));
}

Model::GetCatalogImportStatusOutcome GlueClient::GetCatalogImportStatus(
    const Model::GetCatalogImportStatusRequest& in_request) const
{
    return ToOutcome<Model::GetCatalogImportStatusOutcome, Model::GetCatalogImportStatusResult>(
        MakeRequest(m_uri, in_request));
}
}  // namespace Glue
}  // namespace Aws
