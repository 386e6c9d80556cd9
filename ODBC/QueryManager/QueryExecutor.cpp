// Runs one prepared or directly executed query through the data source and walks its results.
#include "ODBC/QueryManager/QueryExecutor.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DataParamSource.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/Trace.h"
#include "Support/TypeConversionInfo.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Carries a query from its parameter checks through execution on the data source to the sequence
// of results the application reads. ClassicQueryExecutor::CompleteExecution builds the status set
// and the parameter iterators, runs the query and hands the statuses to DoCompleteExecution, which
// judges failure and positions on the first result. AdvanceResults and MoveToNextResult share
// m_currentResult, m_resultState and the zero row counts read ahead. While the data source still
// owes statuses, m_hasDeferredParamsProcessed routes further reads through NextDeferredResult.
// Reset must bring the state back to NOT_EXECUTED before another completion.
const char* const CLASS_NAME = "QueryExecutor";

// Narrows the property to 32 bits; the callers here test the result as a bit mask.
std::uint32_t ReadConnectionProperty(Statement& io_statement, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeValue value =
        io_statement.GetParentConnection()->GetDSIConnection().GetProperty(in_key);
    return static_cast<std::uint32_t>(InfoValue::AsUInt64(value));
}

void LogExecutionFailure(Statement& io_statement, const char* in_text)
{
    ORLEK_TRACE(1, "%s", in_text);
    // A failure while logging is swallowed, so that it cannot replace the outcome of the execution
    // being reported.
    try
    {
        Support::ILogger* log = io_statement.GetLog();
        if ((nullptr != log) && (Support::LOG_ERROR <= log->GetLogLevel()))
        {
            log->LogError(ODBC_LOG_NAMESPACE, CLASS_NAME, "CheckExecutionFailed", "%s", in_text);
        }
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
}

// Registered as the diagnostics' parameter-set mapper for one data source call.
class MapperScope
{
public:
    MapperScope(DiagManager& io_diagnostics, IParameterSetMapper* in_mapper)
        : m_diagnostics(io_diagnostics), m_mapper(in_mapper)
    {
        m_diagnostics.RegisterParameterSetMapper(m_mapper);
    }
    // Runs during unwinding as well, so the diagnostics do not keep a pointer to a status set that
    // an exception is about to destroy.
    ~MapperScope() { m_diagnostics.UnregisterParameterSetMapper(m_mapper); }

    MapperScope(const MapperScope&) = delete;
    MapperScope& operator=(const MapperScope&) = delete;

private:
    DiagManager& m_diagnostics;
    IParameterSetMapper* m_mapper;
};

// The data source cannot take a default value: the application's error, in the data source's words.
[[noreturn]] void ThrowDefaultRefused(const DSI::BadDefaultParamException& in_refusal)
{
    // The new exception carries over the message key or text and the position but no message
    // parameters, so there must be none to lose.
    ORLEK_ASSERT(in_refusal.GetMessageParams().empty());
    ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_USE_OF_DEFAULT_PARAM,
                                        in_refusal.GetComponentId(), in_refusal.GetMessageKeyOrText(),
                                        in_refusal.GetRowNumber(), in_refusal.GetColumnNumber()));
}

// The application's output buffers, lent to the output iterator for one data source call.
class OutputBuffersScope
{
public:
    OutputBuffersScope(OutputParamSetIter& io_outputs, AppDescriptor& in_apd) : m_outputs(io_outputs)
    {
        m_outputs.UpdateAPD(&in_apd);
    }
    // Outside such a scope the iterator holds no application descriptor, the same state
    // DoCompleteExecution leaves behind after the first results.
    ~OutputBuffersScope() { m_outputs.UpdateAPD(nullptr); }

    OutputBuffersScope(const OutputBuffersScope&) = delete;
    OutputBuffersScope& operator=(const OutputBuffersScope&) = delete;

private:
    OutputParamSetIter& m_outputs;
};

}  // namespace

