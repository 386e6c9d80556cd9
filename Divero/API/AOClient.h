// The connection's gateway to AWS: its Divero, Glue and streaming clients, queries, pages, catalogs and
// connect checks.
#pragma once

#include "AwsCore/Glue/GlueClient.h"
#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "Support/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
struct AOExecutionContext;
struct DiveroSettings;

// A catalog as the catalog listing gives it; the id is empty unless it came from GetCatalogs.
struct AOCatalog
{
    std::string m_name;
    std::string m_id;
};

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
    // service cancelled.
    void ExecuteQuery(AOExecutionContext& io_context, const std::string& in_catalog);

    // Marks the context cancelled and asks the service to stop its query; may
    // run on another thread than the execution. A refused stop is HY018.
    void CancelQuery(AOExecutionContext& io_context);

    // False when the context is not cancelled, else throws "AOQueryCancel".
    bool CheckCancelFlag(AOExecutionContext& io_context);

    void ClearCancel(AOExecutionContext& io_context);

    // Fetches the next page of the context's query into the buffer; never
    // throws: a failure waits in the buffer's error slot.
    void FetchRows(AOExecutionContext& io_context, AOResultSetBuffer& io_buffer);

    // One response of the result stream from the context's next token, which
    // is emptied; a few attempts, then the last failure is thrown.
    void FetchStreamResults(AOExecutionContext& io_context,
                            Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome& out_outcome);

    // The number of rows the executed statement changed, from the first stream
    // response or the first page; a failed request is thrown, not read as 0.
    void GetUpdateCount(AOExecutionContext& io_context, std::int64_t& out_updateCount);

    // The Divero diagnostic of a failed call, with the connection's state.
    [[noreturn]] void ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                             const std::string& in_exceptionName,
                                             const std::string& in_message,
                                             const AOExecutionContext* in_context) const;

    // Metadata (AOClientMetadata.cpp).

    // Every catalog under ProxyAPI, else the one catalog "AwsDataCatalog".
    std::vector<AOCatalog> GetCatalogs();

    // Divero's GetCatalogs; a success clears the settings' connection test.
    std::vector<AOCatalog> GetCatalogsWithProxyApi();

    // Every schema name Glue lists, page by page; each page clears the settings' connection test.
    std::vector<std::string> FetchSchemasWithGlue();

    // The first value of every row of the statement's result, run in "AwsDataCatalog".
    std::vector<std::string> GetMetadataStringResults(const std::string& in_sql);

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
    void BuildClients();
    void RunConnectChecks(const Aws::Client::ClientConfiguration& in_glueConfiguration,
                          const std::shared_ptr<Aws::Auth::AWSCredentialsProvider>& in_credentialsProvider);
    void StartQuery(AOExecutionContext& io_context, const std::string& in_catalog);
    void PollUntilFinished(AOExecutionContext& io_context);

    Support::CriticalSection m_lock;
    DiveroSettings& m_settings;
    Support::ILogger* m_log;
    std::unique_ptr<AODiveroClientExt> m_diveroClient;
    std::unique_ptr<Aws::Glue::GlueClient> m_glueClient;
    std::unique_ptr<Aws::DiveroStreaming::DiveroStreamingClient> m_streamingClient;
};
}  // namespace Divero
}  // namespace Orlek
