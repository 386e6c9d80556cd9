// AWS Glue Data Catalog over JSON 1.1, for the catalog metadata the driver reads.
#pragma once

#include <memory>

#include "AwsCore/Client/AWSClient.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Glue/GlueErrors.h"
#include "AwsCore/Glue/Model/GetCatalogImportStatusRequest.h"
#include "AwsCore/Glue/Model/GetDatabasesRequest.h"
#include "AwsCore/Glue/Model/GetTableRequest.h"
#include "AwsCore/Glue/Model/GetTablesRequest.h"
#include "AwsCore/Glue/Model/GlueResults.h"
#include "AwsCore/Utils/Outcome.h"

namespace Aws
{
namespace Auth
{
class AWSCredentialsProvider;
}  // namespace Auth

namespace Glue
{
namespace Model
{
using GetDatabasesOutcome = Utils::Outcome<GetDatabasesResult, Client::AWSError<GlueErrors>>;
using GetTablesOutcome = Utils::Outcome<GetTablesResult, Client::AWSError<GlueErrors>>;
using GetTableOutcome = Utils::Outcome<GetTableResult, Client::AWSError<GlueErrors>>;
using GetCatalogImportStatusOutcome =
    Utils::Outcome<GetCatalogImportStatusResult, Client::AWSError<GlueErrors>>;
}  // namespace Model

// The endpoint is the configuration's endpoint override (a host with an optional port, or a URL),
// else the Glue host of the configuration's region.
class GlueClient : public Client::AWSJsonClient
{
public:
    explicit GlueClient(const std::shared_ptr<Auth::AWSCredentialsProvider>& in_credentialsProvider,
                        const Client::ClientConfiguration& in_configuration = Client::ClientConfiguration());

    const char* GetServiceClientName() const override { return "Glue"; }

    Model::GetDatabasesOutcome GetDatabases(const Model::GetDatabasesRequest& in_request) const;
    Model::GetTablesOutcome GetTables(const Model::GetTablesRequest& in_request) const;
    Model::GetTableOutcome GetTable(const Model::GetTableRequest& in_request) const;
    Model::GetCatalogImportStatusOutcome GetCatalogImportStatus(
        const Model::GetCatalogImportStatusRequest& in_request) const;

    const Http::URI& GetEndpoint() const { return m_uri; }

private:
    Http::URI m_uri;
};
}  // namespace Glue
}  // namespace Aws
