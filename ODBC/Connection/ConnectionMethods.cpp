// The ODBC functions of a connection: method frames, connect, disconnect and the other calls.
#include "ODBC/Connection/Connection.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIConnectionSettings.h"
#include "DSI/IConnection.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ODBCFunctionsHelper.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/Statement/Statement.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/OrlekSettingReader.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstdint>
#include <new>
#include <optional>

namespace Orlek
{
namespace ODBC
{

namespace
{

const char* const CLASS_NAME = "Connection";

// The connection lock, unless statement calls may overlap connection calls.
class OptionalLock
{
public:
    OptionalLock(Support::CriticalSection& io_section, bool in_isTaken)
        : m_section(io_section), m_isTaken(in_isTaken)
    {
        if (m_isTaken)
        {
            m_section.Enter();
        }
    }

    ~OptionalLock()
    {
        if (m_isTaken)
        {
            m_section.Leave();
        }
    }

    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Support::CriticalSection& m_section;
    bool m_isTaken;
};

}  // namespace

NonCancelableConnectionSection::NonCancelableConnectionSection(Connection& io_connection)
    : m_connection(io_connection)
{
    m_connection.m_cancelLock.Enter();
    // A call that does not take the connection lock (an allocation or a free beside a statement's run or
    // a connect on another thread) leaves that call's cancel alone: it is the running call's to see.
    if (m_connection.m_isInCancelableFunction)
    {
        return;
    }
    try
    {
        m_connection.ClearPendingCancel();
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_connection.m_log, ODBC_LOG_NAMESPACE,
                                                     "NonCancelableConnectionSection",
                                                     "NonCancelableConnectionSection");
        ORLEK_TRACE(1, "%s", "Clearing a pending cancel failed.");
        m_connection.m_cancelLock.Leave();
        throw;
    }
}

NonCancelableConnectionSection::~NonCancelableConnectionSection()
{
    m_connection.m_cancelLock.Leave();
}

// The caller holds m_cancelLock.
void Connection::ClearPendingCancel()
{
    if (m_isCancelPending)
    {
        m_dsiConnection->ClearCancel();
        m_isCancelPending = false;
    }
}

void Connection::EnterCancelableFunction(bool in_isPendingCleared)
{
    Support::CriticalSectionLock lock(m_cancelLock);
    if (in_isPendingCleared)
    {
        ClearPendingCancel();
    }
    m_isInCancelableFunction = true;
    // A cancel that came once this call entered its export, before it could be cancelled here,
    // reaches the call now.
    if (CallCancels::IsCancelledSinceEntry(HandleSlots::Find(m_handle)))
    {
        m_isCancelPending = true;
        m_stateManager.GetCurrentState()->SQLCancelHandle(*this);
    }
}

void Connection::LeaveCancelableFunction()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    m_isInCancelableFunction = false;
}

// The lock's step points bracket the call for a test host: taken right after
// the lock, freed on every way out.
// Once it holds the lock, which a statement's execution may hold long, the call clears again, keeping the
// refusals posted aside (DiagManager.h).
template <typename Body>
SQLRETURN Connection::RunCancelable(const char* in_functionName, bool in_isPendingCleared, Body in_body,
                                    const LockSteps& in_steps)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_diagMgr.ClearAllButAside();
    return RunCancelableLocked(in_functionName, in_isPendingCleared, m_diagMgr, in_body, in_steps);
}

