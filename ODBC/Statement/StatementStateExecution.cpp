// The root state's shared prepare, direct execution, execution, parameter count and row count.
#include "ODBC/Statement/StatementState.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/InfoValue.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/SQLQueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/CriticalSection.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Platform.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <limits>
#include <new>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Prepares and executes statements for the state classes and reports parameter and row counts.
// Query text is converted, optionally translated to native SQL and prepared by the data engine
// into a query manager, which the statement then owns. Execution runs through that manager and
// afterwards fills the IRD with the columns of the result. SQLPrepareW and DoExecDirect drop the
// old manager before building the new one, and DoExecute relies on one being installed already.
const char* const CLASS_NAME = "StatementState";
const std::uint64_t DSI_QUERY_LOGGING_ON = 4;

// Driver properties are reached from the statement by way of its connection, environment and
// driver. It is a free function so that LogQuery, which is not a member, can share it with
// GetDriverProperty.
std::uint64_t ReadDriverProperty(Statement& in_statement, DSI::DSIDriverPropertyKey in_key)
{
    DSI::IDriver* driver =
        in_statement.GetParentConnection()->GetDSIConnection().GetParentEnvironment()->GetParentDriver();
    return InfoValue::AsUInt64(driver->GetProperty(in_key));
}

void LogQuery(Statement& in_statement, const Support::orlek_wstring& in_query)
{
    // Tested first so that the text is not converted to UTF-8 when query logging is off.
    if (DSI_QUERY_LOGGING_ON != ReadDriverProperty(in_statement, DSI::DSI_DRIVER_QUERY_LOGGING))
    {
        return;
    }
    const std::string text = in_query.GetAsAnsiString(Support::ENC_UTF8);
    ORLEK_TRACE(3, "Preparing query: %s", text.c_str());
    Support::ILogger* log = in_statement.GetLog();
    // The trace above is independent of the logger; the log entry also needs a logger whose level
    // includes LOG_INFO.
    if ((nullptr != log) && (Support::LOG_INFO <= log->GetLogLevel()))
    {
        log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "InternalPrepare", "Preparing query: %s", text.c_str());
    }
}

// The application's descriptors stay locked for the whole execution, the APD first.
class ExecutionDescriptorLocks
{
public:
    explicit ExecutionDescriptorLocks(Statement& io_statement)
        : m_apdLock(io_statement.GetAPD()->GetCriticalSection()),
          m_ipdLock(io_statement.GetIPD()->GetCriticalSection())
    {
    }

private:
    // Members are constructed in declaration order, so these two lines fix the locking order, not
    // the initializer list. Swapping them would reverse it and could deadlock with code that takes
    // the APD's lock first. Release happens in the opposite order.
    Support::CriticalSectionLock m_apdLock;
    Support::CriticalSectionLock m_ipdLock;
};

}  // namespace

std::uint64_t StatementState::GetDriverProperty(DSI::DSIDriverPropertyKey in_key)
{
    return ReadDriverProperty(m_statement, in_key);
}

// Builds a query manager and returns it without installing it, so a failure part way leaves
// nothing half prepared on the statement. Callers drop the old manager beforehand and install the
// returned one.
std::unique_ptr<QueryManager> StatementState::InternalPrepare(SQLWCHAR* in_text, std::int32_t in_length,
                                                              bool in_isDirectExecution)
{
    Support::orlek_wstring query;
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length,
                                                                                           false, query);
    // Logs the application's wording, before a translation to native SQL replaces it.
    LogQuery(m_statement, query);
    if (1 == GetDriverProperty(DSI::DSI_DRIVER_CONVERT_TO_NATIVE_SQL))
    {
        Support::orlek_wstring native;
        m_statement.GetDSIStatement().GetParentConnection()->ToNativeSQL(query, native);
        query = native;
    }
    try
    {
        DSI::IDataEngine& engine = m_statement.GetDataEngine();
        if (in_isDirectExecution)
        {
            // The engine has to know about direct execution before Prepare is called.
            engine.SetDirectExecute();
        }
        std::unique_ptr<QueryManager> queryManager(new SQLQueryManager(engine.Prepare(query), m_statement));
        DescribePreparedStatement(*queryManager, in_isDirectExecution);
        return queryManager;
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory becomes an ordinary ODBC error with a diagnostic; other exceptions
        // pass through unchanged.
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("MemAllocErr")));
    }
}

