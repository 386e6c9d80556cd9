// Catalogs, schemas and tables by the metadata retrieval method: Divero's catalog API, Glue, or SHOW
// statements; statement results as strings; Glue's diagnostics.
#include "Divero/API/AOClient.h"

#include "AwsCore/Client/CoreErrors.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOCatalogCallErrors.h"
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

// Glue refuses a GetDatabases or GetTables page larger than this (a ValidationException).
const std::int32_t GLUE_MAX_PAGE_SIZE = 100;

// Every table is reported as a plain table, whatever kind the catalog keeps.
const char* const TABLE_TYPE = "TABLE";

// Glue's authentication failures are these four; no syntax-error test applies.
bool IsGlueAuthenticationError(std::int32_t in_errorType)
{
    return IsCoreErrorOneOf(in_errorType,
                            {CoreErrors::INCOMPLETE_SIGNATURE, CoreErrors::INVALID_SIGNATURE,
                             CoreErrors::SIGNATURE_DOES_NOT_MATCH, CoreErrors::INVALID_ACCESS_KEY_ID});
}

// Sends the request page after page, each with the previous answer's token,
// until an answer carries none; a failed answer goes to in_fail, which throws.
template <typename t_Request, typename t_Send, typename t_Fail, typename t_Read>
void FollowPages(t_Request& io_request, t_Send in_send, t_Fail in_fail, t_Read in_read)
{
    for (;;)
    {
        const auto outcome = in_send(io_request);
        if (!outcome.IsSuccess())
        {
            in_fail(outcome.GetError());
        }
        // The page is read before its token is looked at, so the last page, or an only one, is
        // read too. With tokens a, b and then an empty one, there are three sends, three reads and
        // two SetNextToken calls. A page without entries does not end the loop as long as it
        // carries a token.
        in_read(outcome.GetResult());
        if (outcome.GetResult().GetNextToken().empty())
        {
            return;
        }
        io_request.SetNextToken(outcome.GetResult().GetNextToken());
    }
}

// Names go between the backquotes as they are: the service's answer to an odd name is the result.
std::string BackQuoted(const std::string& in_name)
{
    return "`" + in_name + "`";
}
}  // namespace

// Only the proxy API method asks a service here. With the others the answer is the one default
// catalog, made up without a request, so getting it says nothing about whether the service can be
// reached, and m_connectionTest stays as it was.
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
        ThrowDiveroCatalogCallError(*this, outcome.GetError());
    }
    std::vector<AOCatalog> catalogs;
    for (const Aws::Divero::Model::Catalog& catalog : outcome.GetResult().GetCatalogs())
    {
        catalogs.push_back(AOCatalog{catalog.GetCatalogName(), catalog.GetCatalogId()});
    }
    // Reached only after a successful answer: a failure throws above and leaves the flag
    // unchanged.
    m_settings.m_connectionTest = false;
    return catalogs;
}

// Appends to io_schemas without clearing it. Each method uses just some of the arguments:
// in_shouldContinue reaches only the Glue calls, in_queryTimeoutSeconds only the SHOW statement,
// and the proxy API uses neither. An unknown method adds nothing and reports no error.
void AOClient::GetSchemas(const AOCatalog& in_catalog, Support::AutoVector<AOSchemaMetadata>& io_schemas,
                          const ShouldContinue& in_shouldContinue, std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetSchemas");
    std::vector<std::string> names;
    switch (m_settings.m_metadataRetrievalMethod)
    {
        case AO_METADATA_GLUE:
            names = FetchSchemasWithGlue(in_shouldContinue);
            break;
        case AO_METADATA_QUERY:
            names = GetMetadataStringResults("SHOW SCHEMAS", in_queryTimeoutSeconds);
            // GetMetadataStringResults throws on any failure, so the flag is cleared only once the
            // whole list has been read. The Glue and proxy API fetchers clear it themselves, as
            // soon as their first page is in.
            m_settings.m_connectionTest = false;
            break;
        case AO_METADATA_PROXY_API:
            FetchSchemasWithProxyApi(in_catalog, io_schemas);
            return;
        default:
            return;
    }
    // Only the Glue and SHOW branches get here, with bare names. Neither lookup sends in_catalog,
    // which serves just to label the results. The names are moved out, so the vector is spent
    // after this loop.
    for (std::string& name : names)
    {
        io_schemas.TakeOwnership(new AOSchemaMetadata(in_catalog.m_name, in_catalog.m_id, std::move(name)));
    }
}