// Executions of one connection's statements run one at a time; one that waits its turn can still be
// cancelled, and then gives its turn up. The call is the statement's: it clears and fills the statement's
// records, never the connection's, which belong to the connection's own calls (another thread may be
// reading a refusal of its disconnect there).
template <typename Body>
SQLRETURN Connection::RunStatementCancelable(Statement& io_statement, const char* in_functionName,
                                             bool in_isPendingCleared, Body in_body, const LockSteps& in_steps)
{
    // Cleared before the call waits for its turn, where it can be cancelled already, so that what another
    // thread posts meanwhile (a refused teardown, a failed cancel) stays (DiagManager.h).
    if (io_statement.IsRunningItsTask())
    {
        io_statement.GetDiagManager().ClearAllButAside();
    }
    else
    {
        io_statement.GetDiagManager().Clear();
    }
    io_statement.SetRecordsClearedForCall();
    Support::StepUtilities::SendStepMessage(in_steps.m_starting);
    StatementConnectionLock lock(io_statement, m_criticalSection);
    if (!lock.IsTaken())
    {
        return lock.IsTimedOut() ? io_statement.ReportTimedOutBeforeStart(in_functionName)
                                 : io_statement.ReportCanceledBeforeStart(in_functionName);
    }
    return RunCancelableLocked(in_functionName, in_isPendingCleared, io_statement.GetDiagManager(), in_body,
                               in_steps);
}

template <typename Body>
SQLRETURN Connection::RunCancelableLocked(const char* in_functionName, bool in_isPendingCleared,
                                          DiagManager& io_diagnostics, Body in_body,
                                          const LockSteps& in_steps)
{
    Support::StepUtilities::SendStepMessage(in_steps.m_taken);
    EnterCancelableFunction(in_isPendingCleared);
    SQLRETURN result = SQL_ERROR;
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        result = in_body();
    }
    catch (...)
    {
        result = PostCurrentFailure(io_diagnostics, m_log, CLASS_NAME, in_functionName);
    }
    if (!in_steps.m_isFreedLast)
    {
        Support::StepUtilities::SendStepMessage(in_steps.m_freed);
    }
    LeaveCancelableFunction();
    if (in_steps.m_isFreedLast)
    {
        Support::StepUtilities::SendStepMessage(in_steps.m_freed);
    }
    return result;
}

// Inline: SQLGetConnectAttr and the other getters pay it on every call.
inline void Connection::ClearForNonCancelableCall()
{
    if (!IsBesideRun() || TakeOwedClear())
    {
        m_diagMgr.Clear();
    }
}

// The freed step point only follows a call that threw nothing.
// Beside another thread's run on the connection the call clears nothing but the run's owed clear, and its
// failure goes aside (DiagManager.h). Looked at again for the failure: a run may begin meanwhile.
template <typename Body>
SQLRETURN Connection::RunNonCancelable(const char* in_functionName, bool in_isLocked, Body in_body,
                                       const LockSteps& in_steps)
{
    OptionalLock lock(m_criticalSection, in_isLocked);
    Support::StepUtilities::SendStepMessage(in_steps.m_taken);
    NonCancelableConnectionSection section(*this);
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        ClearForNonCancelableCall();
        const SQLRETURN result = in_body();
        Support::StepUtilities::SendStepMessage(in_steps.m_freed);
        return result;
    }
    catch (...)
    {
        return PostNonCancelableFailure(in_functionName);
    }
}

SQLRETURN Connection::PostNonCancelableFailure(const char* in_functionName)
{
    const bool isBesideRun = IsBesideRun();
    std::uint64_t posted = 0;
    const SQLRETURN result = PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName, isBesideRun, &posted);
    // A run that began meanwhile either cleared this record, or cleared the records before it was posted
    // and is seen here (its claim comes before its clear, which the records' lock orders with the post).
    if ((0 != posted) && IsBesideRun())
    {
        m_diagMgr.PutAside(posted);
    }
    return result;
}

SQLRETURN Connection::WithWarnings(SQLRETURN in_result)
{
    return ((SQL_SUCCESS == in_result) && m_diagMgr.HasWarning()) ? SQL_SUCCESS_WITH_INFO : in_result;
}

SQLRETURN Connection::WithWarningsOf(Statement& in_statement, SQLRETURN in_result)
{
    return ((SQL_SUCCESS == in_result) && in_statement.GetDiagManager().HasWarning()) ? SQL_SUCCESS_WITH_INFO
                                                                                      : in_result;
}

