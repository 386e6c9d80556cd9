// Catalog and schema lists for the connect-time checks: Divero's catalog API, Glue's databases, SQL string
// results.
#include "Divero/API/AOClient.h"

#include "AwsCore/Client/CoreErrors.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOClientLogging.h"
#include "Divero/API/AODiveroClientExt.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "Support/MessageKey.h"

#include <algorithm>

namespace Orlek
{
namespace Divero
{
namespace
{
using Aws::Client::CoreErrors;

const std::int32_t MAX_PAGE_SIZE = 1000;

#define AO_GLUE_CALL(operation, call)                                                                  \
    [&]                                                                                                \
    {                                                                                                  \
        ::Orlek::Divero::ClientLogging::ServiceCallTrace aoCallTrace(m_log, "Aws::Glue", "GlueClient", \
                                                                     operation);                       \
        return call;                                                                                   \
    }()

// Glue's authentication failures are these four; no syntax-error test applies.
bool IsGlueAuthenticationError(std::int32_t in_errorType)
{
    return IsCoreErrorOneOf(in_errorType,
                            {CoreErrors::INCOMPLETE_SIGNATURE, CoreErrors::INVALID_SIGNATURE,
                             CoreErrors::SIGNATURE_DOES_NOT_MATCH, CoreErrors::INVALID_ACCESS_KEY_ID});
}

template <typename Error>
std::int32_t TypeOf(const Error& in_error)
{
    return static_cast<std::int32_t>(in_error.GetErrorType());
}

template <typename Error>
std::int32_t CodeOf(const Error& in_error)
{
    return static_cast<std::int32_t>(in_error.GetResponseCode());
}
}  // namespace

std::vector<AOCatalog> AOClient::GetCatalogs()
{
    AO_CLIENT_ENTRANCE("GetCatalogs");
    if (AO_METADATA_PROXY_API == m_settings.m_metadataRetrievalMethod)
    {
        return GetCatalogsWithProxyApi();
    }
    return {AOCatalog{DEFAULT_CATALOG_NAME, ""}};
}

std::vector<AOCatalog> AOClient::GetCatalogsWithProxyApi()
{
    AO_CLIENT_ENTRANCE("GetCatalogsWithProxyApi");
    AO_CLIENT_LOG_DEBUG("GetCatalogsWithProxyApi", "Testing connection with getCatalogs().");
    const Aws::Divero::Model::GetCatalogsRequest request;
    Aws::Divero::Model::GetCatalogsOutcome outcome =
        AO_DIVERO_CALL("GetCatalogs", m_diveroClient->GetCatalogs(request));
    if (!outcome.IsSuccess())
    {
        const auto& error = outcome.GetError();
        ThrowDiveroClientError(TypeOf(error), CodeOf(error), error.GetExceptionName(), error.GetMessage(),
                               nullptr);
    }
    std::vector<AOCatalog> catalogs;
    for (const Aws::Divero::Model::Catalog& catalog : outcome.GetResult().GetCatalogs())
    {
        catalogs.push_back(AOCatalog{catalog.GetCatalogName(), catalog.GetCatalogId()});
    }
    m_settings.m_connectionTest = false;
    return catalogs;
}

std::vector<std::string> AOClient::FetchSchemasWithGlue()
{
    AO_CLIENT_ENTRANCE("FetchSchemasWithGlue");
    std::vector<std::string> schemas;
    Aws::Glue::Model::GetDatabasesRequest request;
    request.SetMaxResults(std::min(m_settings.m_rowsToFetchPerBlock, MAX_PAGE_SIZE));
    for (;;)
    {
        Aws::Glue::Model::GetDatabasesOutcome outcome =
            AO_GLUE_CALL("GetDatabases", m_glueClient->GetDatabases(request));
        if (!outcome.IsSuccess())
        {
            const auto& error = outcome.GetError();
            ThrowGlueClientError(TypeOf(error), CodeOf(error), error.GetExceptionName(), error.GetMessage(),
                                 nullptr);
        }
        m_settings.m_connectionTest = false;
        for (const Aws::Glue::Model::Database& database : outcome.GetResult().GetDatabaseList())
        {
            schemas.push_back(database.GetName());
        }
        if (outcome.GetResult().GetNextToken().empty())
        {
            return schemas;
        }
        request.SetNextToken(outcome.GetResult().GetNextToken());
    }
}

std::vector<std::string> AOClient::GetMetadataStringResults(const std::string& in_sql)
{
    AO_CLIENT_ENTRANCE("GetMetadataStringResults");
    AOExecutionContext context;
    context.m_query = in_sql;
    ExecuteQuery(context, DEFAULT_CATALOG_NAME);
    std::vector<std::string> values;
    AOResultSetBuffer buffer(m_log);
    do
    {
        FetchRows(context, buffer);
        CheckAndThrowFetchError(buffer);
        if (0 == buffer.GetNumRows())
        {
            continue;
        }
        for (const Aws::Divero::Model::Row& row :
             buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
        {
            if (row.GetData().empty())
            {
                ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "",
                                       "A row of the metadata result holds no value.", &context);
            }
            values.push_back(row.GetData()[0].GetVarCharValue());
        }
    } while (!context.m_noMorePages);
    return values;
}

void AOClient::ThrowGlueClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                    const std::string& in_exceptionName, const std::string& in_message,
                                    const AOExecutionContext* in_context) const
{
    const Support::orlek_wstring text = FromUtf8(
        ComposeErrorText(in_errorType, in_httpResponseCode, in_exceptionName, in_message, in_context));
    if (static_cast<std::int32_t>(CoreErrors::NETWORK_CONNECTION) == in_errorType)
    {
        ThrowAOError(Support::DIAG_INVALID_AUTH_SPEC, MSG_KEY("AOGlueClientNotAvailableError"), {text});
    }
    const bool isAuthorization = IsGlueAuthenticationError(in_errorType) && !m_settings.m_isConnected;
    ThrowAOError(isAuthorization ? Support::DIAG_INVALID_AUTH_SPEC : Support::DIAG_GENERAL_ERROR,
                 MSG_KEY("AOGlueClientError"), {text});
}

void AOClient::LogGlueClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                  const std::string& in_exceptionName, const std::string& in_message,
                                  const char* in_operation) const
{
    const std::string text =
        ComposeErrorText(in_errorType, in_httpResponseCode, in_exceptionName, in_message, nullptr);
    AO_CLIENT_LOG_DEBUG("LogGlueClientError", "Error occur while calling Glue API %s. Error detail: %s",
                        in_operation, text.c_str());
}
}  // namespace Divero
}  // namespace Orlek
