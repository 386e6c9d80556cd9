// Starting, polling and cancelling a Divero query, and fetching its pages into buffers.
#include "Divero/API/AOClient.h"

#include "AwsCore/Http/ContinueScope.h"
#include "DSI/DSIException.h"
#include "Divero/AOErrors.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOClientLogging.h"
#include "Divero/API/AODiveroClientExt.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/API/AOPollSchedule.h"
#include "Divero/API/AOQueryDeadline.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/API/AOStartUnderWay.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "Support/CancelCheck.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace Orlek
{
namespace Divero
{
namespace
{
namespace Model = Aws::Divero::Model;
using QueryState = Model::QueryExecutionState;

const std::int32_t MAX_PAGE_ROWS = 1000;

Model::StartQueryExecutionRequest BuildStartRequest(const DiveroSettings& in_settings,
                                                    const AOExecutionContext& in_context,
                                                    const std::string& in_catalog)
{
    Model::StartQueryExecutionRequest request;
    request.SetQueryString(in_context.m_query);

    Model::QueryExecutionContext queryContext;
    queryContext.SetDatabase(in_settings.m_schema);
    if (!Support::IsEqualCI(in_catalog, DEFAULT_CATALOG_NAME))
    {
        queryContext.SetCatalog(in_catalog);
    }
    request.SetQueryExecutionContext(queryContext);

    Model::ResultConfiguration resultConfiguration;
    resultConfiguration.SetOutputLocation(in_settings.m_outputLocation);
    if (AO_ENC_NOT_SET != in_settings.m_encryptionOption)
    {
        Model::EncryptionConfiguration encryption;
        encryption.SetEncryptionOption(static_cast<Model::EncryptionOption>(in_settings.m_encryptionOption));
        if ((AO_ENC_SSE_KMS == in_settings.m_encryptionOption) ||
            (AO_ENC_CSE_KMS == in_settings.m_encryptionOption))
        {
            encryption.SetKmsKey(in_settings.m_kmsKey);
        }
        resultConfiguration.SetEncryptionConfiguration(encryption);
    }
    request.SetResultConfiguration(resultConfiguration);

    if (!in_settings.m_workGroup.empty())
    {
        request.SetWorkGroup(in_settings.m_workGroup);
    }
    return request;
}

[[noreturn]] void ThrowQueryCancelled(const AOExecutionContext& in_context)
{
    ORLEK_THROW(DSI::OperationCanceledException(AO_ERROR_COMPONENT,
                                                Support::orlek_wstring(MSG_KEY("AOQueryCancel")),
                                                {FromUtf8(in_context.m_query)}));
}

bool IsCancelledState(QueryState in_state)
{
    return (QueryState::CANCELLED == in_state) || (QueryState::CANCELED == in_state);
}

// A request that went the request timeout without a byte, after the AWS layer's own retry: asking again
// would only wait as long again, so it is not repeated here.
bool HasStalled(std::int32_t in_errorType)
{
    return IsCoreErrorOneOf(in_errorType, {Aws::Client::CoreErrors::REQUEST_TIMEOUT});
}

bool WasGivenUp(std::int32_t in_errorType)
{
    return IsCoreErrorOneOf(in_errorType, {Aws::Client::CoreErrors::USER_CANCELLED});
}

// A cancel's requests (the start sent again, the stop) end within twice the request timeout together,
// whatever the service does: the application waits for them in SQLCancel. No bound when the request
// timeout is 0.
Aws::Http::ContinueRequestHandler WithinStopBound(std::int32_t in_requestTimeoutSeconds)
{
    if (in_requestTimeoutSeconds <= 0)
    {
        return Aws::Http::ContinueRequestHandler();
    }
    const std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() + 2 * std::chrono::seconds(in_requestTimeoutSeconds);
    return [end]() { return std::chrono::steady_clock::now() < end; };
}

// The service's message, or that the bound of the cancel's requests ran out first.
template <typename Error>
std::string FailureText(const Error& in_error, std::int32_t in_requestTimeoutSeconds)
{
    if (!WasGivenUp(static_cast<std::int32_t>(in_error.GetErrorType())))
    {
        return in_error.GetMessage();
    }
    return "No answer within " + std::to_string(2 * in_requestTimeoutSeconds) +
           " seconds (twice the request timeout).";
}

// Tells a start, however its stop ends, that its answer is wanted no more.
struct AbandonOnExit
{
    AOStartUnderWay& m_start;
    ~AbandonOnExit() { m_start.Abandon(); }
};

// A request of the context's query waits only while the context is not cancelled (and its owner wants it),
// and a wait of the calling thread only while the work of that thread wants it (a connect's test query).
Aws::Http::ContinueRequestHandler WhileNotCancelled(const AOExecutionContext& in_context,
                                                    const AOClient::ShouldContinue& in_shouldContinue)
{
    return [&in_context, in_shouldContinue]()
    {
        return !in_context.m_isCancelled.load() && (!in_shouldContinue || in_shouldContinue()) &&
               Aws::Http::ContinueScope::IsWanted();
    };
}

// The execution's waits for its query's first result: as WhileNotCancelled, and until the deadline.
Aws::Http::ContinueRequestHandler WhileNotCancelledNorLate(const AOExecutionContext& in_context,
                                                           const AOQueryDeadline& in_deadline)
{
    const Aws::Http::ContinueRequestHandler whileNotCancelled =
        WhileNotCancelled(in_context, AOClient::ShouldContinue());
    return [whileNotCancelled, &in_deadline]() { return whileNotCancelled() && !in_deadline.HasPassed(); };
}
}  // namespace

void AOClient::ExecuteQuery(AOExecutionContext& io_context, const std::string& in_catalog,
                            std::uint64_t in_timeoutSeconds)
{
    AO_CLIENT_ENTRANCE("ExecuteQuery");
    const AOQueryDeadline deadline(in_timeoutSeconds);
    StartQuery(io_context, in_catalog, deadline);
    PollUntilFinished(io_context, deadline);
}

void AOClient::StartQuery(AOExecutionContext& io_context, const std::string& in_catalog,
                          const AOQueryDeadline& in_deadline)
{
    const std::shared_ptr<AOStartUnderWay> start = std::make_shared<AOStartUnderWay>(
        BuildStartRequest(m_settings, io_context, in_catalog), m_settings.m_requestTimeout);
    {
        Support::CriticalSectionLock lock(m_lock);
        // A statement cancelled before its start never sends it, nor one whose thread's work was given up
        // (a cancelled catalog call or connect): the start is sent from another thread, which asks no scope.
        CheckCancelFlag(io_context);
        if (!Aws::Http::ContinueScope::IsWanted())
        {
            ThrowQueryCancelled(io_context);
        }
        io_context.m_startUnderWay = start;
    }
    // Read on a thread of its own, so that a cancel ends this call at once while the answer, which names
    // the query to stop, may still come.
    AODiveroClientExt* const client = m_diveroClient.get();
    start->Launch([client](const AOStartUnderWay::Request& in_request)
                  { return client->StartQueryExecution(in_request); });
    const bool isEnded = AO_DIVERO_CALL(
        "StartQueryExecution", start->WaitUntilEnded(WhileNotCancelledNorLate(io_context, in_deadline)));
    if (!isEnded)
    {
        // A cancel took the stop upon itself, with the start; a timeout stops it here.
        ThrowWaitEnded(io_context, in_deadline);
    }
    Model::StartQueryExecutionOutcome outcome;
    try
    {
        outcome = start->TakeOutcome();
    }
    catch (...)
    {
        EndStart(io_context, std::string());
        throw;
    }
    // A cancel that came after the answer stops the query it named.
    if (EndStart(io_context, outcome.IsSuccess() ? outcome.GetResult().GetQueryExecutionId() : std::string()))
    {
        ThrowQueryCancelled(io_context);
    }
    if (!outcome.IsSuccess())
    {
        const auto& error = outcome.GetError();
        ThrowDiveroClientError(static_cast<std::int32_t>(error.GetErrorType()),
                               static_cast<std::int32_t>(error.GetResponseCode()), error.GetExceptionName(),
                               error.GetMessage(), &io_context);
    }
}

// Whether the context was cancelled meanwhile.
bool AOClient::EndStart(AOExecutionContext& io_context, const std::string& in_queryExecutionId)
{
    Support::CriticalSectionLock lock(m_lock);
    io_context.m_startUnderWay.reset();
    if (!in_queryExecutionId.empty())
    {
        io_context.m_queryExecutionId = in_queryExecutionId;
    }
    return io_context.m_isCancelled.load();
}

void AOClient::PollUntilFinished(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline)
{
    Model::GetQueryExecutionRequest request;
    request.SetQueryExecutionId(io_context.m_queryExecutionId);
    // The poll and the sleep after it end at a cancel, whatever the service makes of the stop request, and
    // at the deadline.
    const Aws::Http::ContinueRequestHandler keepWaiting = WhileNotCancelledNorLate(io_context, in_deadline);
    request.SetContinueRequestHandler(keepWaiting);
    AOPollSchedule schedule(m_settings.m_minPollInterval, m_settings.m_maxPollInterval,
                            m_settings.m_pollIntervalMultiplier);
    int failedPolls = 0;
    for (;;)
    {
        Model::GetQueryExecutionOutcome outcome =
            AO_DIVERO_CALL("GetQueryExecution", m_diveroClient->GetQueryExecution(request));
        if (!outcome.IsSuccess())
        {
            const auto& error = outcome.GetError();
            const std::int32_t type = static_cast<std::int32_t>(error.GetErrorType());
            if (WasGivenUp(type))
            {
                ThrowWaitEnded(io_context, in_deadline);
            }
            // A service that stays unreachable must not keep the statement polling for ever.
            if ((++failedPolls >= MAX_FAILED_POLLS) || HasStalled(type))
            {
                ThrowDiveroClientError(type, static_cast<std::int32_t>(error.GetResponseCode()),
                                       error.GetExceptionName(), error.GetMessage(), &io_context);
            }
        }
        else
        {
            failedPolls = 0;
            const Model::QueryExecutionStatus& status = outcome.GetResult().GetQueryExecution().GetStatus();
            if (QueryState::SUCCEEDED == status.GetState())
            {
                return;
            }
            if (QueryState::FAILED == status.GetState())
            {
                ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "", status.GetStateChangeReason(), &io_context);
            }
            if (IsCancelledState(status.GetState()))
            {
                ThrowQueryCancelled(io_context);
            }
        }
        if (!Support::SleepWhile(std::chrono::milliseconds(schedule.GetIntervalMs()), keepWaiting))
        {
            ThrowWaitEnded(io_context, in_deadline);
        }
        schedule.Grow();
    }
}

void AOClient::ThrowWaitEnded(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline)
{
    if (!io_context.m_isCancelled.load() && in_deadline.HasPassed())
    {
        StopTimedOutQuery(io_context, in_deadline);
    }
    // Only the executing thread sets or clears the start under way.
    if (io_context.m_startUnderWay)
    {
        EndStart(io_context, std::string());
    }
    ThrowQueryCancelled(io_context);
}

// The stop is the one a cancel would send, sent from the timed-out call, which it keeps until the
// service took it or the bound of a cancel's stop ran out. A cancel that comes meanwhile finds the same
// start under way, or the same query, and sends its own stop: this one's wait then ends at once. Returns
// only when a cancel came first: the call is the cancel's.
void AOClient::StopTimedOutQuery(AOExecutionContext& io_context, const AOQueryDeadline& in_deadline)
{
    AO_CLIENT_ENTRANCE("StopTimedOutQuery");
    std::optional<QueryStop> stop;
    {
        Support::CriticalSectionLock lock(m_lock);
        if (io_context.m_isCancelled.load())
        {
            return;
        }
        stop = TakeStop(io_context);
    }
    AO_CLIENT_LOG_DEBUG("StopTimedOutQuery", "Query %s had no result within %llu seconds: it is stopped.",
                        io_context.m_query.c_str(),
                        static_cast<unsigned long long>(in_deadline.GetSeconds()));
    std::string failure;
    if (stop)
    {
        const Aws::Http::ContinueRequestHandler withinBound = WithinStopBound(m_settings.m_requestTimeout);
        try
        {
            SendStop(*stop, [&io_context, &withinBound]()
                     { return !io_context.m_isCancelled.load() && (!withinBound || withinBound()); });
        }
        catch (const Support::ErrorException& e)
        {
            // A stop given up for a cancel is no failure: the cancel's own stop follows.
            if (!io_context.m_isCancelled.load() && !e.GetMessageParams().empty())
            {
                failure = ToUtf8(e.GetMessageParams()[0]);
            }
        }
    }
    if (io_context.m_startUnderWay)
    {
        EndStart(io_context, std::string());
    }
    const Support::orlek_wstring seconds =
        Support::NumberConverter::ConvertUInt64ToWString(in_deadline.GetSeconds());
    if (failure.empty())
    {
        ThrowAOError(Support::DIAG_TIMEOUT_EXPIRED, MSG_KEY("AOQueryTimeout"),
                     {seconds, FromUtf8(io_context.m_query)});
    }
    ThrowAOError(Support::DIAG_TIMEOUT_EXPIRED, MSG_KEY("AOQueryTimeoutStopFailed"),
                 {seconds, FromUtf8(io_context.m_query), FromUtf8(failure)});
}

void AOClient::SetQueryText(AOExecutionContext& io_context, const std::string& in_query)
{
    Support::CriticalSectionLock lock(m_lock);
    io_context.m_query = in_query;
}

void AOClient::CancelQuery(AOExecutionContext& io_context)
{
    AO_CLIENT_ENTRANCE("CancelQuery");
    const std::optional<QueryStop> stop = MarkCancelled(io_context);
    if (stop)
    {
        StopQuery(*stop);
    }
}

std::optional<AOClient::QueryStop> AOClient::MarkCancelled(AOExecutionContext& io_context)
{
    AO_CLIENT_ENTRANCE("MarkCancelled");
    Support::CriticalSectionLock lock(m_lock);
    io_context.m_isCancelled.store(true);
    return TakeStop(io_context);
}

std::optional<AOClient::QueryStop> AOClient::TakeStop(AOExecutionContext& io_context)
{
    if (io_context.m_startUnderWay)
    {
        AO_CLIENT_LOG_DEBUG("CancelQuery", "Query %s is being started: its stop follows the start.",
                            io_context.m_query.c_str());
        io_context.m_startUnderWay->OnCancelled();
        return QueryStop{std::string(), io_context.m_query, io_context.m_startUnderWay};
    }
    if (io_context.m_queryExecutionId.empty())
    {
        AO_CLIENT_LOG_DEBUG("CancelQuery",
                            "No query ID available for query: %s.  Cancel request not sent to server.",
                            io_context.m_query.c_str());
        return std::nullopt;
    }
    return QueryStop{io_context.m_queryExecutionId, io_context.m_query, nullptr};
}

void AOClient::StopQuery(const QueryStop& in_stop)
{
    AO_CLIENT_ENTRANCE("StopQuery");
    SendStop(in_stop, WithinStopBound(m_settings.m_requestTimeout));
}

void AOClient::SendStop(const QueryStop& in_stop, const Aws::Http::ContinueRequestHandler& in_withinBound)
{
    const std::string queryExecutionId =
        in_stop.m_start ? FindStartedQuery(in_stop, in_withinBound) : in_stop.m_queryExecutionId;
    if (queryExecutionId.empty())
    {
        AO_CLIENT_LOG_DEBUG("CancelQuery", "The start of query %s started nothing: nothing to stop.",
                            in_stop.m_query.c_str());
        return;
    }
    Model::StopQueryExecutionRequest request;
    request.SetQueryExecutionId(queryExecutionId);
    request.SetContinueRequestHandler(in_withinBound);
    Model::StopQueryExecutionOutcome outcome =
        AO_DIVERO_CALL("StopQueryExecution", m_diveroClient->StopQueryExecution(request));
    if (outcome.IsSuccess())
    {
        AO_CLIENT_LOG_DEBUG("CancelQuery", "Successfully cancelled query %s.", in_stop.m_query.c_str());
        return;
    }
    const std::string& message = outcome.GetError().GetMessage();
    AO_CLIENT_LOG_DEBUG("CancelQuery", "Error occurred while trying to cancel query %s. Error message: %s",
                        in_stop.m_query.c_str(), message.c_str());
    ThrowFailedStop(in_stop, queryExecutionId, FailureText(outcome.GetError(), m_settings.m_requestTimeout));
}

// The first answer that names the query wins: the start's own, read on past its request timeout until the
// cancel's bound, or that of the same start sent again beside it with its client request token, which the
// service answers with the query the first began (or begins it then, if the first never reached it). The
// start's answer is wanted no more once this returns.
std::string AOClient::FindStartedQuery(const QueryStop& in_stop,
                                       const Aws::Http::ContinueRequestHandler& in_withinBound)
{
    AOStartUnderWay& start = *in_stop.m_start;
    const AbandonOnExit abandon{start};
    if (!start.WasSentAtTheCancel())
    {
        // Given up at the cancel, it ends at once; it may have left all the same.
        start.WaitUntilEnded(in_withinBound);
    }
    std::string answered = start.GetQueryExecutionId();
    if (!answered.empty() || !start.MayHaveStartedUnseen())
    {
        return answered;
    }
    Model::StartQueryExecutionRequest request(start.GetRequest());
    request.SetContinueRequestHandler(
        [&start, &in_withinBound]()
        { return (!in_withinBound || in_withinBound()) && start.GetQueryExecutionId().empty(); });
    const Model::StartQueryExecutionOutcome outcome =
        AO_DIVERO_CALL("StartQueryExecution", m_diveroClient->StartQueryExecution(request));
    answered = start.GetQueryExecutionId();
    if (answered.empty() && outcome.IsSuccess())
    {
        answered = outcome.GetResult().GetQueryExecutionId();
    }
    if (answered.empty())
    {
        // The start sent again failed; the first may still answer within the bound.
        start.WaitUntilEnded(in_withinBound);
        answered = start.GetQueryExecutionId();
    }
    if (answered.empty())
    {
        ThrowFailedStop(in_stop, std::string(),
                        "The start of the query, sent again to learn which query to stop, failed: " +
                            FailureText(outcome.GetError(), m_settings.m_requestTimeout));
    }
    return answered;
}

void AOClient::ThrowFailedStop(const QueryStop& in_stop, const std::string& in_queryExecutionId,
                               const std::string& in_failure) const
{
    AO_CLIENT_LOG_WARNING(
        "CancelQuery",
        "The stop request of query %s (execution %s) failed: the query may still run on the "
        "service. %s",
        in_stop.m_query.c_str(), in_queryExecutionId.empty() ? "not known" : in_queryExecutionId.c_str(),
        in_failure.c_str());
    ORLEK_THROW(Support::ErrorException(Support::SQLState("HY018"), AO_ERROR_COMPONENT,
                                        Support::orlek_wstring(MSG_KEY("AODiveroClientError")),
                                        {FromUtf8(in_failure)}));
}

bool AOClient::CheckCancelFlag(AOExecutionContext& io_context)
{
    AO_CLIENT_ENTRANCE("CheckCancelFlag");
    if (io_context.m_isCancelled.load())
    {
        ThrowQueryCancelled(io_context);
    }
    return false;
}

void AOClient::ClearCancel(AOExecutionContext& io_context)
{
    AO_CLIENT_ENTRANCE("ClearCancel");
    Support::CriticalSectionLock lock(m_lock);
    io_context.m_isCancelled.store(false);
}

void AOClient::FetchRows(AOExecutionContext& io_context, AOResultSetBuffer& io_buffer,
                         const ShouldContinue& in_shouldContinue)
{
    AO_CLIENT_ENTRANCE("FetchRows");
    io_buffer.GetFetchError().Attach(nullptr);
    io_buffer.SetNumRows(0);
    if (io_context.m_noMorePages)
    {
        return;
    }
    try
    {
        Model::GetQueryResultsRequest request;
        request.SetQueryExecutionId(io_context.m_queryExecutionId);
        request.SetMaxResults(std::min(m_settings.m_rowsToFetchPerBlock, MAX_PAGE_ROWS));
        if (!io_context.m_nextToken.empty())
        {
            request.SetNextToken(io_context.m_nextToken);
        }
        request.SetContinueRequestHandler(WhileNotCancelled(io_context, in_shouldContinue));
        io_buffer.SetQueryExecutionId(io_context.m_queryExecutionId);
        if (!m_diveroClient->GetQueryResultsDelayedParsing(request, io_buffer))
        {
            CheckCancelFlag(io_context);
            const auto& error = io_buffer.GetQueryResultOutcomeError();
            ThrowDiveroClientError(static_cast<std::int32_t>(error.GetErrorType()),
                                   static_cast<std::int32_t>(error.GetResponseCode()),
                                   error.GetExceptionName(), error.GetMessage(), &io_context);
        }
        io_buffer.GetTokenFromUnparsedResp(io_context.m_nextToken);
        AO_CLIENT_LOG_DEBUG("FetchRows", "NextToken: %s", io_context.m_nextToken.c_str());
        if (io_context.m_nextToken.empty())
        {
            io_context.m_noMorePages = true;
        }
    }
    catch (const Support::ErrorException& e)
    {
        io_buffer.GetFetchError().Attach(new Support::ErrorException(e));
    }
    catch (...)
    {
        io_buffer.GetFetchError().Attach(new Support::ErrorException(
            MakeAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOUnknownFetchError"))));
    }
}

void AOClient::FetchStreamResults(AOExecutionContext& io_context,
                                  Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome& out_outcome,
                                  const ShouldContinue& in_shouldContinue,
                                  const Aws::IOStreamFactory& in_bodyFactory)
{
    AO_CLIENT_ENTRANCE("FetchStreamResults");
    CheckCancelFlag(io_context);
    Aws::DiveroStreaming::Model::GetQueryResultsStreamRequest request;
    request.SetQueryExecutionId(io_context.m_queryExecutionId);
    request.SetMaxResults(m_settings.m_rowsToFetchPerBlock);
    AO_CLIENT_LOG_DEBUG("FetchStreamResults", "Next page token: %s.", io_context.m_nextToken.c_str());
    if (!io_context.m_nextToken.empty())
    {
        request.SetNextToken(io_context.m_nextToken);
    }
    io_context.m_nextToken.clear();
    request.SetContinueRequestHandler(WhileNotCancelled(io_context, in_shouldContinue));
    request.SetResponseStreamFactory(in_bodyFactory);
    if (!m_streamingClient)
    {
        ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "", "Result streaming is off for this connection.",
                               &io_context);
    }
    // Attempts follow each other without delay.
    const int attempts = std::max(1, m_settings.m_streamRequestAttempts);
    for (int attempt = 1;; ++attempt)
    {
        out_outcome =
            AO_DIVERO_CALL("GetQueryResultsStream", m_streamingClient->GetQueryResultsStream(request));
        if (out_outcome.IsSuccess())
        {
            return;
        }
        const auto& error = out_outcome.GetError();
        const int type = static_cast<int>(error.GetErrorType());
        const int code = static_cast<int>(error.GetResponseCode());
        AO_CLIENT_LOG_DEBUG(
            "FetchStreamResults",
            "Stream outcome unsuccessful. [Error Type: %d][RespondCode: %d][Exception Name: %s Msg: %s].",
            type, code, error.GetExceptionName().c_str(), error.GetMessage().c_str());
        if (WasGivenUp(type))
        {
            // Cancelled, or the result set is closing: nobody waits for more rows.
            ThrowQueryCancelled(io_context);
        }
        if ((attempt >= attempts) || HasStalled(type))
        {
            ThrowDiveroClientError(type, code, error.GetExceptionName(), error.GetMessage(), &io_context);
        }
    }
}

void AOClient::GetUpdateCount(AOExecutionContext& io_context, std::int64_t& out_updateCount)
{
    AO_CLIENT_ENTRANCE("GetUpdateCount");
    try
    {
        if (m_settings.m_useResultsetStreaming)
        {
            Aws::DiveroStreaming::Model::GetQueryResultsStreamOutcome outcome;
            FetchStreamResults(io_context, outcome);
            out_updateCount = outcome.GetResult().GetUpdateCount();
            return;
        }
        Model::GetQueryResultsRequest request;
        request.SetQueryExecutionId(io_context.m_queryExecutionId);
        request.SetMaxResults(std::min(m_settings.m_rowsToFetchPerBlock, MAX_PAGE_ROWS));
        request.SetContinueRequestHandler(WhileNotCancelled(io_context, ShouldContinue()));
        Model::GetQueryResultsOutcome outcome =
            AO_DIVERO_CALL("GetQueryResults", m_diveroClient->GetQueryResults(request));
        if (!outcome.IsSuccess())
        {
            const auto& error = outcome.GetError();
            if (WasGivenUp(static_cast<std::int32_t>(error.GetErrorType())))
            {
                ThrowQueryCancelled(io_context);
            }
            ThrowDiveroClientError(static_cast<std::int32_t>(error.GetErrorType()),
                                   static_cast<std::int32_t>(error.GetResponseCode()),
                                   error.GetExceptionName(), error.GetMessage(), &io_context);
        }
        out_updateCount = outcome.GetResult().GetUpdateCount();
    }
    catch (const Support::ErrorException&)
    {
        throw;
    }
    catch (...)
    {
        ORLEK_THROW(MakeAOError(Support::DIAG_GENERAL_ERROR, MSG_KEY("AOUnknownFetchError")));
    }
}

void AOClient::ThrowDiveroClientError(std::int32_t in_errorType, std::int32_t in_httpResponseCode,
                                      const std::string& in_exceptionName, const std::string& in_message,
                                      const AOExecutionContext* in_context) const
{
    Divero::ThrowDiveroClientError(in_errorType, in_httpResponseCode, in_exceptionName, in_message,
                                   in_context, m_settings.m_isConnected);
}
}  // namespace Divero
}  // namespace Orlek