SQLRETURN Connection::WarningFlag()
{
    return m_diagMgr.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// The attribute's name is looked up only when someone reads it.
void Connection::LogAttributeArgument(const char* in_functionName, SQLINTEGER in_attribute)
{
    const bool isLogged = (nullptr != m_log) && (Support::LOG_INFO <= m_log->GetLogLevel());
    if ((0 == orlek_trace_mode) && !isLogged)
    {
        return;
    }
    const char* name = ODBCFunctionsHelper::GetConnAttrName(in_attribute);
    ORLEK_TRACE(3, "Attribute: %s (%d)", name, static_cast<int>(in_attribute));
    if (isLogged)
    {
        m_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, in_functionName, "Attribute: %s (%d)", name,
                       static_cast<int>(in_attribute));
    }
}

// The argument text is built only when someone reads it.
void Connection::LogCatalogArguments(CatalogFunctionId in_id,
                                     const std::vector<Support::Variant>& in_arguments)
{
    const bool isLogged = (nullptr != m_log) && (Support::LOG_INFO <= m_log->GetLogLevel());
    if ((0 == orlek_trace_mode) && !isLogged)
    {
        return;
    }
    const char* name = CatalogFunctionInfo::GetInstance().GetString(in_id);
    const std::string arguments = GetParameterString(in_arguments);
    ORLEK_TRACE(3, "%s(%s)", name, arguments.c_str());
    if (isLogged)
    {
        m_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "ExecuteCatalogFunction", "%s(%s)", name,
                       arguments.c_str());
    }
}

void Connection::LogInfoTypeArgument(SQLUSMALLINT in_infoType)
{
    const char* name = ODBCFunctionsHelper::GetInfoTypeName(in_infoType);
    ORLEK_TRACE(3, "InfoType: %s (%u)", name, static_cast<unsigned>(in_infoType));
    if ((nullptr != m_log) && (Support::LOG_INFO <= m_log->GetLogLevel()))
    {
        m_log->LogInfo(ODBC_LOG_NAMESPACE, CLASS_NAME, "SQLGetInfoW", "InfoType: %s (%u)", name,
                       static_cast<unsigned>(in_infoType));
    }
}

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                     SQLHANDLE* out_handle)
{
    return RunNonCancelable(
        "SQLAllocHandle", !Driver::s_allowIncreasedStmtConc,
        [&]()
        {
            return WithWarnings(m_stateManager.GetCurrentState()->SQLAllocHandle(*this, in_handleType,
                                                                                 in_inputHandle, out_handle));
        },
        LockSteps{"GetConnectionLock_SQLAllocHandle", "FreeConnectionLock_SQLAllocHandle", false, nullptr});
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const SealStep& in_seal,
                                    bool* out_isLockMissed)
{
    const bool isLocked = !Driver::s_allowIncreasedStmtConc;
    // A release takes the lock only if it comes soon: a sibling statement's execution may hold it.
    std::optional<Support::CriticalSectionLock> lock;
    if (isLocked)
    {
        if (!m_criticalSection.EnterWithin(TeardownMarks::CONNECTION_LOCK_WAIT))
        {
            ORLEK_TRACE(1, "%s", "SQLFreeHandle: the connection's lock was not had in time.");
            if (nullptr != out_isLockMissed)
            {
                *out_isLockMissed = true;
            }
            return SQL_ERROR;
        }
        lock.emplace(m_criticalSection, Support::AlreadyEntered());
    }
    return RunNonCancelable(
        "SQLFreeHandle", isLocked,
        [&]()
        {
            if (in_seal && !in_seal())
            {
                return SQLRETURN(SQL_ERROR);
            }
            m_stateManager.GetCurrentState()->SQLFreeHandle(*this, in_handleType, in_handle);
            return SQLRETURN(SQL_SUCCESS);
        },
        LockSteps{"GetConnectionLock_SQLFreeHandle", "FreeConnectionLock_SQLFreeHandle", false, nullptr});
}

