// The connection's gateway to AWS: its Divero, Glue and streaming clients, queries, pages, catalogs and
// connect checks.
#pragma once

#include "AwsCore/Glue/GlueClient.h"
#include "Divero/API/AOMetadataRecords.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "Support/AutoVector.h"
#include "Support/CriticalSection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Aws
{
namespace Divero
{
namespace Model
{
class Table;
}
}  // namespace Divero
}  // namespace Aws

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
class AODiveroClientExt;
class AOResultSetBuffer;
class AOQueryDeadline;
class AOStartUnderWay;
struct AOExecutionContext;
struct DiveroSettings;

class AOClient
{
public:
    // Starts the AWS layer for the first live wrapper, builds the credentials
    // provider and the clients from the settings, then runs the connect-time
    // checks, all under one process-wide lock. The settings are the
    // connection's and outlive the wrapper; the checks may write into them.
    AOClient(DiveroSettings& io_settings, Support::ILogger* in_log);

    // The last live wrapper shuts the AWS layer down, after its clients are gone.
    ~AOClient();

    AOClient(const AOClient&) = delete;
    AOClient& operator=(const AOClient&) = delete;

    // Queries (AOClientQueries.cpp).

    // Starts the context's query and returns once the service reports it
    // succeeded; sets the context's execution id. Throws "AODiveroClientError"
    // for a failed start or query, "AOQueryCancel" (HY008) for a query the
    // service cancelled and as soon as the context is cancelled: the start
    // and each poll end at a cancel, whatever becomes of the stop request.
    // A query that has not succeeded (nor ended) in_timeoutSeconds after the
    // call began (0: no limit) is stopped as a cancel stops it, from this
    // thread, and the call throws "AOQueryTimeout" (HYT00); a cancel that comes
    // meanwhile ends the stop's wait, and sends a stop of its own.
    void ExecuteQuery(AOExecutionContext& io_context, const std::string& in_catalog,
                      std::uint64_t in_timeoutSeconds = 0);

    // Sets the text that the context's next start sends. A cancel on another thread copies the text
    // into its stop request under the wrapper's lock, which this takes too.
    void SetQueryText(AOExecutionContext& io_context, const std::string& in_query);

    // Marks the context cancelled and asks the service to stop its query; may
    // run on another thread than the execution. A failed stop is HY018.
    void CancelQuery(AOExecutionContext& io_context);

    // What a stop request needs, copied when the cancel marked the context,
    // so that the request can be sent after the statement has moved on.
    struct QueryStop
    {
        // Empty when the cancel came while the start was under way.
        std::string m_queryExecutionId;
        std::string m_query;
        // The start that was under way, if any: the query to stop is the one
        // that its answer, or the same start's sent again, names first.
        std::shared_ptr<AOStartUnderWay> m_start;
    };

    // The first half of CancelQuery: marks the context cancelled, which ends
    // its execution's and its fetches' waits at once, and returns the stop its
    // query needs, if any. Sends nothing, so a caller may hold locks that the
    // cancelled call needs. While the start is under way the stop carries that
    // start, whose answer the cancelled call no longer waits for.
    std::optional<QueryStop> MarkCancelled(AOExecutionContext& io_context);

    // The second half: sends the stop. For a start that was under way: a
    // start that had not left at the cancel ends at once and stops nothing
    // (unless it left all the same); one whose answer came stops the query it
    // names; one sent but not answered is read on, past its request timeout,
    // and sent again beside it with its client request token, which the
    // service answers with the query the first began (or begins it then, if
    // the first never reached it): the first of the two answers names the
    // query to stop. The requests end within twice the request timeout
    // together (no bound when it is 0); an answer that would come later is not
    // waited for. A failure is logged as a warning (the query may still run)
    // and thrown as HY018 with the failure in its text.
    void StopQuery(const QueryStop& in_stop);

    // False when the context is not cancelled, else throws "AOQueryCancel".
    // Reads the flag without the lock, so that a fetch's check never waits
    // for a cancel or a start of another statement.
    bool CheckCancelFlag(AOExecutionContext& io_context);

    void ClearCancel(AOExecutionContext& io_context);

    // Whether a fetch's owner still wants it (asked from the fetching thread while it waits).
    using ShouldContinue = std::function<bool()>;

    // Fetches the next page of the context's query into the buffer; never
    // throws: a failure waits in the buffer's error slot. A cancel of the
    // context, or in_shouldContinue answering false, ends a request that
    // waits on the service at once; a cancel is kept as "AOQueryCancel".
    void FetchRows(AOExecutionContext& io_context, AOResultSetBuffer& io_buffer,
                   const ShouldContinue& in_shouldContinue = ShouldContinue());

    // One response of the result stream from the context's next token, which
    // is emptied; a few attempts, then the last failure is thrown. A request
    // that stalled beyond its retries is not attempted again. A cancel of the
    // context, or in_shouldContinue answering false, ends the wait at once
    // with "AOQueryCancel". The body is written into the stream in_bodyFactory
    // makes, when one is given.
    void FetchStreamResults(AOExecutionContext& io_context,
                            Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome& out_outcome,
                            const ShouldContinue& in_shouldContinue = ShouldContinue(),
                            const Aws::IOStreamFactory& in_bodyFactory = Aws::IOStreamFactory());