QueryExecutor* QueryExecutor::CreateQueryExecutor(DSI::IQueryExecutor* in_dsiExecutor,
                                                  Statement& io_statement)
{
    // Holds the data source's executor until a query executor takes it over through Detach, which
    // covers the throwing paths below.
    Support::AutoPtr<DSI::IQueryExecutor> dsiExecutor(in_dsiExecutor);
    if (dsiExecutor.IsNull())
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidExecResults")));
    }
    switch (dsiExecutor->GetPushedParamMode())
    {
        case DSI::PUSHED_PARAM_MODE_NONE:
            return new ClassicQueryExecutor(io_statement, dsiExecutor.Detach());
        case DSI::PUSHED_PARAM_MODE_STREAMING:
            return new StreamingQueryExecutor(io_statement, dsiExecutor.Detach());
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidQueryMgr")));
    }
}

// The base class is built with a row count of 0 because the executor itself serves as the result
// for each cached zero count; GetCurrentResult then returns this.
QueryExecutor::QueryExecutor(Statement& io_statement, DSI::IQueryExecutor* in_dsiExecutor)
    : DSISimpleRowCountResult(0),
      m_statement(io_statement),
      m_dsiQueryExecutor(in_dsiExecutor),
      m_paramSetFailureBehaviour(
          ReadConnectionProperty(io_statement, DSI::DSI_CONN_PARAM_SET_FAILURE_BEHAVIOUR)),
      m_hasNeedDataValue(false),
      m_isNullOrDefaultPushed(false),
      m_canConcatenate(false),
      m_needDataParamSet(0),
      m_needDataNonIgnoredParamSet(0),
      m_needDataParam(0),
      m_hasDeferredParamsProcessed(false),
      m_resultState(NOT_EXECUTED),
      m_currentResult(nullptr),
      m_maxPushChunkSize(DSI::DSIDriverSingleton::m_maxPushParamDataChunkSize),
      m_needDataBytesLeft(0),
      m_isPushBufferSent(false),
      m_needDataTargetCodeUnitSize(1),
      m_hasPutData(false),
      m_needDataPtrReturned(false)
{
}

QueryExecutor::~QueryExecutor() {}