SQLRETURN Connection::SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                        SQLINTEGER in_bufferLength, SQLINTEGER* out_length)
{
    return RunNonCancelable("SQLGetConnectAttr", true,
                            [&]()
                            {
                                LogAttributeArgument("SQLGetConnectAttr", in_attribute);
                                m_stateManager.GetCurrentState()->SQLGetConnectAttr(
                                    *this, in_attribute, out_value, in_bufferLength, out_length);
                                return WarningFlag();
                            });
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported)
{
    return RunNonCancelable("SQLGetFunctions", true,
                            [&]()
                            {
                                return WithWarnings(m_stateManager.GetCurrentState()->SQLGetFunctions(
                                    *this, in_functionId, out_supported));
                            });
}

SQLRETURN Connection::SQLNativeSqlW(SQLWCHAR* in_text, SQLINTEGER in_length, SQLWCHAR* out_text,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_length)
{
    return RunNonCancelable("SQLNativeSqlW", true,
                            [&]()
                            {
                                m_stateManager.GetCurrentState()->SQLNativeSqlW(
                                    *this, in_text, in_length, out_text, in_bufferLength, out_length);
                                return WarningFlag();
                            });
}

// Only ErrorException is answered here; anything else is the entry point's to handle.
SQLRETURN Connection::SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_length)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    NonCancelableConnectionSection section(*this);
    try
    {
        // The lock does not make this call the connection's only one: a connection's run (a set waiting
        // for this lock) may hold the connection, and the refusals posted beside it stay.
        ClearForNonCancelableCall();
        LogInfoTypeArgument(in_infoType);
        m_stateManager.GetCurrentState()->SQLGetInfoW(*this, in_infoType, out_value, in_bufferLength,
                                                      out_length);
        return WarningFlag();
    }
    catch (Support::ErrorException&)
    {
        return PostNonCancelableFailure("SQLGetInfoW");
    }
}

bool Connection::HasChildStatementsInAsync()
{
    Support::CriticalSectionLock counters(m_childCountersLock);
    return 0 != m_numChildStatementsInAsync;
}

// A call that a statement's pending task refuses answers at once: the run
// may hold the connection lock for as long as its query takes.
template <typename Body>
SQLRETURN Connection::RefuseWithoutLock(const char* in_functionName, Body in_body)
{
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        // This call holds the connection's run: its claim cleared the records of the calls that ended
        // before it, and the refusals posted beside it since stay.
        m_diagMgr.ClearAllButAside();
        in_body();
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                            MSG_KEY("FuncSeqErr")));
    }
    catch (...)
    {
        return PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName);
    }
}

void Connection::RefuseWhileChildStatementsBusy()
{
    std::uint32_t inAsync = 0;
    std::uint32_t inNeedData = 0;
    {
        Support::CriticalSectionLock counters(m_childCountersLock);
        inAsync = m_numChildStatementsInAsync;
        inNeedData = m_numChildStatementsInNeedData;
    }
    if ((0 == inAsync) && (0 == inNeedData))
    {
        return;
    }
    ORLEK_TRACE(1, "Refused: %u asynchronous, %u need data.", inAsync, inNeedData);
    if ((nullptr != m_log) && (Support::LOG_ERROR <= m_log->GetLogLevel()))
    {
        m_log->LogError(ODBC_LOG_NAMESPACE, CLASS_NAME, "RefuseWhileChildStatementsBusy",
                        "Refused, since %u child statements are "
                        "running asynchronously, and %u child statements are in a "
                        "NEED DATA state.",
                        inAsync, inNeedData);
    }
    ORLEK_THROW(
        Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
}

SQLRETURN Connection::SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length)
{
    if (HasChildStatementsInAsync())
    {
        return RefuseWithoutLock("SQLSetConnectAttr",
                                 [&]()
                                 {
                                     LogAttributeArgument("SQLSetConnectAttr", in_attribute);
                                     RefuseWhileChildStatementsBusy();
                                 });
    }
    return RunCancelable("SQLSetConnectAttr", true,
                         [&]()
                         {
                             LogAttributeArgument("SQLSetConnectAttr", in_attribute);
                             RefuseWhileChildStatementsBusy();
                             m_stateManager.GetCurrentState()->SQLSetConnectAttr(*this, in_attribute, in_value,
                                                                                 in_length);
                             return WarningFlag();
                         });
}

