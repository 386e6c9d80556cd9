// The streaming query executor: the data source executes first and asks for values sent at execution time.
#include "ODBC/QueryManager/QueryExecutor.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

const char* const CLASS_NAME = "StreamingQueryExecutor";

}  // namespace

// The executing flag is true from the moment the data source has accepted the execution until it
// asks for no more values or is stopped. StopExecution uses it to cancel only a running execution.
StreamingQueryExecutor::StreamingQueryExecutor(Statement& io_statement, DSI::IQueryExecutor* in_dsiExecutor)
    : QueryExecutor(io_statement, in_dsiExecutor), m_isExecuting(false)
{
}

// Members of this class are destroyed before those of the base, which owns the data source's
// executor. Without this body the executor would outlive what it points into.
StreamingQueryExecutor::~StreamingQueryExecutor()
{
    // The data source's executor may still point into the iterators and the status set.
    m_dsiQueryExecutor.Attach(nullptr);
}

// Which application row each DSI set stands for, and the sets each parameter's values come for, in order.
void StreamingQueryExecutor::PlanPushedValues(std::uint16_t in_numParams)
{
    AppDescriptor& apd = *m_statement.GetAPD();
    m_pendingPushSets.assign(in_numParams, std::deque<std::uint64_t>());
    // Indexed by DSI set minus 1. Application rows start at 1, so an entry of 0 means that the set
    // has no value to send and a request for it is invalid.
    m_paramSetMap.assign(static_cast<std::size_t>(apd.GetHeader().GetArraySize()), 0);
    std::uint16_t parameter = 0;
    std::uint64_t row = 0;
    std::uint64_t dsiRow = 0;
    bool isFirst = true;
    while (apd.FindNextNeedDataAtExecParamValue(isFirst, parameter, row, dsiRow))
    {
        isFirst = false;
        // With 3 sets, set 2 ignored and parameter 1 sent at execution time, the walk gives rows 1
        // and 3 for DSI sets 1 and 2: the map becomes 1, 3, 0 and the queue of parameter 1 holds
        // 1, 2.
        m_paramSetMap[dsiRow - 1] = row;
        if (parameter > in_numParams)
        {
            continue;
        }
        m_pendingPushSets[parameter - 1].push_back(dsiRow);
        ImplParamDescriptorRecord* record = m_statement.GetIPD()->FindRecord(parameter);
        if ((nullptr != record) && (SQL_PARAM_OUTPUT != record->GetParameterType()))
        {
            // The data source starts before any value has arrived, so the values to come are
            // marked now, for the input iterator that Execute builds from this set. Output-only
            // parameters send nothing and are not marked.
            MarkPushed(dsiRow, parameter);
        }
    }
}

SQLRETURN StreamingQueryExecutor::Execute()
{
    WriteParamsProcessed(0);
    const std::uint16_t numParams = GetNumParams();
    CheckForIllegalConversion(numParams);
    PlanPushedValues(numParams);
    // The old iterator was built on the old status set, so it goes before that set is replaced.
    m_streamInputIter.reset();
    m_streamStatuses.reset(new ParameterSetStatusSet(m_dsiQueryExecutor.Get(),
                                                     m_statement.GetAPD()->GetHeader().GetArraySize(),
                                                     *m_statement.GetIPD(), *m_statement.GetAPD()));
    m_streamInputIter.reset(
        new InputParamSetIter(m_statement, numParams, *m_streamStatuses, GetPushedParamValues()));
    OutputParamSetIter* output = MakeOutputIter(*m_streamStatuses, numParams);
    try
    {
        ExecuteOnDataSource(m_streamInputIter.get(), output, *m_streamStatuses);
        // Reached only when the call did not throw; a failed start leaves nothing to cancel.
        m_isExecuting = true;
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "Execute");
        WriteParamsProcessed(m_streamStatuses->GetParamsProcessed());
        throw;
    }
    // When the data source asks for no value, the execution is completed within this same call.
    return FindNextNeedDataParam() ? static_cast<SQLRETURN>(SQL_NEED_DATA) : CompleteExecution();
}