// Brings the descriptors in line with the new statement. Only a true prepare with
// SQL_ATTR_ENABLE_AUTO_IPD set to 1 rebuilds the IPD; otherwise its records are kept and updated,
// so that what the application described itself is not discarded.
void StatementState::DescribePreparedStatement(QueryManager& io_queryManager, bool in_isDirectExecution)
{
    ImplParamDescriptor& ipd = *m_statement.GetIPD();
    DSI::IQueryExecutor* executor = &io_queryManager.GetQueryExecutor()->GetDSIQueryExecutor();
    const bool hasParameters = (0 != io_queryManager.GetNumParams());
    if (in_isDirectExecution || (1 != m_statement.GetAttributes()->GetUIntNative(SQL_ATTR_ENABLE_AUTO_IPD)))
    {
        if (hasParameters)
        {
            ipd.UpdateParameters(executor);
        }
    }
    else
    {
        // Dropped even if the new statement has no parameters, or records of the previous
        // statement would remain.
        ipd.DropRecords();
        if (hasParameters)
        {
            ipd.PopulateParameters(executor);
        }
    }
    if (!in_isDirectExecution)
    {
        // Skipped for direct execution, where PopulateResultColumns fills the IRD from the actual
        // result shortly afterwards.
        m_statement.GetIRD()->PopulateRecords(io_queryManager.GetPrepareMetadata());
    }
}

StateResult StatementState::SQLPrepareW(SQLWCHAR* in_text, std::int32_t in_length)
{
    Enter(CLASS_NAME, "SQLPrepareW");
    if (!m_statement.GetParentConnection()->BeginTransaction(&m_statement))
    {
        // Nothing has been replaced yet, so an earlier prepared statement is still intact.
        return StateResult{NextState(), SQL_ERROR};
    }
    // A separate step because the argument of the next call is evaluated first: without it the old
    // manager would still be installed while the new statement is prepared.
    m_statement.ReplaceQueryManager(nullptr);
    m_statement.ReplaceQueryManager(InternalPrepare(in_text, in_length, false));
    // Set after the prepare has succeeded; CloseCursorState later uses it to choose between S3 and
    // S1.
    m_statement.SetPreparedBySQLPrepare(true);
    return StateResult{NextState(), SQL_SUCCESS};
}

SQLRETURN StatementState::DoExecDirect(SQLWCHAR* in_text, std::int32_t in_length)
{
    // Cleared up front, so that closing the cursor of this execution leads to S1 and not to S3.
    m_statement.SetPreparedBySQLPrepare(false);
    m_statement.ReplaceQueryManager(nullptr);
    m_statement.ReplaceQueryManager(InternalPrepare(in_text, in_length, true));
    try
    {
        const SQLRETURN result = InternalExecute(m_statement.GetQueryManager());
        if (SQL_ERROR == result)
        {
            // A directly executed statement cannot be run again by SQLExecute, so its manager is
            // of no use after a failure. The handler below does the same for exceptions and then
            // lets the caller choose the state.
            m_statement.ReplaceQueryManager(nullptr);
        }
        return result;
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.GetLog(), ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                     "DoExecDirect");
        m_statement.ReplaceQueryManager(nullptr);
        throw;
    }
}