// A statement that needs data or runs asynchronously refuses the end of its transaction, as it refuses
// an attribute: the commit would close what the statement is in the middle of.
SQLRETURN Connection::SQLEndTran(SQLSMALLINT in_handleType, SQLSMALLINT in_completionType)
{
    if (HasChildStatementsInAsync())
    {
        return RefuseWithoutLock("SQLEndTran", [&]() { RefuseWhileChildStatementsBusy(); });
    }
    return RunCancelable("SQLEndTran", true,
                         [&]()
                         {
                             RefuseWhileChildStatementsBusy();
                             if (!m_transactionManager.GetTransactionInProgress())
                             {
                                 return SQLRETURN(SQL_SUCCESS);
                             }
                             SQLRETURN result = SQL_ERROR;
                             try
                             {
                                 result = m_stateManager.GetCurrentState()->SQLEndTran(*this, in_handleType,
                                                                                       in_completionType);
                             }
                             catch (...)
                             {
                                 m_transactionManager.OnSQLEndTranError();
                                 throw;
                             }
                             m_transactionManager.OnSQLEndTranSuccess();
                             return WithWarnings(result);
                         });
}

SQLRETURN Connection::ExecuteCatalogFunction(Statement* in_statement, CatalogFunctionId in_id,
                                             const std::vector<Support::Variant>& in_arguments)
{
    return RunStatementCancelable(
        *in_statement, "ExecuteCatalogFunction", true,
        [&]()
        {
            LogCatalogArguments(in_id, in_arguments);
            return WithWarningsOf(*in_statement, m_stateManager.GetCurrentState()->ExecuteCatalogFunction(
                                                     *this, *in_statement, in_id, in_arguments));
        },
        LockSteps{"GetConnectionLock_ExecuteCatalogFunction", "FreeConnectionLock_ExecuteCatalogFunction",
                  false, nullptr});
}

SQLRETURN Connection::SQLExecute(Statement* in_statement)
{
    return RunStatementCancelable(
        *in_statement, "SQLExecute", false,
        [&]() {
            return WithWarningsOf(*in_statement,
                                  m_stateManager.GetCurrentState()->SQLExecute(*this, *in_statement));
        },
        LockSteps{"GetConnectionLock_SQLExecute", "FreeConnectionLock_SQLExecute", true, "Starting_SQLExecute"});
}

SQLRETURN Connection::SQLExecDirectW(Statement* in_statement, SQLWCHAR* in_text, SQLINTEGER in_length)
{
    return RunStatementCancelable(
        *in_statement, "SQLExecDirectW", false,
        [&]()
        {
            return WithWarningsOf(*in_statement, m_stateManager.GetCurrentState()->SQLExecDirectW(
                                                     *this, *in_statement, in_text, in_length));
        },
        LockSteps{"GetConnectionLock_SQLExecDirect", "FreeConnectionLock_SQLExecDirect", true,
                  "Starting_SQLExecDirect"});
}

SQLRETURN Connection::SQLCancelHandle()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    HandleSlots::CountCancel(HandleSlots::Find(m_handle));
    try
    {
        ClearPendingCancel();
        LogEntrance(m_log, CLASS_NAME, "SQLCancelHandle");
        m_isCancelPending = true;
        return WithWarnings(m_stateManager.GetCurrentState()->SQLCancelHandle(*this));
    }
    catch (Support::ErrorException& e)
    {
        LogErrorSwallowing(m_log, CLASS_NAME, "SQLCancelHandle", e);
    }
    catch (const std::bad_alloc&)
    {
        LogErrorSwallowing(m_log, CLASS_NAME, "SQLCancelHandle",
                           Support::ErrorException(Support::DIAG_MEM_ALLOC_ERROR, Support::ODBC_ERROR,
                                                   MSG_KEY("MemAllocErr")));
    }
    catch (...)
    {
        try
        {
            Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME,
                                                         "SQLCancelHandle");
        }
        catch (...)
        {
            TraceSwallowedLogFailure();
        }
        LogErrorSwallowing(
            m_log, CLASS_NAME, "SQLCancelHandle",
            Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr")));
    }
    return SQL_ERROR;
}

