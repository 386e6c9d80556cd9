// The checks that end a connect: the automatic metadata method, the catalog under ProxyAPI, the connection
// test.
#include "Divero/API/AOClient.h"

#include "AwsCore/Client/CoreErrors.h"
#include "AwsCore/Client/RetryStrategy.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOClientLogging.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"

namespace Orlek
{
namespace Divero
{
namespace
{
using Aws::Client::CoreErrors;

// Glue cannot answer at all: metadata then comes from queries.
bool IsGlueUnreachable(std::int32_t in_errorType)
{
    return IsCoreErrorOneOf(in_errorType, {CoreErrors::SERVICE_UNAVAILABLE, CoreErrors::NETWORK_CONNECTION});
}
}  // namespace

// The order of the three steps matters. CheckGlueSupport replaces AO_METADATA_AUTO with Glue or
// query and may clear m_connectionTest, and CheckDiveroConnection then reads both settings.
// Running the test earlier would probe before the method is settled.
void AOClient::RunConnectChecks(
    const Aws::Client::ClientConfiguration& in_glueConfiguration,
    const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider)
{
    if (AO_METADATA_PROXY_API == m_settings.m_metadataRetrievalMethod)
    {
        // The returned id is dropped here. The call is made for its exception, which ends the
        // connect when the configured catalog name is not in the list.
        GetCatalogIdWithProxyApi(m_settings.m_catalog);
    }
    if (AO_METADATA_AUTO == m_settings.m_metadataRetrievalMethod)
    {
        CheckGlueSupport(in_glueConfiguration, in_credentialsProvider);
    }
    // Read only after detection, which clears the flag when the service calls it made have already
    // answered.
    if (m_settings.m_connectionTest)
    {
        CheckDiveroConnection();
    }
}

// Settles the automatic method in two stages: first Glue's import status, then, if that call fails
// for a reason other than an unreachable Glue, a comparison of the schema lists from Glue and from
// a query. The configuration is taken by value because its retry strategy is replaced below, and
// the caller's copy must keep its own.
void AOClient::CheckGlueSupport(
    Aws::Client::ClientConfiguration in_configuration,
    const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider)
{
    AO_CLIENT_ENTRANCE("CheckGlueSupport");
    AO_CLIENT_LOG_DEBUG("CheckGlueSupport", "Performing AWS Glue availability detection.");
    in_configuration.retryStrategy = std::make_shared<Aws::Client::DefaultRetryStrategy>(
        m_settings.m_glueDetectionMaxRetry, m_settings.m_glueDetectionScaleFactor);
    const Aws::Glue::GlueClient detector(in_credentialsProvider, in_configuration);
    const Aws::Glue::Model::GetCatalogImportStatusRequest request;
    // The lambda limits the life of the trace object, so the exit line is written when the call
    // returns and before the outcome is examined.
    Aws::Glue::Model::GetCatalogImportStatusOutcome outcome = [&]
    {
        ClientLogging::ServiceCallTrace trace(m_log, "Aws::Glue", "GlueClient", "GetCatalogImportStatus");
        return detector.GetCatalogImportStatus(request);
    }();
    if (outcome.IsSuccess())
    {
        m_settings.m_metadataRetrievalMethod =
            outcome.GetResult().GetImportStatus().GetImportCompleted() ? AO_METADATA_GLUE : AO_METADATA_QUERY;
        AO_CLIENT_LOG_DEBUG("CheckGlueSupport",
                            "GetCatalogImportStatusResult is valid. Setting metadata retrieval method as: %d",
                            m_settings.m_metadataRetrievalMethod);
        // Glue has answered, so RunConnectChecks skips its separate connection test.
        m_settings.m_connectionTest = false;
        return;
    }
    const auto& error = outcome.GetError();
    const std::int32_t type = static_cast<std::int32_t>(error.GetErrorType());
    LogGlueClientError(type, static_cast<std::int32_t>(error.GetResponseCode()), error.GetExceptionName(),
                       error.GetMessage(), "GetCatalogImportStatus");
    if (IsGlueUnreachable(type))
    {
        // m_connectionTest is left as it was: nothing has answered yet, so a requested test still
        // runs, and with the method now set to query it runs as "Select 1".
        m_settings.m_metadataRetrievalMethod = AO_METADATA_QUERY;
        return;
    }

    AO_CLIENT_LOG_DEBUG(
        "CheckGlueSupport",
        "Trying to detect AWS Glue availability by comparing the schema list returned by GetDatabases "
        "Glue API and SHOW SCHEMAS query.");
    // Glue is the provisional choice. It stands unless Glue proves unavailable or the two schema
    // lists differ.
    m_settings.m_metadataRetrievalMethod = AO_METADATA_GLUE;
    std::vector<std::string> glueSchemas;
    // An ErrorException with any other key is only logged and leaves glueSchemas empty. The
    // comparison below then picks query as soon as SHOW SCHEMAS returns at least one name.
    try
    {
        glueSchemas = FetchSchemasWithGlue();
    }
    catch (const Support::ErrorException& e)
    {
        const std::string key = ToUtf8(e.GetMessageKeyOrText());
        AO_CLIENT_LOG_DEBUG(
            "CheckGlueSupport",
            "An exception was caught during AWS Glue availability detection operation. Detail: %s",
            key.c_str());
        // The key Glue's unreachability is actually raised with.
        if (key == MSG_KEY("AOGlueClientNotAvailableError"))
        {
            m_settings.m_metadataRetrievalMethod = AO_METADATA_QUERY;
            return;
        }
    }
    // This call is outside the try block, so an exception from it leaves the method and ends the
    // connect.
    const std::vector<std::string> querySchemas = GetMetadataStringResults("SHOW SCHEMAS");
    m_settings.m_connectionTest = false;
    // Vectors compare by size, then element by element in order, with case counting. Glue's {a, b}
    // against the query's {a, b, c} therefore selects query, while two equal lists keep Glue.
    if (glueSchemas != querySchemas)
    {
        m_settings.m_metadataRetrievalMethod = AO_METADATA_QUERY;
    }
}

// Fetches the catalog list and compares names without regard to case, so "Sales" finds "sales". If
// several names match, the first in the list wins.
std::string AOClient::GetCatalogIdWithProxyApi(const std::string& in_catalog)
{
    AO_CLIENT_ENTRANCE("GetCatalogIdWithProxyApi");
    for (const AOCatalog& catalog : GetCatalogsWithProxyApi())
    {
        if (Support::IsEqualCI(catalog.m_name, in_catalog))
        {
            return catalog.m_id;
        }
    }
    // Must leave by exception, as there is no id to return after the loop.
    ThrowAOError(Support::DIAG_INVALID_CATALOG_NAME, MSG_KEY("AOInvalidCatalog"), {FromUtf8(in_catalog)});
}

// Probes the service that the chosen metadata method relies on: Glue when the method is Glue, and
// a query for the others, the proxy API included. It returns nothing, so a Glue failure is
// reported by exception.
void AOClient::CheckDiveroConnection()
{
    AO_CLIENT_ENTRANCE("CheckDiveroConnection");
    if (AO_METADATA_GLUE == m_settings.m_metadataRetrievalMethod)
    {
        AO_CLIENT_LOG_DEBUG("CheckDiveroConnection", "Testing connection with getDatabases().");
        Aws::Glue::Model::GetDatabasesRequest request;
        // One entry is enough, because only the success of the call is looked at and not the
        // databases it returns.
        request.SetMaxResults(1);
        Aws::Glue::Model::GetDatabasesOutcome outcome = [&]
        {
            ClientLogging::ServiceCallTrace trace(m_log, "Aws::Glue", "GlueClient", "GetDatabases");
            return m_glueClient->GetDatabases(request);
        }();
        if (!outcome.IsSuccess())
        {
            const auto& error = outcome.GetError();
            ThrowGlueClientError(static_cast<std::int32_t>(error.GetErrorType()),
                                 static_cast<std::int32_t>(error.GetResponseCode()), error.GetExceptionName(),
                                 error.GetMessage(), nullptr);
        }
        return;
    }
    AO_CLIENT_LOG_DEBUG("CheckDiveroConnection", "Testing connection with query.");
    AOExecutionContext context;
    context.m_query = "Select 1";
    ExecuteQuery(context, DEFAULT_CATALOG_NAME);
}
}  // namespace Divero
}  // namespace Orlek