std::uint16_t QueryExecutor::GetNumParams()
{
    const std::uint32_t mask =
        ReadConnectionProperty(m_statement, DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT);
    const std::uint16_t demanded = m_dsiQueryExecutor->GetNumParams();
    const std::uint16_t bound = m_statement.GetAPD()->GetNumContiguousBoundRecords();
    // Bit 1 lets a smaller bound count replace the demanded one, and bit 2 a larger one. With 3
    // demanded and 2 bound, a mask of 1 gives 2, while a mask of 0 or 2 gives 3.
    if (!(((bound < demanded) && (0 != (mask & 1))) || ((demanded < bound) && (0 != (mask & 2)))))
    {
        return demanded;
    }
    ORLEK_TRACE(3,
                "Sending %u params despite query demanding %u due to DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT",
                static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
    // The count is already decided here, so a failing log is swallowed and does not stop the
    // query.
    try
    {
        Support::ILogger* log = m_statement.GetLog();
        if ((nullptr != log) && (Support::LOG_INFO <= log->GetLogLevel()))
        {
            log->LogInfo(
                ODBC_LOG_NAMESPACE, CLASS_NAME, "GetNumParams",
                "Sending %u params despite query demanding %u due to DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT",
                static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
        }
    }
    catch (...)
    {
        TraceSwallowedLogFailure();
    }
    return bound;
}

void QueryExecutor::CheckExecuteErrors()
{
    // Both descriptors are checked against the adjusted count from GetNumParams, the same number
    // CompleteExecution works with, not the count the query demands.
    const std::uint16_t count = GetNumParams();
    m_statement.GetAPD()->CheckSequentialRecords(count);
    m_statement.GetIPD()->CheckSequentialRecords(count);
}

// Looks up a record in both descriptors for every parameter from 1 to the count, so a missing one
// is an internal error. CompleteExecution runs this before the data source's Execute, so an
// unsupported conversion is refused before any set runs.
void QueryExecutor::CheckForIllegalConversion(std::uint16_t in_numParams)
{
    const Support::TypeConversionInfo& conversions =
        *m_statement.GetParentConnection()->GetDSIConnection().GetTypeConversionInfo();
    for (std::uint16_t parameter = 1; parameter <= in_numParams; ++parameter)
    {
        AppDescriptorRecord* appRecord = m_statement.GetAPD()->FindRecord(parameter);
        ImplParamDescriptorRecord* implRecord = m_statement.GetIPD()->FindRecord(parameter);
        if ((nullptr == appRecord) || (nullptr == implRecord))
        {
            ORLEK_THROW(ODBCInternalException(MSG_KEY("DescRecNotFound")));
        }
        const std::int16_t direction = implRecord->GetParameterType();
        const std::int16_t cType = appRecord->GetData()->GetMetadata()->GetCType();
        const std::int16_t sqlType = implRecord->GetMetadata()->GetSqlType();
        // An input/output parameter sets both flags and so needs both conversions: C to SQL on the
        // way in and SQL to C on the way out.
        const bool isIn = (SQL_PARAM_INPUT == direction) || (SQL_PARAM_INPUT_OUTPUT == direction);
        const bool isOut = (SQL_PARAM_OUTPUT == direction) || (SQL_PARAM_INPUT_OUTPUT == direction);
        if ((isIn && !conversions.CanConvertCToSql(cType, sqlType)) ||
            (isOut && !conversions.CanConvertSqlToC(sqlType, cType)))
        {
            // The row is 0 because the types apply to all sets alike; the parameter number goes in
            // the column position.
            ORLEK_THROW(Support::ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION,
                                                Support::ODBC_ERROR, MSG_KEY("DataConvNotSupported"), 0,
                                                parameter));
        }
    }
}

void QueryExecutor::WriteParamsProcessed(std::uint64_t in_count)
{
    SQLULEN* processed = static_cast<SQLULEN*>(m_statement.GetIPD()->GetHeader().GetRowsProcessedPtr());
    // The application need not supply a place for the count, and a null pointer means that nothing
    // is written.
    if (nullptr != processed)
    {
        *processed = static_cast<SQLULEN>(in_count);
    }
}

bool QueryExecutor::IsOdbc2Application()
{
    Environment* environment = m_statement.GetParentConnection()->GetParentEnvironment();
    const Support::AttributeValue version = environment->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
    return SQL_OV_ODBC2 == InfoValue::AsUInt64(version);
}

// Decides whether the statuses make the whole execution an error. An ODBC 2.x application gets an
// error as soon as one set failed; otherwise a single success, or having no sets at all, is enough
// to pass. Only executions without any success reach the property bits below.
bool QueryExecutor::CheckExecutionFailed(ParameterSetStatusSet& in_statuses)
{
    if (IsOdbc2Application() && in_statuses.AnyFailed())
    {
        LogExecutionFailure(m_statement,
                            "One or more parameter sets failed in ODBC 2.x mode, considering an error...");
        return true;
    }
    if (in_statuses.IsEmpty() || in_statuses.AnySucceeded())
    {
        return false;
    }
    // The array size includes ignored rows, while the status set count does not. With three rows
    // and two ignored, the count is 1, so the execution is treated as multi-set only if bit 1 is
    // set; an array of one row never is.
    const std::uint64_t size = m_statement.GetAPD()->GetHeader().GetArraySize();
    const bool isMultiSet =
        ((0 != (m_paramSetFailureBehaviour & 1)) || (in_statuses.GetStatusSetCount() >= 2)) && (size > 1);
    if (isMultiSet)
    {
        // Bit 2 lets a multi-set execution without success pass, and bit 4 further down does the
        // same for a single set. Neither bit affects the other case.
        if (0 != (m_paramSetFailureBehaviour & 2))
        {
            return false;
        }
        LogExecutionFailure(
            m_statement,
            "No parameter sets succeeded for multi-parameter-set execution, considering an error...");
        return true;
    }
    if (0 != (m_paramSetFailureBehaviour & 4))
    {
        return false;
    }
    LogExecutionFailure(
        m_statement,
        "No parameter sets succeeded for non-multi-parameter-set execution, considering an error...");
    return true;
}

// Takes over the status set and turns the data source's answer into a return code. It needs a
// fresh state, which the constructor or Reset provides. The error return leaves m_resultState at
// NOT_EXECUTED, so no result may be asked for after it.
SQLRETURN QueryExecutor::DoCompleteExecution(std::unique_ptr<ParameterSetStatusSet> in_statuses)
{
    ORLEK_ASSERT((NOT_EXECUTED == m_resultState) && m_cachedRowCountResults.empty() && in_statuses);
    m_parameterSetStatuses = std::move(in_statuses);
    DSI::IQueryExecutor::Result kind = DSI::IQueryExecutor::RESULT_RESULTS;
    m_results.Attach(m_dsiQueryExecutor->GetResults(kind));
    SQLRETURN code = SQL_SUCCESS;
    switch (kind)
    {
        case DSI::IQueryExecutor::RESULT_RESULTS:
            // The statuses are complete in this case, so the count is written and failure judged
            // before any result is read.
            WriteParamsProcessed(m_parameterSetStatuses->GetParamsProcessed());
            if (CheckExecutionFailed(*m_parameterSetStatuses))
            {
                // No SQL_ERROR without a record: a data source that failed its sets in silence gets one.
                DiagManager& diagnostics = m_statement.GetDiagManager();
                if (!diagnostics.HasOwnError())
                {
                    diagnostics.PostError(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                          Support::orlek_wstring(MSG_KEY("NoParameterSetRan")), -1, -1);
                }
                return SQL_ERROR;
            }
            break;
        case DSI::IQueryExecutor::RESULT_MORE_RESULTS:
            // Statuses can still arrive with later results, so writing the count waits until the
            // results run out, here or in NextDeferredResult.
            m_hasDeferredParamsProcessed = true;
            break;
        case DSI::IQueryExecutor::RESULT_NO_RESULTS:
            code = SQL_SUCCESS_WITH_INFO;
            m_hasDeferredParamsProcessed = true;
            break;
        default:
            ORLEK_ABORT_INVALID_ENUM(kind);
    }
    AdvanceResults();
    // The application may change its buffers between calls, so the iterator gives up the
    // descriptor now; NextDeferredResult lends it again for each read.
    m_outputIter->UpdateAPD(nullptr);
    if (nullptr != m_currentResult)
    {
        m_resultState = HAS_CURRENT_RESULT;
        return code;
    }
    m_resultState = IRESULTS_EXHAUSTED;
    if (m_hasDeferredParamsProcessed)
    {
        WriteParamsProcessed(m_parameterSetStatuses->GetParamsProcessed());
        m_hasDeferredParamsProcessed = false;
    }
    // With no result but zero counts, an ODBC 3.x application gets SQL_NO_DATA, as for an update
    // that touched no rows, and can still read those counts. An ODBC 2.x application gets the
    // ordinary code if a zero count was cached, and a failed set also prevents SQL_NO_DATA.
    if (!m_parameterSetStatuses->AnyFailed() && (!IsOdbc2Application() || m_cachedRowCountResults.empty()))
    {
        return SQL_NO_DATA;
    }
    return code;
}

// Reads results until a result set or a row count other than a known 0; the zero counts before it are cached.
void QueryExecutor::AdvanceResults()
{
    DiagManager& diagnostics = m_statement.GetDiagManager();
    Support::IWarningListener* warnings = m_statement.GetDSIStatement().GetWarningListener();
    for (;;)
    {
        m_currentResult = m_results->Next(*warnings, *m_outputIter, *m_parameterSetStatuses);
        if (nullptr == m_currentResult)
        {
            // Zero counts read earlier are results too, so the diagnostics hear of no result only
            // if the very first read came back empty.
            if (m_cachedRowCountResults.empty())
            {
                diagnostics.OnNoResult();
            }
            break;
        }
        // Only the first result read is announced; by the second pass the cache is no longer
        // empty.
        if (m_cachedRowCountResults.empty())
        {
            diagnostics.OnNewResult(*m_currentResult);
        }
        const DSI::DSIResultType type = m_currentResult->GetResultType();
        ORLEK_ASSERT((DSI::RESULT_SET == type) || (DSI::ROW_COUNT == type));
        std::uint64_t rows = 0;
        // A row count the result cannot tell also ends the loop, since only a known 0 may be
        // cached. For the counts 0, 0 and 5, two entries are cached and the 5 becomes the current
        // result.
        if ((DSI::RESULT_SET == type) || !m_currentResult->GetRowCount(rows) || (0 != rows))
        {
            break;
        }
        // The count is known to be 0, so the SQL information is all that has to be kept of this
        // result.
        m_cachedRowCountResults.push_back(m_currentResult->GetExecutedSQLInfo());
    }
    if (!m_cachedRowCountResults.empty())
    {
        // Reversed so that pop_back in MoveToNextResult delivers the entries in their original
        // order. The executor stands in for the entry at the back and therefore shows that entry's
        // SQL information.
        std::reverse(m_cachedRowCountResults.begin(), m_cachedRowCountResults.end());
        m_executedSQLInfo = m_cachedRowCountResults.back();
    }
}

DSI::IResult* QueryExecutor::GetCurrentResult()
{
    ORLEK_ASSERT((NOT_EXECUTED != m_resultState) && !m_results.IsNull());
    // Cached zero counts come before m_currentResult, which was read after them, so they are
    // served even when the state is already IRESULTS_EXHAUSTED.
    if (!m_cachedRowCountResults.empty())
    {
        return this;
    }
    if (IRESULTS_EXHAUSTED == m_resultState)
    {
        return nullptr;
    }
    ORLEK_ASSERT(nullptr != m_currentResult);
    return m_currentResult;
}

bool QueryExecutor::MoveToNextResult()
{
    ORLEK_ASSERT((NOT_EXECUTED != m_resultState) && !m_results.IsNull() && m_outputIter);
    if (!m_cachedRowCountResults.empty())
    {
        // The entry being left is the one at the back. With two zero counts cached before a 5, the
        // first call moves to the second zero, the next to the 5 already held in m_currentResult,
        // and only the third reads from the data source.
        m_cachedRowCountResults.pop_back();
        if (!m_cachedRowCountResults.empty())
        {
            m_executedSQLInfo = m_cachedRowCountResults.back();
            return true;
        }
        // After the last cached entry, the result that ended AdvanceResults is next, if there was
        // one; reading again here would skip it.
        return HAS_CURRENT_RESULT == m_resultState;
    }
    if (HAS_CURRENT_RESULT != m_resultState)
    {
        return false;
    }
    if (m_hasDeferredParamsProcessed)
    {
        m_currentResult = NextDeferredResult();
    }
    else
    {
        Support::IWarningListener* warnings = m_statement.GetDSIStatement().GetWarningListener();
        m_currentResult = m_results->Next(*warnings, *m_outputIter, *m_parameterSetStatuses);
    }
    if (nullptr == m_currentResult)
    {
        m_resultState = IRESULTS_EXHAUSTED;
    }
    return nullptr != m_currentResult;
}

void QueryExecutor::ExecuteOnDataSource(DSI::IParameterSetIter* in_inputs, DSI::IParameterSetIter* in_outputs,
                                        ParameterSetStatusSet& io_statuses)
{
    // Declared outside the try block, so the mapper stays registered while a refused default value
    // is being translated.
    MapperScope mapper(m_statement.GetDiagManager(), &io_statuses);
    try
    {
        m_dsiQueryExecutor->Execute(&m_statement.GetDiagManager(), in_inputs, in_outputs, &io_statuses);
    }
    catch (const DSI::BadDefaultParamException& e)
    {
        ThrowDefaultRefused(e);
    }
}

void QueryExecutor::PushToDataSource(PushParamSource& in_source)
{
    // Translates a refused default value as ExecuteOnDataSource does, so the application sees the
    // same error whether its data is pushed or read during execution.
    try
    {
        m_dsiQueryExecutor->PushParamData(m_needDataNonIgnoredParamSet, &in_source);
    }
    catch (const DSI::BadDefaultParamException& e)
    {
        ThrowDefaultRefused(e);
    }
}

// A data source that delivers statuses and outputs with its later results
// writes them into the application's current buffers and status array.
DSI::IResult* QueryExecutor::NextDeferredResult()
{
    AppDescriptor& apd = *m_statement.GetAPD();
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    // Both locks are held through the whole read, because the data source writes through pointers
    // taken from these descriptors. Any other code that takes both must keep this order, or the
    // two could deadlock.
    Support::CriticalSectionLock apdLock(apd.GetCriticalSection());
    Support::CriticalSectionLock ipdLock(ipd.GetCriticalSection());
    // Declared after the locks and so destroyed before them: the descriptor is withdrawn from the
    // iterator while still locked.
    OutputBuffersScope buffers(*m_outputIter, apd);
    // The application may have set another status array since the last call; the statuses so far
    // are carried into it before new ones arrive.
    m_parameterSetStatuses->UpdateStatusArrayPtr(ipd);
    Support::IWarningListener* warnings = m_statement.GetDSIStatement().GetWarningListener();
    DSI::IResult* result = m_results->Next(*warnings, *m_outputIter, *m_parameterSetStatuses);
    // No further statuses can come, so the count is final and the deferral ends. Until then the
    // application's processed count is left alone.
    if (nullptr == result)
    {
        WriteParamsProcessed(m_parameterSetStatuses->GetParamsProcessed());
        m_hasDeferredParamsProcessed = false;
    }
    return result;
}

OutputParamSetIter* QueryExecutor::MakeOutputIter(ParameterSetStatusSet& in_statuses,
                                                  std::uint16_t in_numParams)
{
    // Kept as a member because results read after Execute still use it. Moving the unique_ptr of
    // the status set later does not move the set itself, so references to it remain valid.
    m_outputIter.reset(new OutputParamSetIter(
        m_statement.GetDiagManager(), m_statement.GetParentConnection()->GetDSIConnection(),
        m_statement.GetAPD(), *m_statement.GetIPD(), in_statuses, in_numParams));
    return m_outputIter.get();
}

void QueryExecutor::Reset()
{
    m_hasNeedDataValue = false;
    m_pushedParamValues.clear();
    m_wStreamConverter.Attach(nullptr);
    m_needDataPtrReturned = false;
    // Clears a cancel left in the data source's executor, so that it does not carry over to the
    // next execution.
    if (UseClearCancel())
    {
        m_dsiQueryExecutor->ClearCancel();
    }
    // Released from the dependent objects down: the current result before the results it came
    // from, and the output iterator before the status set it was built on.
    m_currentResult = nullptr;
    m_results.Attach(nullptr);
    m_outputIter.reset();
    m_parameterSetStatuses.reset();
    m_hasDeferredParamsProcessed = false;
    // Together with the emptied cache below, this restores what DoCompleteExecution asserts on
    // entry.
    m_resultState = NOT_EXECUTED;
    m_cachedRowCountResults.clear();
}

SQLRETURN ClassicQueryExecutor::Execute()
{
    // If a parameter still waits for its data, nothing runs yet and the application is asked for
    // it; otherwise execution completes at once.
    return FindNextNeedDataParam() ? static_cast<SQLRETURN>(SQL_NEED_DATA) : CompleteExecution();
}

SQLRETURN ClassicQueryExecutor::CompleteExecution()
{
    // Written first, so that a check failing below leaves a count of 0 and not one from an earlier
    // execution.
    WriteParamsProcessed(0);
    const std::uint16_t numParams = GetNumParams();
    CheckForIllegalConversion(numParams);
    // Must come after the conversion check and before the iterators: building it resets the status
    // array to unused, and both iterators are constructed on it.
    std::unique_ptr<ParameterSetStatusSet> statuses(
        new ParameterSetStatusSet(m_dsiQueryExecutor.Get(), m_statement.GetAPD()->GetHeader().GetArraySize(),
                                  *m_statement.GetIPD(), *m_statement.GetAPD()));
    InputParamSetIter input(m_statement, numParams, *statuses, GetPushedParamValues());
    OutputParamSetIter* output = MakeOutputIter(*statuses, numParams);
    // Ends the pushing of parameter data before the data source is asked to execute.
    m_dsiQueryExecutor->FinalizePushedParamData();
    try
    {
        ExecuteOnDataSource(&input, output, *statuses);
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE,
                                                     "ClassicQueryExecutor", "Execute");
        // The status set is still local and dies with this exception, so the count has to be taken
        // from it here. The bare throw then passes on the original exception.
        WriteParamsProcessed(statuses->GetParamsProcessed());
        throw;
    }
    // From here the set belongs to the executor, because later results may still add statuses to
    // it.
    return DoCompleteExecution(std::move(statuses));
}

void ClassicQueryExecutor::CancelExecute(bool in_isCallInProgress)
{
    try
    {
        m_dsiQueryExecutor->CancelExecute();
    }
    catch (...)
    {
        // A data source failing to stop must not end the process: the caller posts it.
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE,
                                                     "ClassicQueryExecutor", "CancelExecute");
        throw;
    }
    // A call in progress is still using the results and iterators, so they are discarded only when
    // none is running. If the cancel itself throws, this point is not reached and the state stays
    // as it was.
    if (!in_isCallInProgress)
    {
        Reset();
    }
}

}  // namespace ODBC
}  // namespace Orlek