SQLRETURN Connection::SQLConnectW(SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength,
                                  SQLWCHAR* in_userName, SQLSMALLINT in_userNameLength,
                                  SQLWCHAR* in_authentication, SQLSMALLINT in_authenticationLength)
{
    return RunCancelable("SQLConnectW", true,
                         [&]()
                         {
                             const SQLRETURN result = m_stateManager.GetCurrentState()->SQLConnectW(
                                 *this, in_serverName, in_serverNameLength, in_userName, in_userNameLength,
                                 in_authentication, in_authenticationLength);
                             AfterConnect(result, false);
                             return WithWarnings(result);
                         });
}

SQLRETURN Connection::SQLDriverConnectW(void* in_windowHandle, SQLWCHAR* in_connectionString,
                                        SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                        SQLUSMALLINT in_driverCompletion)
{
    return RunCancelable("SQLDriverConnectW", true,
                         [&]()
                         {
                             const SQLRETURN result = m_stateManager.GetCurrentState()->SQLDriverConnectW(
                                 *this, in_windowHandle, in_connectionString, in_length, out_connectionString,
                                 in_bufferLength, out_length, in_driverCompletion);
                             AfterConnect(result, false);
                             return WithWarnings(result);
                         },
                         LockSteps{"GetConnectionLock_SQLDriverConnect", "FreeConnectionLock_SQLDriverConnect", false,
                                   nullptr});
}

SQLRETURN Connection::SQLBrowseConnectW(SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                        SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_length)
{
    return RunCancelable("SQLBrowseConnectW", true,
                         [&]()
                         {
                             const SQLRETURN result = m_stateManager.GetCurrentState()->SQLBrowseConnectW(
                                 *this, in_connectionString, in_length, out_connectionString, in_bufferLength,
                                 out_length);
                             AfterConnect(result, true);
                             return WithWarnings(result);
                         });
}

// What every connect function does once its state returned a code.
void Connection::AfterConnect(SQLRETURN in_result, bool in_isBrowse)
{
    if (in_isBrowse && (SQL_NEED_DATA == in_result))
    {
        m_stateManager.NotifyNeedData();
    }
    if (SQL_SUCCEEDED(in_result))
    {
        ApplyDelayedAutocommitSetting();
        m_stateManager.NotifyConnected();
    }
    ReadAutocommitAttribute();
    SetDataSourceName();
    // Every connect path chooses the diagnostics locale the same way, so that
    // errors find their texts also after SQLDriverConnect and SQLBrowseConnect.
    SetConnectionLocale();
    const Support::AttributeValue encoding = m_dsiConnection->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING);
    if (nullptr != encoding)
    {
        m_appCharEncoding.store(static_cast<Support::EncodingType>(encoding->GetInt16Value()),
                                std::memory_order_relaxed);
    }
}

void Connection::ReadAutocommitAttribute()
{
    Support::AttributeValue autocommit;
    try
    {
        autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    }
    catch (const Support::ErrorException&)
    {
        autocommit.reset();
    }
    m_transactionManager.SetAutoCommitEnabled((nullptr == autocommit) ||
                                              (SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value()));
}