// Common to direct and prepared execution. Both descriptor locks are held until it returns, so
// parameter bindings cannot change between the checks and the execution.
SQLRETURN StatementState::InternalExecute(QueryManager* in_queryMgr)
{
    ORLEK_ASSERT(in_queryMgr);
    ExecutionDescriptorLocks locks(m_statement);
    QueryExecutor* queryExec = in_queryMgr->GetQueryExecutor();
    ORLEK_ASSERT(queryExec);
    // Clears what an earlier run left in the executor, as a prepared statement can be executed
    // repeatedly; it must come before the error check.
    queryExec->Reset();
    queryExec->CheckExecuteErrors();
    AppDescriptor& apd = *m_statement.GetAPD();
    const SQLLEN* bindOffset = static_cast<const SQLLEN*>(apd.GetHeader().GetBindOffsetPtr());
    // The offset is read through the pointer at execution time, so an application can change it
    // between runs without binding again. A null pointer gives 0; a pointer to the value 64 gives
    // 64 for this run.
    apd.SetBindOffsetInEffect((nullptr == bindOffset) ? 0 : *bindOffset);
    // Last chance to honour a cancel before the data source is asked to do work.
    m_statement.CheckAndThrowCanceledOperation();
    const SQLRETURN result = queryExec->Execute();
    PopulateResultColumns(*in_queryMgr, result);
    if (SQL_NEED_DATA == result)
    {
        // Execution will resume in later calls, after the locks taken here have been released, so
        // the APD is marked as in use for that time.
        m_statement.MarkAPDForNeedData();
    }
    return result;
}

void StatementState::PopulateResultColumns(QueryManager& io_queryManager, SQLRETURN in_result)
{
    switch (in_result)
    {
        case SQL_SUCCESS:
        case SQL_SUCCESS_WITH_INFO:
        {
            DSI::IResult* result = io_queryManager.GetCurrentResult();
            DSI::IColumns* columns = nullptr;
            if (nullptr != result)
            {
                columns = result->GetSelectColumns();
                m_statement.GetDiagManager().OnNewResult(*result);
            }
            // Columns stay null if there is no current result, and the IRD is then populated with
            // none.
            m_statement.GetIRD()->PopulateRecords(columns);
            return;
        }
        case SQL_NO_DATA:
            m_statement.GetIRD()->PopulateRecords(nullptr);
            return;
        case SQL_NEED_DATA:
        case SQL_ERROR:
            // Neither outcome has produced a result, so the IRD is left as it was.
            return;
        default:
            ::orlek_abort(__func__, __FILE__, __LINE__, "Unexpected return value %d",
                          static_cast<int>(in_result));
    }
}

SQLRETURN StatementState::DoExecute()
{
    return InternalExecute(m_statement.GetQueryManager());
}

void StatementState::SQLNumParams(std::int16_t* out_count)
{
    Enter(CLASS_NAME, "SQLNumParams");
    QueryManager* queryManager = m_statement.GetQueryManager();
    // Without an output pointer or a query manager the call does nothing and leaves the
    // application's variable untouched.
    if ((nullptr != out_count) && (nullptr != queryManager))
    {
        *out_count = static_cast<std::int16_t>(queryManager->GetNumParams());
    }
}

void StatementState::SQLRowCount(std::int64_t* out_rowCount)
{
    Enter(CLASS_NAME, "SQLRowCount");
    if (nullptr == out_rowCount)
    {
        return;
    }
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidQueryMgr")));
    }
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidExecResults")));
    }
    std::uint64_t count = 0;
    // A result that does not know its row count is reported as -1, without a warning.
    if (!result->GetRowCount(count))
    {
        *out_rowCount = -1;
        return;
    }
    // The source counts unsigned but ODBC returns a signed value. 9223372036854775807 still fits
    // and is returned; one more would turn negative, so it takes the path below, which posts a
    // warning with the real count and returns -1.
    if (count <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    {
        *out_rowCount = static_cast<std::int64_t>(count);
        return;
    }
    ORLEK_TRACE(1, "Rowcount returned from DSII (%llu) was truncated. Returning ROW_COUNT_UNKNOWN instead.",
                static_cast<unsigned long long>(count));
    m_statement.GetDiagManager().PostWarning(
        Support::DiagState(0), Support::ODBC_ERROR, MSG_KEY("SQLRowcountTruncation"),
        {Support::NumberConverter::ConvertUIntNativeToWString(static_cast<unsigned long long>(count))}, -1,
        -1);
    *out_rowCount = -1;
}

}  // namespace ODBC
}  // namespace Orlek