std::vector<std::string> AOClient::FetchSchemasWithGlue(const ShouldContinue& in_shouldContinue)
{
    AO_CLIENT_ENTRANCE("FetchSchemasWithGlue");
    std::vector<std::string> schemas;
    Aws::Glue::Model::GetDatabasesRequest request;
    // The setting counts only up to Glue's limit: 1000 rows per block becomes 100, while 50 stays
    // 50. This changes the number of requests, not the result, because FollowPages collects the
    // remaining pages.
    request.SetMaxResults(std::min(m_settings.m_rowsToFetchPerBlock, GLUE_MAX_PAGE_SIZE));
    // FollowPages sends this same request object for every page, so setting the handler once
    // covers the whole listing.
    request.SetContinueRequestHandler(in_shouldContinue);
    FollowPages(
        request,
        [&](const Aws::Glue::Model::GetDatabasesRequest& in_request)
        { return AO_GLUE_CALL("GetDatabases", m_glueClient->GetDatabases(in_request)); },
        [&](const Aws::Client::AWSError<Aws::Glue::GlueErrors>& in_error)
        { ThrowGlueCatalogCallError(*this, in_error, in_shouldContinue); },
        [&](const Aws::Glue::Model::GetDatabasesResult& in_page)
        {
            // Cleared as soon as a page arrives, even one without databases. A failure of the
            // first request therefore finds the flag unchanged, and a failure of a later page
            // finds it already false.
            m_settings.m_connectionTest = false;
            for (const Aws::Glue::Model::Database& database : in_page.GetDatabaseList())
            {
                schemas.push_back(database.GetName());
            }
        });
    // The names leave this method only when every page was read; an error on a later page throws
    // and drops those gathered so far.
    return schemas;
}

// Unlike the Glue fetcher, this one adds each schema to the caller's list while the pages come in.
// If a later page fails, the exception leaves the schemas of the earlier pages in io_schemas.
void AOClient::FetchSchemasWithProxyApi(const AOCatalog& in_catalog,
                                        Support::AutoVector<AOSchemaMetadata>& io_schemas)
{
    AO_CLIENT_ENTRANCE("FetchSchemasWithProxyApi");
    Aws::Divero::Model::GetNamespacesRequest request;
    // The service is asked by catalog id; the catalog's name is used only to label the schemas
    // below.
    request.SetCatalogId(in_catalog.m_id);
    FollowPages(
        request,
        [&](const Aws::Divero::Model::GetNamespacesRequest& in_request)
        { return AO_DIVERO_CALL("GetNamespaces", m_diveroClient->GetNamespaces(in_request)); },
        [&](const Aws::Client::AWSError<Aws::Divero::DiveroErrors>& in_error)
        { ThrowDiveroCatalogCallError(*this, in_error); },
        [&](const Aws::Divero::Model::GetNamespacesResult& in_page)
        {
            m_settings.m_connectionTest = false;
            for (const Aws::Divero::Model::Namespace& schema : in_page.GetNamespaceList())
            {
                io_schemas.TakeOwnership(
                    new AOSchemaMetadata(in_catalog.m_name, in_catalog.m_id, schema.GetName()));
            }
        });
}

// Picks the fetcher as GetSchemas does, but returns plain names, and an unknown method gives an
// empty list. The table fetchers, unlike the schema ones, leave m_connectionTest alone.
std::vector<std::string> AOClient::GetTables(const AOCatalog& in_catalog, const std::string& in_schema,
                                             const ShouldContinue& in_shouldContinue,
                                             std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetTables");
    switch (m_settings.m_metadataRetrievalMethod)
    {
        case AO_METADATA_GLUE:
            return FetchTablesWithGlue(in_schema, in_shouldContinue);
        case AO_METADATA_QUERY:
            return FetchTablesWithQuery(in_schema, in_queryTimeoutSeconds);
        case AO_METADATA_PROXY_API:
            return FetchTablesWithProxyApi(in_catalog.m_id, in_schema);
        default:
            return {};
    }
}