SQLRETURN StreamingQueryExecutor::CompleteExecution()
{
    // The data source is told that no more values follow before its input iterator is taken away.
    // The iterator in turn goes before the status set, which passes to DoCompleteExecution and
    // leaves this member null.
    m_dsiQueryExecutor->FinalizePushedParamData();
    m_streamInputIter.reset();
    return DoCompleteExecution(std::move(m_streamStatuses));
}

void StreamingQueryExecutor::ThrowInvalidRequest(const char* in_trace)
{
    ORLEK_TRACE(1, "%s", in_trace);
    ORLEK_THROW(ODBCInternalException(MSG_KEY("NoDataAtExecParameter")));
}

// Here the data source decides which value comes next, so the position passed in is not read. Its
// request is checked against the plan made by PlanPushedValues and translated into the
// application's row.
bool StreamingQueryExecutor::LocateNextNeedDataParam(std::uint16_t& io_parameter, std::uint64_t& io_row,
                                                     std::uint64_t& io_dsiRow)
{
    try
    {
        std::uint64_t dsiRow = 0;
        std::uint16_t parameter = 0;
        // While registered, the status set translates set numbers in diagnostics raised during the
        // call. It is withdrawn on both ways out, since it may be destroyed soon after.
        m_statement.GetDiagManager().RegisterParameterSetMapper(m_streamStatuses.get());
        try
        {
            m_dsiQueryExecutor->GetNextPushedParamRequested(dsiRow, parameter);
        }
        catch (...)
        {
            m_statement.GetDiagManager().UnregisterParameterSetMapper(m_streamStatuses.get());
            throw;
        }
        m_statement.GetDiagManager().UnregisterParameterSetMapper(m_streamStatuses.get());
        // Set 0 means that the data source wants no more values. Its execution has run to the end,
        // so a later cancel must not reach it.
        if (0 == dsiRow)
        {
            m_isExecuting = false;
            return false;
        }
        if ((dsiRow > m_paramSetMap.size()) || (0 == m_paramSetMap[dsiRow - 1]))
        {
            ThrowInvalidRequest("DSII returned an invalid parameter set number.");
        }
        // The sets of one parameter must be requested in order, while different parameters may be
        // mixed freely. With 1, 2 waiting for a parameter, a request for set 2 is refused until
        // set 1 has been taken.
        if ((0 == parameter) || (parameter > m_pendingPushSets.size()) ||
            m_pendingPushSets[parameter - 1].empty() || (m_pendingPushSets[parameter - 1].front() != dsiRow))
        {
            ThrowInvalidRequest(
                "DSII returned an invalid parameter number or requested a param set out of order "
                "within a single parameter.");
        }
        // Each value can be requested once; asking for it again finds another set at the front, or
        // none.
        m_pendingPushSets[parameter - 1].pop_front();
        io_parameter = parameter;
        io_dsiRow = dsiRow;
        io_row = m_paramSetMap[dsiRow - 1];
        return true;
    }
    catch (...)
    {
        // An invalid request ends up here as well as a failure of the data source, so in both
        // cases the execution is cancelled before the error goes on.
        StopExecution();
        if (m_streamStatuses)
        {
            WriteParamsProcessed(m_streamStatuses->GetParamsProcessed());
        }
        throw;
    }
}

void StreamingQueryExecutor::StopExecution()
{
    if (m_isExecuting)
    {
        // Cleared before the call, so that a cancel that throws is not repeated by the next stop.
        m_isExecuting = false;
        m_dsiQueryExecutor->CancelExecute();
    }
}

void StreamingQueryExecutor::CancelExecute(bool in_isCallInProgress)
{
    // The thread inside the running call still uses the iterators and the status set, so they are
    // left alone.
    if (in_isCallInProgress)
    {
        return;
    }
    Reset();
    StopExecution();
    // The execution is stopped first, and the iterator goes before the status set it was built on.
    m_streamInputIter.reset();
    m_streamStatuses.reset();
}

}  // namespace ODBC
}  // namespace Orlek