    // The number of rows the executed statement changed, from the first stream
    // response or the first page; a failed request is thrown, not read as 0.
    void GetUpdateCount(AOExecutionContext& io_context, std::int64_t& out_updateCount);

    // The Divero diagnostic of a failed call, with the connection's state.
    [[noreturn]] void ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                             const std::string& in_exceptionName,
                                             const std::string& in_message,
                                             const AOExecutionContext* in_context) const;

    // Metadata (AOClientMetadata.cpp, AOClientColumns.cpp). The catalog
    // functions' requests run by the settings' metadata retrieval method; a
    // failed service call or statement is thrown and ends the whole request,
    // leaving in the caller's list what was appended before it. A Glue request
    // waits only while in_shouldContinue answers true (the statement is not
    // cancelled): one given up for it ends the request with HY008
    // "AOCatalogCallCancel". Each statement they run waits for its first
    // result at most in_queryTimeoutSeconds (0: no limit), as ExecuteQuery.

    // Every catalog under ProxyAPI, else the one catalog "AwsDataCatalog".
    std::vector<AOCatalog> GetCatalogs();

    // Divero's GetCatalogs; a success clears the settings' connection test.
    std::vector<AOCatalog> GetCatalogsWithProxyApi();

    // Appends the catalog's schemas, each with the catalog's name and id; nothing under Auto.
    void GetSchemas(const AOCatalog& in_catalog, Support::AutoVector<AOSchemaMetadata>& io_schemas,
                    const ShouldContinue& in_shouldContinue = ShouldContinue(),
                    std::uint64_t in_queryTimeoutSeconds = 0);

    // Every schema name Glue lists, page by page; each page clears the settings' connection test.
    std::vector<std::string> FetchSchemasWithGlue(const ShouldContinue& in_shouldContinue = ShouldContinue());

    // Divero's namespaces of the catalog, page by page; each page clears the settings' connection test.
    void FetchSchemasWithProxyApi(const AOCatalog& in_catalog,
                                  Support::AutoVector<AOSchemaMetadata>& io_schemas);

    // The table names of the schema; nothing under Auto.
    std::vector<std::string> GetTables(const AOCatalog& in_catalog, const std::string& in_schema,
                                       const ShouldContinue& in_shouldContinue = ShouldContinue(),
                                       std::uint64_t in_queryTimeoutSeconds = 0);
    std::vector<std::string> FetchTablesWithGlue(const std::string& in_schema,
                                                 const ShouldContinue& in_shouldContinue = ShouldContinue());
    std::vector<std::string> FetchTablesWithQuery(const std::string& in_schema,
                                                  std::uint64_t in_queryTimeoutSeconds = 0);
    std::vector<std::string> FetchTablesWithProxyApi(const std::string& in_catalogId,
                                                     const std::string& in_schema);

    // Appends one record per table of the schema, of type "TABLE" whatever the
    // service says; Glue and Query name the catalog "AwsDataCatalog".
    void GetTablesMetadata(const AOCatalog& in_catalog, const std::string& in_schema,
                           Support::AutoVector<AOTableMetadata>& io_tables,
                           const ShouldContinue& in_shouldContinue = ShouldContinue(),
                           std::uint64_t in_queryTimeoutSeconds = 0);

    // Appends the table's columns, partition keys last, numbered from 1;
    // Auto reads them as Query does.
    void GetColumnsMetadata(const AOCatalog& in_catalog, const std::string& in_schema,
                            const std::string& in_table, Support::AutoVector<AOColumnMetadata>& io_columns,
                            const ShouldContinue& in_shouldContinue = ShouldContinue(),
                            std::uint64_t in_queryTimeoutSeconds = 0);
    void GetColumnsMetadataWithGlue(const std::string& in_schema, const std::string& in_table,
                                    Support::AutoVector<AOColumnMetadata>& io_columns,
                                    const ShouldContinue& in_shouldContinue = ShouldContinue());
    // The DESCRIBE lines up to the first without a name (the partition block that repeats the keys).
    void GetColumnsMetadataWithQuery(const std::string& in_schema, const std::string& in_table,
                                     Support::AutoVector<AOColumnMetadata>& io_columns,
                                     std::uint64_t in_queryTimeoutSeconds = 0);
    void GetColumnsMetadataWithProxyApi(const std::string& in_catalogName, const std::string& in_catalogId,
                                        const std::string& in_schema, const std::string& in_table,
                                        Support::AutoVector<AOColumnMetadata>& io_columns);

    Aws::Glue::Model::Table FetchTable(const std::string& in_schema, const std::string& in_table,
                                       const ShouldContinue& in_shouldContinue = ShouldContinue());
    Aws::Divero::Model::Table FetchTableWithProxyApi(const std::string& in_catalogId,
                                                     const std::string& in_schema,
                                                     const std::string& in_table);

    // Derives the column's SQL type, canonical type name, precision, scale and
    // lengths from the Divero type text and the settings, and appends it with
    // the next ordinal position.
    void AddColumnMetadata(const std::string& in_catalog, const std::string& in_schema,
                           const std::string& in_table, const std::string& in_column,
                           const std::string& in_comment, std::int32_t& io_ordinal,
                           const std::string& in_typeName,
                           Support::AutoVector<AOColumnMetadata>& io_columns) const;

    // The first value of every row of the statement's result, run in "AwsDataCatalog".
    std::vector<std::string> GetMetadataStringResults(const std::string& in_sql,
                                                      std::uint64_t in_queryTimeoutSeconds = 0);

    // Appends the first value of every row of the page; a row without values
    // fails with the execution id of the page's query.
    void GetFirstStringColumnFromResultSet(AOResultSetBuffer& io_buffer, const AOExecutionContext& in_context,
                                           std::vector<std::string>& io_values) const;

    // Appends one record per DESCRIBE line of the page: "name<TAB>type<TAB>comment"
    // in one value (tab form; a line with fewer than two tabs is skipped with a
    // warning), or name, type and comment as three values.
    void ParseColumnsMetadataResultFromQuery(AOResultSetBuffer& io_buffer, bool in_isTabForm,
                                             const AOExecutionContext& in_context,
                                             std::vector<ColumnMetadata>& io_columns) const;

    [[noreturn]] void ThrowGlueClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                           const std::string& in_exceptionName, const std::string& in_message,
                                           const AOExecutionContext* in_context) const;

    void LogGlueClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                            const std::string& in_exceptionName, const std::string& in_message,
                            const char* in_operation) const;

    // Connect-time checks (AOClientChecks.cpp).

    // Settles an automatic metadata method as Glue or Query.
    void CheckGlueSupport(Aws::Client::ClientConfiguration in_configuration,
                          const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider);

    // The id of the catalog the catalog API lists under this name in any
    // letter case; 3D000 "AOInvalidCatalog" when none does.
    std::string GetCatalogIdWithProxyApi(const std::string& in_catalog);

    // One cheap call on the service; its failure is thrown.
    void CheckDiveroConnection();

    const DiveroSettings& GetSettings() const { return m_settings; }
    Support::ILogger* GetLog() const { return m_log; }

    // Consecutive failed polls after which the last failure is reported.
    static const int MAX_FAILED_POLLS = 5;