std::vector<std::string> AOClient::FetchTablesWithGlue(const std::string& in_schema,
                                                       const ShouldContinue& in_shouldContinue)
{
    AO_CLIENT_ENTRANCE("FetchTablesWithGlue");
    std::vector<std::string> tables;
    Aws::Glue::Model::GetTablesRequest request;
    // The schema name goes in as a request field, so it needs none of the quoting that the SHOW
    // TABLES statement does.
    request.SetDatabaseName(in_schema);
    request.SetMaxResults(std::min(m_settings.m_rowsToFetchPerBlock, GLUE_MAX_PAGE_SIZE));
    request.SetContinueRequestHandler(in_shouldContinue);
    FollowPages(
        request,
        [&](const Aws::Glue::Model::GetTablesRequest& in_request)
        { return AO_GLUE_CALL("GetTables", m_glueClient->GetTables(in_request)); },
        [&](const Aws::Client::AWSError<Aws::Glue::GlueErrors>& in_error)
        { ThrowGlueCatalogCallError(*this, in_error, in_shouldContinue); },
        [&](const Aws::Glue::Model::GetTablesResult& in_page)
        {
            for (const Aws::Glue::Model::Table& table : in_page.GetTableList())
            {
                tables.push_back(table.GetName());
            }
        });
    return tables;
}

std::vector<std::string> AOClient::FetchTablesWithQuery(const std::string& in_schema,
                                                        std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("FetchTablesWithQuery");
    // For the schema sales the statement ends in sales between backquotes, which keep a name such
    // as my-schema together as one identifier. No catalog is named: ForEachMetadataPage runs the
    // statement in the default one.
    return GetMetadataStringResults("SHOW TABLES IN " + BackQuoted(in_schema), in_queryTimeoutSeconds);
}

std::vector<std::string> AOClient::FetchTablesWithProxyApi(const std::string& in_catalogId,
                                                           const std::string& in_schema)
{
    AO_CLIENT_ENTRANCE("FetchTablesWithProxyApi");
    std::vector<std::string> tables;
    Aws::Divero::Model::GetTablesRequest request;
    request.SetCatalogId(in_catalogId);
    request.SetNamespaceName(in_schema);
    FollowPages(
        request,
        [&](const Aws::Divero::Model::GetTablesRequest& in_request)
        { return AO_DIVERO_CALL("GetTables", m_diveroClient->GetTables(in_request)); },
        [&](const Aws::Client::AWSError<Aws::Divero::DiveroErrors>& in_error)
        { ThrowDiveroCatalogCallError(*this, in_error); },
        [&](const Aws::Divero::Model::GetTablesResult& in_page)
        {
            for (const Aws::Divero::Model::Table& table : in_page.GetTableList())
            {
                tables.push_back(table.GetName());
            }
        });
    return tables;
}

void AOClient::GetTablesMetadata(const AOCatalog& in_catalog, const std::string& in_schema,
                                 Support::AutoVector<AOTableMetadata>& io_tables,
                                 const ShouldContinue& in_shouldContinue,
                                 std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetTablesMetadata");
    // Glue and SHOW lookups send no catalog, so their tables are labelled with the default catalog
    // whatever in_catalog says. GetSchemas differs here: it labels with the name it was given.
    const std::string& catalogName = (AO_METADATA_PROXY_API == m_settings.m_metadataRetrievalMethod)
                                         ? in_catalog.m_name
                                         : DEFAULT_CATALOG_NAME;
    // GetTables has finished before the first table is added, so an error in it leaves io_tables
    // untouched. The returned vector lives until the loop ends, which makes moving the names out
    // of it valid.
    for (std::string& table : GetTables(in_catalog, in_schema, in_shouldContinue, in_queryTimeoutSeconds))
    {
        io_tables.TakeOwnership(
            new AOTableMetadata(catalogName, in_schema, std::move(table), TABLE_TYPE, ""));
    }
}

