// Prepare-time runs, executions, the choice of streamed, multi-buffered or paged results, and cancellation.
#include "Divero/DataEngine/AOQueryExecutor.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/IParameters.h"
#include "Divero/AOLogging.h"
#include "Divero/API/AOClient.h"
#include "Divero/API/AOPendingStops.h"
#include "Divero/Core/DiveroSettings.h"
#include "Divero/DataEngine/AOMultiBufferedResultSet.h"
#include "Divero/DataEngine/AOQueryTimeout.h"
#include "Divero/DataEngine/AOResultSet.h"
#include "Divero/DataEngine/AOSqlText.h"
#include "Divero/DataEngine/AOStreamingResultSet.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/SupportError.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <limits>

namespace Orlek
{
namespace Divero
{
namespace
{
// Runs one statement text through the client and keeps the outcome in m_results, which GetResults
// hands out. The constructor may already run the text, or a LIMIT 0 form of it, so that a prepared
// statement has its columns; m_isExecutePending tells Execute whether a run is still owed. Every
// run goes through Run, which resets the paging state in m_context, and the result sets made
// afterwards read their pages through that same context. Cancelling marks both m_cancelFlag and
// the context, and ClearCancel has to undo both.
const char* const LOG_CLASS = "AOQueryExecutor";

#define AO_EXECUTOR_ENTRANCE(function) AO_LOG_ENTRANCE(m_log, LOG_CLASS, function)

#define AO_EXECUTOR_LOG_DEBUG(function, ...) AO_LOG_DEBUG(m_log, LOG_CLASS, function, __VA_ARGS__)

// The largest 64-bit value, which is also what a count of -1 becomes when Execute casts it to
// unsigned.
const std::uint64_t UNKNOWN_ROW_COUNT = std::numeric_limits<std::uint64_t>::max();

// The statement runs once whatever the number of parameter sets: each of them succeeded with it.
void MarkParameterSetsRun(DSI::IParameterSetIter* in_inputIter, DSI::IParameterSetStatusSet* io_statusSet)
{
    // Sets are numbered from 1: with three sets, statuses 1, 2 and 3 are written. A null iterator
    // counts as no sets, and a null status set skips the loop.
    const std::uint64_t sets = (nullptr == in_inputIter) ? 0 : in_inputIter->GetParameterSetCount();
    for (std::uint64_t set = 1; (nullptr != io_statusSet) && (set <= sets); ++set)
    {
        io_statusSet->SetStatus(set, DSI::DSI_PARAM_SET_SUCCESS);
    }
}
}  // namespace

AOQueryExecutor::AOQueryExecutor(DSI::IStatement& in_statement, Support::ILogger* in_log,
                                 const std::string& in_query, bool in_isDirect, AOClient& in_client,
                                 const DiveroSettings& in_settings, const std::string& in_catalog,
                                 bool in_isRowCount, bool in_isSelectLike, AOPendingStops* in_pendingStops)
    : m_log(in_log),
      m_query(in_query),
      m_catalog(in_catalog),
      m_statement(in_statement),
      m_client(in_client),
      m_pendingStops(in_pendingStops),
      m_settings(in_settings),
      m_isDirect(in_isDirect),
      m_isMetadataRun(false),
      m_isRowCount(in_isRowCount),
      m_isSelectLike(in_isSelectLike),
      m_isExecutePending(true)
{
    AO_EXECUTOR_ENTRANCE("AOQueryExecutor");
    // A row-count statement is not run at prepare, since its effects belong to Execute; until then
    // this placeholder stands in for the result.
    if (m_isRowCount)
    {
        m_results.AddResult(new DSI::DSISimpleRowCountResult(UNKNOWN_ROW_COUNT));
        return;
    }
    // Execute does the one run of a direct statement, so a run here would be a second one;
    // m_results stays empty until then.
    if (m_isDirect)
    {
        return;
    }
    if (m_isSelectLike)
    {
        // Stays set through Run and CreateResultSet, which reads it to keep this run off the
        // streaming path.
        m_isMetadataRun = true;
        Run(MakeMetadataQuery(m_query));
    }
    else
    {
        // SHOW and DESCRIBE: the prepare-time run is the first execution's result.
        m_isExecutePending = false;
        Run(m_query);
    }
    m_results.AddResult(CreateResultSet());
    m_isMetadataRun = false;
}

AOQueryExecutor::~AOQueryExecutor()
{
    AO_EXECUTOR_ENTRANCE("~AOQueryExecutor");
}

// For example, "SELECT a FROM t;" becomes "SELECT * FROM (SELECT a FROM t", a line break, then ")
// T LIMIT 0".
std::string AOQueryExecutor::MakeMetadataQuery(const std::string& in_query)
{
    // A closing semicolon, wherever comments put it, would end the statement inside the parentheses; the
    // line break ends a closing "--" comment before the parenthesis.
    return "SELECT * FROM (" + AOSqlText::WithoutClosingSemicolon(in_query) + "\n) T LIMIT 0";
}

void AOQueryExecutor::Run(const std::string& in_text)
{
    m_client.SetQueryText(m_context, in_text);
    // A token left over from an earlier run would make the first fetch continue that run's pages
    // instead of starting this one's.
    m_context.m_nextToken.clear();
    m_context.m_noMorePages = false;
    m_client.ExecuteQuery(m_context, m_catalog, QueryTimeoutOf(m_statement));
}

void AOQueryExecutor::Execute(Support::IWarningListener*, DSI::IParameterSetIter* in_inputIter,
                              DSI::IParameterSetIter*, DSI::IParameterSetStatusSet* io_statusSet)
{
    AO_EXECUTOR_ENTRANCE("Execute");
    m_client.CheckCancelFlag(m_context);
    // Reset comes before the early return below, which still hands out the prepare-time result;
    // Clear is left to the path that runs the query again.
    m_results.Reset();
    if (!m_isExecutePending)
    {
        // The prepare-time run is this execution's: it succeeded like any other, and a parameter set left
        // without a status would make the execution count as failed.
        m_isExecutePending = true;
        MarkParameterSetsRun(in_inputIter, io_statusSet);
        return;
    }
    // Earlier result sets read through m_context, a prefetching one on its own thread, so they
    // have to go before Run resets it.
    m_results.Clear();
    Run(m_query);
    if (m_isRowCount)
    {
        // Stays -1, and so equals UNKNOWN_ROW_COUNT after the cast, if the client leaves it
        // untouched.
        std::int64_t count = -1;
        m_client.GetUpdateCount(m_context, count);
        m_results.AddResult(new DSI::DSISimpleRowCountResult(static_cast<std::uint64_t>(count)));
    }
    else
    {
        m_results.AddResult(CreateResultSet());
    }
    // Reached only when the run and its result were made without an exception; a failure leaves
    // the statuses unwritten here.
    MarkParameterSetsRun(in_inputIter, io_statusSet);
}

// Tries streaming first, then prefetching, then plain paging. A null from the streaming attempt
// means "use the next choice", while its other failures leave as exceptions.
DSI::IResult* AOQueryExecutor::CreateResultSet()
{
    AO_EXECUTOR_ENTRANCE("CreateResultSet");
    // The LIMIT 0 run of a prepare is never streamed.
    if (m_settings.m_useResultsetStreaming && !m_isMetadataRun)
    {
        DSI::IResult* streamed = CreateStreamingResultSet();
        if (nullptr != streamed)
        {
            return streamed;
        }
    }
    if (m_settings.m_useMultipleBuffering)
    {
        return new AOMultiBufferedResultSet(m_statement, m_client, m_context, m_settings, m_log, m_isRowCount,
                                            m_isSelectLike);
    }
    return new AOResultSet(m_statement, m_client, m_context, m_settings, m_log, m_isRowCount, m_isSelectLike);
}

DSI::IResult* AOQueryExecutor::CreateStreamingResultSet()
{
    try
    {
        return new AOStreamingResultSet(m_statement, m_client, m_cancelFlag, m_context, m_settings, m_log,
                                        m_isRowCount, m_isSelectLike);
    }
    catch (const Support::ErrorException& e)
    {
        // Falls back only when the setting allows it and the error carries this one message key;
        // other errors reach the caller.
        if (m_settings.m_useStreamingFallback &&
            (Support::orlek_wstring(MSG_KEY("AODiveroClientError")) == e.GetMessageKeyOrText()))
        {
            AO_EXECUTOR_LOG_DEBUG("CreateResultSet",
                                  "Failed to connect to streaming API.  Trying non-streaming API.");
            // Paging starts from the first page again.
            m_context.m_nextToken.clear();
            m_context.m_noMorePages = false;
            return nullptr;
        }
        AO_EXECUTOR_LOG_DEBUG(
            "CreateResultSet",
            "An error was thrown when attempting to connect to the streaming API.  Make sure result "
            "set streaming is enabled on the Divero server or set the driver to use pagination "
            "instead.  See the Divero ODBC Install and Configuration Guide for more details.");
        throw;
    }
}

DSI::IResults* AOQueryExecutor::GetResults()
{
    AO_EXECUTOR_ENTRANCE("GetResults");
    // The executor keeps ownership, so the pointer is good only as long as the executor lives.
    return &m_results;
}

void AOQueryExecutor::CancelExecute()
{
    AO_EXECUTOR_ENTRANCE("CancelExecute");
    // Set before the client is involved, so a streamed result set, which holds this flag, can
    // notice the cancel without waiting for the stop request.
    m_cancelFlag.Set();
    if (nullptr == m_pendingStops)
    {
        m_client.CancelQuery(m_context);
        return;
    }
    // Marking and sending are split here: the stop is only queued for the statement to send later,
    // and nothing is queued when the client returns no stop.
    if (const std::optional<AOClient::QueryStop> stop = m_client.MarkCancelled(m_context))
    {
        m_pendingStops->Add(m_client, *stop);
    }
}

// Clears both marks that CancelExecute leaves; a stop already queued in m_pendingStops is not
// withdrawn.
void AOQueryExecutor::ClearCancel()
{
    AO_EXECUTOR_ENTRANCE("ClearCancel");
    m_cancelFlag.Clear();
    m_client.ClearCancel(m_context);
}

void AOQueryExecutor::PopulateParameters(DSI::IParameterManager*)
{
    AO_EXECUTOR_ENTRANCE("PopulateParameters");
}

void AOQueryExecutor::PushParamData(std::uint64_t, DSI::IParameterSource*)
{
    AO_EXECUTOR_ENTRANCE("PushParamData");
}

void AOQueryExecutor::FinalizePushedParamData()
{
    AO_EXECUTOR_ENTRANCE("FinalizePushedParamData");
}

std::uint16_t AOQueryExecutor::GetNumParams()
{
    AO_EXECUTOR_ENTRANCE("GetNumParams");
    // Reporting no parameters matches the empty parameter methods above, which drop whatever they
    // are given.
    return 0;
}

bool AOQueryExecutor::IsBulkExecuteSupported(std::uint64_t, std::vector<DSI::IBulkParameterProcessor*>&)
{
    return false;
}

void AOQueryExecutor::ExecuteBulk(Support::IWarningListener&, std::vector<DSI::IBulkParameterProcessor*>&,
                                  DSI::IParameterSetIter&, DSI::IParameterSetStatusSet&)
{
    // IsBulkExecuteSupported answers false for every request, so a call that arrives here anyway
    // is an error.
    ORLEK_THROW(Support::InvalidOperationException(
        Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, Support::SupportError(Support::SI_ERR_INVALID_OPR),
        Support::MakeSourcePositionParams("ExecuteBulk", __FILE__, __LINE__)));
}
}  // namespace Divero
}  // namespace Orlek
