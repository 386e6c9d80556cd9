// The statement interface's own batch execution, which every data source's statement has.
#include "DSI/IStatement.h"

#include "DSI/BatchResult.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/EmptyParameterSet.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IDriver.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/InterceptingWarningListener.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/ComponentId.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"
#include "Support/TraceError.h"

#include <string>

namespace Orlek
{
namespace DSI
{

using Support::orlek_wstring;

namespace
{

const char* const LOG_NAMESPACE = "Orlek::DSI";
const char* const CLASS_NAME = "IStatement";
const char* const FUNCTION_NAME = "ExecuteBatch";

// Read once per batch.
struct BatchSettings
{
    bool m_stopOnError = false;
    bool m_convertToNativeSql = false;
    bool m_logQueries = false;
};

// A missing driver and an unset property both read as 0, so the comparisons with 1 and 4 in
// ReadBatchSettings come out false.
std::int32_t DriverProperty(IDriver* in_driver, DSIDriverPropertyKey in_key)
{
    const Support::AttributeValue value =
        (nullptr == in_driver) ? Support::AttributeValue() : in_driver->GetProperty(in_key);
    return (nullptr == value) ? 0 : value->GetInt32Value();
}

BatchSettings ReadBatchSettings(IStatement& in_statement)
{
    BatchSettings settings;
    const Support::AttributeValue stop =
        in_statement.GetParentConnection()->GetProperty(DSI_CONN_STOP_BATCH_ON_ERROR);
    // Only bit 0 is tested: values 1 and 3 stop the batch, 2 does not, and an unset property lets
    // it go on.
    settings.m_stopOnError = (nullptr != stop) && (0 != (stop->GetUInt32Value() & 1u));
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    settings.m_convertToNativeSql = (1 == DriverProperty(driver, DSI_DRIVER_CONVERT_TO_NATIVE_SQL));
    settings.m_logQueries = (4 == DriverProperty(driver, DSI_DRIVER_QUERY_LOGGING));
    return settings;
}

// A trace line at level 3 and, from in_level on, the same line in the statement's log;
// a failure to log is logged, traced and dropped.
template <typename... t_Args>
void Report(Support::ILogger* in_log, Support::LogLevel in_level, const char* in_format, t_Args... in_args)
{
    ORLEK_TRACE(3, in_format, in_args...);
    try
    {
        if ((nullptr != in_log) && (in_level <= in_log->GetLogLevel()))
        {
            // Every level other than LOG_INFO is written through LogDebug, so a further level
            // would need its own branch here.
            if (Support::LOG_INFO == in_level)
            {
                in_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, FUNCTION_NAME, in_format, in_args...);
            }
            else
            {
                in_log->LogDebug(LOG_NAMESPACE, CLASS_NAME, FUNCTION_NAME, in_format, in_args...);
            }
        }
    }
    catch (...)
    {
        // Report is called outside ExecuteBatch's per-text try, so an exception from the logger
        // would otherwise end the whole batch.
        Support::ErrorException::LogCurrentException(in_log, LOG_NAMESPACE, CLASS_NAME, FUNCTION_NAME);
        ORLEK_TRACE(1, "%s", "Logging during IStatement::ExecuteBatch failed.");
    }
}

struct Outcome
{
    BatchResult::EntryKind m_kind;
    std::uint64_t m_rowCount;
};

const char* KindName(BatchResult::EntryKind in_kind)
{
    switch (in_kind)
    {
        case BatchResult::KNOWN_ROWCOUNT:
            return "KNOWN_ROWCOUNT";
        case BatchResult::UNKNOWN_ROWCOUNT:
            return "UNKNOWN_ROWCOUNT";
        default:
            return "ERRORS";
    }
}

// The one row count of a text's results, or the error that says why there is none.
Support::AutoPtr<IQueryExecutor::Results> OneRowCountResult(IQueryExecutor& in_executor,
                                                            InterceptingWarningListener& in_listener,
                                                            IParameterSetIter& in_outputIter,
                                                            IParameterSetStatusSet& io_status,
                                                            IResult*& out_result)
{
    IQueryExecutor::Result kind = IQueryExecutor::RESULT_RESULTS;
    Support::AutoPtr<IQueryExecutor::Results> results(in_executor.GetResults(kind));
    ORLEK_ASSERT(!results.IsNull());
    out_result = results->Next(in_listener, in_outputIter, io_status);
    if (nullptr == out_result)
    {
        ORLEK_THROW(DSIException(MSG_KEY("ExecuteBatchNoResults")));
    }
    if (ROW_COUNT != out_result->GetResultType())
    {
        ORLEK_THROW(DSIException(MSG_KEY("ExecuteBatchResultSet")));
    }
    // This second Next must return null. It is also given the listener, so an error posted while
    // looking for a further result is captured before OutcomeOf checks for errors.
    if (nullptr != results->Next(in_listener, in_outputIter, io_status))
    {
        ORLEK_THROW(DSIException(MSG_KEY("ExecuteBatchMultipleResults")));
    }
    // The results object goes back to the caller so that it is still alive while out_result is
    // read.
    return results;
}

Outcome OutcomeOf(IResult& in_result, InterceptingWarningListener& in_listener,
                  IParameterSetStatusSet& in_status)
{
    // Captured errors outrank the status: a text that posted an error but reports
    // DSI_PARAM_SET_SUCCESS still becomes an ERRORS entry, and its row count is not read.
    if (in_listener.HasErrors())
    {
        return Outcome{BatchResult::ERRORS, 0};
    }
    // The run without parameters counts as one parameter set, and sets are numbered from 1.
    const DSIParamSetStatus status = in_status.GetStatus(1);
    switch (status)
    {
        case DSI_PARAM_SET_SUCCESS:
        case DSI_PARAM_SET_SUCCESS_WITH_INFO:
        case DSI_PARAM_SET_DIAG_UNAVAILABLE:
        {
            ORLEK_TRACE(2, "%d", static_cast<int>(status));
            std::uint64_t rowCount = 0;
            // False means the result has no count or reports the maximum value; the text still
            // succeeded, so it becomes UNKNOWN_ROWCOUNT rather than an error.
            if (in_result.GetRowCount(rowCount))
            {
                return Outcome{BatchResult::KNOWN_ROWCOUNT, rowCount};
            }
            return Outcome{BatchResult::UNKNOWN_ROWCOUNT, 0};
        }
        case DSI_PARAM_SET_ERROR:
            // The set failed but nothing was posted. Throwing lets ExecuteBatch add this
            // exception, so the entry has an error to show.
            ORLEK_THROW(DSIException(MSG_KEY("ExecuteBatchUnknownError")));
        case DSI_PARAM_SET_UNUSED:
            ::orlek_abort(__func__, __FILE__, __LINE__, "%s", "The only parameter set was unused!");
        default:
            ORLEK_ABORT_INVALID_ENUM(status);
    }
}

// Runs one text as a direct execution without parameters.
Outcome ExecuteOne(IStatement& in_statement, InterceptingWarningListener& in_listener,
                   const orlek_wstring& in_text)
{
    // Locals are destroyed in reverse order, so the results go first, then the executor, and the
    // engine last.
    Support::AutoPtr<IDataEngine> engine(in_statement.CreateDataEngine());
    engine->SetDirectExecute();
    Support::AutoPtr<IQueryExecutor> executor(engine->Prepare(in_text));
    // A batch has no values to bind, so a text with parameters is turned away before it executes.
    if (0 != executor->GetNumParams())
    {
        ORLEK_THROW(DSIException(MSG_KEY("ExecuteBatchParameters")));
    }
    EmptyParamSetStatusSet status;
    EmptyParamSetIter input;
    EmptyParamSetIter output;
    const bool isStreaming = (PUSHED_PARAM_MODE_STREAMING == executor->GetPushedParamMode());
    // Pushed parameter data is finalized exactly once on a successful run: before Execute
    // normally, but after it in streaming mode. This holds even though there are no parameters.
    if (!isStreaming)
    {
        executor->FinalizePushedParamData();
    }
    executor->Execute(&in_listener, &input, &output, &status);
    if (isStreaming)
    {
        executor->FinalizePushedParamData();
    }
    IResult* result = nullptr;
    Support::AutoPtr<IQueryExecutor::Results> results =
        OneRowCountResult(*executor, in_listener, output, status, result);
    return OutcomeOf(*result, in_listener, status);
}

}  // namespace

IStatement::IStatement() : m_batchInterceptor(nullptr) {}

IStatement::~IStatement()
{
    delete m_batchInterceptor;
}

// Runs the texts in order with the interceptor registered as the statement's listener, so that
// errors can be sorted by text. ExecuteOne either returns an outcome or throws, and both paths
// lead to one entry in the batch for that text.
IBatchResult* IStatement::ExecuteBatch(const std::vector<orlek_wstring>& in_queries)
{
    Support::AutoPtr<BatchResult> batch(new BatchResult(in_queries.size()));
    // Settings are read before Attach, so a failure here leaves the statement's own listener in
    // place and needs no Detach.
    const BatchSettings settings = ReadBatchSettings(*this);
    if (nullptr == m_batchInterceptor)
    {
        m_batchInterceptor = new InterceptingWarningListener(this);
    }
    // From here on each way out has to call Detach, or the statement would keep the interceptor as
    // its listener and the next batch would abort in Attach.
    m_batchInterceptor->Attach();
    try
    {
        for (std::size_t index = 0; index < in_queries.size(); ++index)
        {
            // Starts as a copy, so the text runs unchanged when no conversion is asked for, and
            // the caller's vector is never altered.
            orlek_wstring text = in_queries[index];
            if (settings.m_convertToNativeSql)
            {
                Report(GetLog(), Support::LOG_DEBUG, "Query before IConnection::ToNativeSql: %s",
                       in_queries[index].GetAsAnsiString(Support::ENC_UTF8).c_str());
                GetParentConnection()->ToNativeSQL(in_queries[index], text);
            }
            if (settings.m_logQueries)
            {
                Report(GetLog(), Support::LOG_INFO, "Executing query: %s",
                       text.GetAsAnsiString(Support::ENC_UTF8).c_str());
            }
            // Starting as ERRORS with count 0 means that a throw from ExecuteOne leaves the right
            // outcome without the handler setting it.
            Outcome outcome{BatchResult::ERRORS, 0};
            try
            {
                outcome = ExecuteOne(*this, *m_batchInterceptor, text);
            }
            catch (...)
            {
                // The thrown error is appended after those posted while the text ran, so an entry
                // with posted errors A and B and thrown error C lists A, B, C.
                m_batchInterceptor->AddError(
                    Support::ErrorException::GetCurrentExceptionAsErrorException(Support::DSI_ERROR));
            }
            // The count is passed through a variadic call, where its type must match %llu exactly;
            // std::uint64_t is unsigned long on some platforms.
            const unsigned long long rowCount = outcome.m_rowCount;
            Report(GetLog(), Support::LOG_DEBUG, "Result for statement %d is %s(%llu)",
                   static_cast<int>(index), KindName(outcome.m_kind), rowCount);
            if (BatchResult::ERRORS == outcome.m_kind)
            {
                // Taking the errors empties the interceptor, so they belong to this entry alone
                // and are not posted to the statement's listener by a later Flush or Detach.
                batch->AddErrors(m_batchInterceptor->TakeErrors());
                if (settings.m_stopOnError)
                {
                    // Leaves the loop without the Flush below; Detach flushes whatever is left.
                    // With three texts and a failure in the second, the batch holds two entries.
                    break;
                }
            }
            else
            {
                batch->AddRowCount(BatchResult::KNOWN_ROWCOUNT == outcome.m_kind, outcome.m_rowCount);
            }
            // An error posted by another thread after the outcome was decided may still be held.
            // Flushing sends it to the wrapped listener, so that it is not counted against the
            // next text.
            m_batchInterceptor->Flush();
        }
    }
    catch (...)
    {
        // Restores the statement's listener before the exception goes on to the caller; the
        // unfinished batch is freed by its AutoPtr.
        m_batchInterceptor->Detach();
        throw;
    }
    m_batchInterceptor->Detach();
    batch->Finish();
    // Gives up ownership, so the caller must delete the result.
    return batch.Detach();
}

}  // namespace DSI
}  // namespace Orlek