void AOClient::ForEachMetadataPage(
    const std::string& in_sql, std::uint64_t in_queryTimeoutSeconds,
    const std::function<void(AOResultSetBuffer&, const AOExecutionContext&)>& in_handlePage)
{
    // The context is local, so no caller can cancel the statement through it. The wait for the
    // result ends early at the timeout, or when the calling thread's ContinueScope is no longer
    // wanted. The timeout covers the execution only, not the page fetches after it.
    AOExecutionContext context;
    context.m_query = in_sql;
    ExecuteQuery(context, DEFAULT_CATALOG_NAME, in_queryTimeoutSeconds);
    // One buffer serves all pages and FetchRows resets it each time, so the handler must copy what
    // it wants to keep before it returns.
    AOResultSetBuffer buffer(m_log);
    do
    {
        FetchRows(context, buffer);
        // FetchRows does not throw when a fetch fails; it attaches the error to the buffer.
        // Without this check a failed page could pass for an empty one, and as m_noMorePages would
        // stay false, the loop would ask for the same page again and again.
        CheckAndThrowFetchError(buffer);
        in_handlePage(buffer, context);
    } while (!context.m_noMorePages);
}

std::vector<std::string> AOClient::GetMetadataStringResults(const std::string& in_sql,
                                                            std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetMetadataStringResults");
    std::vector<std::string> values;
    // The handler runs once per page and appends, so the values keep the order of the rows across
    // pages.
    ForEachMetadataPage(in_sql, in_queryTimeoutSeconds,
                        [&](AOResultSetBuffer& io_buffer, const AOExecutionContext& in_context)
                        { GetFirstStringColumnFromResultSet(io_buffer, in_context, values); });
    return values;
}

void AOClient::GetFirstStringColumnFromResultSet(AOResultSetBuffer& io_buffer,
                                                 const AOExecutionContext& in_context,
                                                 std::vector<std::string>& io_values) const
{
    // A statement without results still yields one page, with no rows. Values of earlier pages
    // stay in io_values.
    if (0 == io_buffer.GetNumRows())
    {
        return;
    }
    for (const Aws::Divero::Model::Row& row : io_buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
    {
        // Indexing an empty row would be undefined behaviour, so such a row fails the whole
        // listing instead of being skipped. The error did not come from a service call, hence no
        // error type and -1 as the response code.
        if (row.GetData().empty())
        {
            ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "", "A row of the metadata result holds no value.",
                                   &in_context);
        }
        // Only the first column is taken, and the first row counts as data like the others.
        io_values.push_back(row.GetData()[0].GetVarCharValue());
    }
}

void AOClient::ThrowGlueClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                    const std::string& in_exceptionName, const std::string& in_message,
                                    const AOExecutionContext* in_context) const
{
    const Support::orlek_wstring text = FromUtf8(
        ComposeErrorText(in_errorType, in_httpResponseCode, in_exceptionName, in_message, in_context));
    // Tested first and without regard to m_isConnected: a lost network gives the same diagnostic
    // and message before and after the connection is made.
    if (static_cast<std::int32_t>(CoreErrors::NETWORK_CONNECTION) == in_errorType)
    {
        ThrowAOError(Support::DIAG_INVALID_AUTH_SPEC, MSG_KEY("AOGlueClientNotAvailableError"), {text});
    }
    // The same error is judged by when it happens. INVALID_SIGNATURE while connecting gives
    // DIAG_INVALID_AUTH_SPEC; once m_isConnected is set it gives DIAG_GENERAL_ERROR. The message
    // key is the same in both cases.
    const bool isAuthorization = IsGlueAuthenticationError(in_errorType) && !m_settings.m_isConnected;
    ThrowAOError(isAuthorization ? Support::DIAG_INVALID_AUTH_SPEC : Support::DIAG_GENERAL_ERROR,
                 MSG_KEY("AOGlueClientError"), {text});
}

// The counterpart of ThrowGlueClientError for a failure that must not end the caller's work: it
// composes the same text, without a query context, and only writes it to the debug log.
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