SQLRETURN Connection::SQLDisconnect(const SealStep& in_seal)
{
    if (HasChildStatementsInAsync())
    {
        return RefuseWithoutLock("SQLDisconnect", []() {});
    }
    return RunCancelable(
        "SQLDisconnect", true,
        [&]()
        {
            RefuseWhileAnyStatementBusy();
            const bool isTransactionAbandoned = m_transactionManager.GetTransactionInProgress();
            if (isTransactionAbandoned)
            {
                if (!m_transactionManager.IsInSuspendedState())
                {
                    Support::ErrorException refusal(Support::DIAG_INVALID_TRANSACTION_STATE,
                                                    Support::ODBC_ERROR,
                                                    MSG_KEY("OutstandingTransDuringDisconn"));
                    m_diagMgr.PostError(refusal);
                    return SQLRETURN(SQL_ERROR);
                }
                ORLEK_TRACE(2, "%s", "Allowing disconnect because connection is in suspended state");
                if ((nullptr != m_log) && (Support::LOG_WARNING <= m_log->GetLogLevel()))
                {
                    m_log->LogWarning(ODBC_LOG_NAMESPACE, CLASS_NAME, "SQLDisconnect", "%s",
                                      "Allowing disconnect because connection is in suspended "
                                      "state");
                }
            }
            // The seal may still refuse the disconnect (a call holding a statement at the plan's
            // deadline): the suspended transaction and the cursors stay as they are until it holds.
            bool isSealRefused = false;
            const SQLRETURN result = m_stateManager.GetStateOfDisconnect()->SQLDisconnect(
                *this,
                [&]()
                {
                    isSealRefused = in_seal && !in_seal();
                    if (isSealRefused)
                    {
                        return false;
                    }
                    if (isTransactionAbandoned)
                    {
                        AbandonSuspendedTransaction();
                    }
                    if (m_transactionManager.GetAutoCommitEnabled())
                    {
                        CloseOpenCursors();
                    }
                    return true;
                });
            if (isSealRefused)
            {
                return SQLRETURN(SQL_ERROR);
            }
            m_stateManager.NotifyDisconnected();
            return WithWarnings(result);
        });
}

// The abandoned transaction leaves the environment's count as well.
void Connection::AbandonSuspendedTransaction()
{
    m_transactionManager.SetTransactionInProgress(false);
    m_parentEnvironment->FinishTransaction();
    m_transactionManager.SetAutoCommitEnabled(true);
}

void Connection::SetResetConnectionProperty(const Support::orlek_wstring& in_connectionString)
{
    m_dsiConnection->SetProperty(DSI::DSI_CONN_RESET_CONNECTION,
                                 Support::AttributeData::MakeNewWStringAttributeData(in_connectionString));
}

void Connection::CompleteConnection(ConnectionSettings& io_settings)
{
    SetResetConnectionProperty(io_settings.GetResultConnectionString(*this));
    try
    {
        m_dsiConnection->Connect(io_settings.GetConnectionSettingRequest());
    }
    catch (...)
    {
        SetResetConnectionProperty(Support::orlek_wstring(""));
        throw;
    }
    m_diagMgr.SetLocale(m_dsiConnection->GetLocale());
    const std::map<DSI::DefaultConnStrBehaviour, Support::orlek_wstring>& behaviours =
        m_dsiConnection->GetDefaultConnStrBehaviour();
    std::map<DSI::DefaultConnStrBehaviour, Support::orlek_wstring>::const_iterator timeoutSetting =
        behaviours.find(DSI::CONN_STR_BEHAVIOUR_QUERY_TIMEOUT);
    if (behaviours.end() == timeoutSetting)
    {
        return;
    }
    const Support::ConnSettingMap& userInput = io_settings.GetUserInputSettings();
    Support::ConnSettingMap::const_iterator timeout = userInput.find(timeoutSetting->second);
    if (userInput.end() != timeout)
    {
        m_defaultQueryTimeout = timeout->second.GetUIntNativeValue();
    }
}

// Replaced at every connect: after a disconnect and a connect to another
// data source, SQL_DATA_SOURCE_NAME names the one connected now.
void Connection::SetDataSourceName()
{
    const Support::orlek_wstring name = m_dsiConnection->GetDataSourceName();
    InsertInfoValue(SQL_DATA_SOURCE_NAME, Support::AttributeData::MakeNewWStringAttributeData(name));
    // The records' server name is the data source name, on the connection and on what it allocates later.
    m_diagMgr.SetServerName(name);
}

void Connection::SetConnectionLocale()
{
    std::string locale = m_dsiConnection->GetLocale();
    if (locale.empty())
    {
        locale = Support::OrlekSettingReader::GetDriverLocale();
    }
    {
        Support::MutexGuard lock(m_localeMutex);
        m_locale = locale;
    }
    m_diagMgr.SetLocale(locale);
}

}  // namespace ODBC
}  // namespace Orlek
