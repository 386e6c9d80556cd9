// The connection's gateway to Divero: starting, polling, cancelling and paging queries.
#pragma once

#include "ServiceClients/DiveroStreaming/DiveroStreamingClient.h"
#include "Support/CriticalSection.h"

#include <cstdint>

#include <memory>
#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace Divero
{
class AODiveroClientExt;
struct DiveroSettings;
class AOResultSetBuffer;
struct AOExecutionContext;

class AOClient
{
public:
    // Takes the clients as built for the connection (no streaming client when
    // result streaming is off); the settings are the connection's and outlive the wrapper.
    AOClient(DiveroSettings& io_settings, Support::ILogger* in_log, std::unique_ptr<AODiveroClientExt> in_diveroClient,
             std::unique_ptr<Aws::DiveroStreaming::DiveroStreamingClient> in_streamingClient = nullptr);

    ~AOClient();

    AOClient(const AOClient&) = delete;
    AOClient& operator=(const AOClient&) = delete;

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
    // is emptied; three attempts, then the last failure is thrown.
    void FetchStreamResults(AOExecutionContext& io_context,
                            Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome& out_outcome);

    // The number of rows the executed statement changed, from the first stream
    // response or the first page; a failed request is thrown, not read as 0.
    void GetUpdateCount(AOExecutionContext& io_context, std::int64_t& out_updateCount);

    // The Divero diagnostic of a failed call, with the connection's state.
    [[noreturn]] void ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                             const std::string& in_exceptionName, const std::string& in_message,
                                             const AOExecutionContext* in_context) const;

    const DiveroSettings& GetSettings() const { return m_settings; }
    Support::ILogger* GetLog() const { return m_log; }
    AODiveroClientExt& GetDiveroClient() const { return *m_diveroClient; }

    // Consecutive failed polls after which the last failure is reported.
    static const int MAX_FAILED_POLLS = 5;

private:
    void StartQuery(AOExecutionContext& io_context, const std::string& in_catalog);
    void PollUntilFinished(AOExecutionContext& io_context);

    Support::CriticalSection m_lock;
    DiveroSettings& m_settings;
    Support::ILogger* m_log;
    std::unique_ptr<AODiveroClientExt> m_diveroClient;
    std::unique_ptr<Aws::DiveroStreaming::DiveroStreamingClient> m_streamingClient;
};
}  // namespace Divero
}  // namespace Orlek