private:
    // Runs the statement in "AwsDataCatalog" with a context and a buffer of its
    // own and hands every page, its fetch error thrown first, to the callable.
    void ForEachMetadataPage(
        const std::string& in_sql, std::uint64_t in_queryTimeoutSeconds,
        const std::function<void(AOResultSetBuffer&, const AOExecutionContext&)>& in_handlePage);

    void BuildClients();
    void RunConnectChecks(const Aws::Client::ClientConfiguration& in_glueConfiguration,
                          const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider);
    void StartQuery(AOExecutionContext& io_context, const std::string& in_catalog,
                    const AOQueryDeadline& in_deadline);
    // The starting call is done with the start: the context forgets it and keeps the id its answer named
    // (empty: none); whether the context was cancelled meanwhile.
    bool EndStart(AOExecutionContext& io_context, const std::string& in_queryExecutionId);
    // What a stop of the context's query needs now, if anything; a start under way is told of the stop.
    // Under the wrapper's lock.
    std::optional<QueryStop> TakeStop(AOExecutionContext& io_context);
    // StopQuery, its requests going on while in_withinBound answers true.
    void SendStop(const QueryStop& in_stop, const Aws::Http::ContinueRequestHandler& in_withinBound);
    // The id of the query that the stop's start began, if any (StopQuery).
    std::string FindStartedQuery(const QueryStop& in_stop,
                                 const Aws::Http::ContinueRequestHandler& in_withinBound);
    [[noreturn]] void ThrowFailedStop(const QueryStop& in_stop, const std::string& in_queryExecutionId,
                                      const std::string& in_failure) const;
    void PollUntilFinished(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline);
    // An execution's wait was given up: by its cancel (HY008), else, past the deadline, by the timeout,
    // which stops the query (HYT00).
    [[noreturn]] void ThrowWaitEnded(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline);
    // Throws HYT00 once the query is stopped; returns when a cancel came first.
    void StopTimedOutQuery(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline);

    Support::CriticalSection m_lock{Support::LockRank::CLIENT};
    DiveroSettings& m_settings;
    Support::ILogger* m_log;
    std::unique_ptr<AODiveroClientExt> m_diveroClient;
    std::unique_ptr<Aws::Glue::GlueClient> m_glueClient;
    std::unique_ptr<Aws::DiveroStreaming::DiveroStreamingClient> m_streamingClient;
};
}  // namespace Divero
}  // namespace Orlek
