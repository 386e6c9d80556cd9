// The object behind an ODBC connection handle.
#pragma once

#include "ODBC/CatalogFunctions/CatalogFunctionId.h"
#include "Support/Mutex.h"
#include "ODBC/Connection/ConnectionStateManager.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "ODBC/Connection/ODBCTaskContainer.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/InterruptibleCriticalSection.h"
#include "Support/EncodingType.h"
#include "Support/Variant.h"

#include <sql.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace Support
{
class ILogger;
}  // namespace Support

namespace ODBC
{

class AppDescriptor;
class ConnectionAttributes;
class ConnectionSettings;
class Environment;
class Statement;

// Owns the data source's connection, its attributes, diagnostics, settings
// and state bookkeeping. Every ODBC function runs in a method frame (locks,
// cancel bookkeeping, logging, exception posting) and is answered by the
// current connection state. Statements and explicit descriptors join the
// connection with the statement and descriptor handles.
class Connection : public ODBCTaskContainer
{
public:
    // Takes ownership of the data source's connection.
    Connection(Environment* in_environment, DSI::IConnection* in_dsiConnection);
    virtual ~Connection();

    SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    SQLRETURN SQLBrowseConnectW(SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_length);
    SQLRETURN SQLCancelHandle();
    SQLRETURN SQLConnectW(SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                          SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                          SQLSMALLINT in_authenticationLength);
    // SQLDisconnect and SQLSetConnectAttr refuse a statement's pending task
    // at once (HY010), without waiting for the connection lock its run holds.
    //
    // A teardown's seal (TeardownMarks::SealDeleted), called by SQLDisconnect and SQLFreeHandle once every
    // check that may refuse them has passed (their bounded wait for the lock among them), where they go on
    // to delete whatever happens: false refuses, nothing changed, and the caller posts the refusal. Empty:
    // nothing to seal.
    using SealStep = std::function<bool()>;
    SQLRETURN SQLDisconnect(const SealStep& in_seal = SealStep());
    SQLRETURN SQLDriverConnectW(void* in_windowHandle, SQLWCHAR* in_connectionString, SQLSMALLINT in_length,
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_length, SQLUSMALLINT in_driverCompletion);
    SQLRETURN SQLEndTran(SQLSMALLINT in_handleType, SQLSMALLINT in_completionType);
    // A statement's execution, on the application's thread or a pool worker:
    // the connection lock is held for the whole of it, so the executions of
    // the connection's statements never overlap. A cancel already asked for
    // stays pending for the statement to see.
    SQLRETURN SQLExecute(Statement* in_statement);
    SQLRETURN SQLExecDirectW(Statement* in_statement, SQLWCHAR* in_text, SQLINTEGER in_length);
    // Holds the connection lock for the whole catalog function; the
    // statement posts its own failures, this frame those of the connection.
    SQLRETURN ExecuteCatalogFunction(Statement* in_statement, CatalogFunctionId in_id,
                                     const std::vector<Support::Variant>& in_arguments);
    // The free of one of the connection's statements or explicit descriptors. Refused for want of the
    // connection's lock (taken when statements are kept apart, and waited for a bounded while only, as a
    // sibling statement's execution may hold it): SQL_ERROR with *out_isLockMissed set, nothing changed and
    // nothing posted, since the refusal is the freed handle's, where the application reads it; the caller
    // posts it there, as for a failed seal.
    SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const SealStep& in_seal = SealStep(),
                            bool* out_isLockMissed = nullptr);
    SQLRETURN SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                SQLINTEGER* out_length);
    SQLRETURN SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported);
    SQLRETURN SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                          SQLSMALLINT* out_length);
    SQLRETURN SQLNativeSqlW(SQLWCHAR* in_text, SQLINTEGER in_length, SQLWCHAR* out_text,
                            SQLINTEGER in_bufferLength, SQLINTEGER* out_length);
    SQLRETURN SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length);

    // The last step of every successful connect: connects the data source.
    void CompleteConnection(ConnectionSettings& io_settings);
    void SetDataSourceName();
    void SetConnectionLocale();

    // The handle the driver issued for the connection.
    SQLHANDLE GetHandle() const { return m_handle; }
    void SetHandle(SQLHANDLE in_handle)
    {
        m_handle = in_handle;
        m_diagMgr.SetHandleNumber(in_handle);
    }
    Environment* GetParentEnvironment() { return m_parentEnvironment; }
    ConnectionAttributes* GetAttributes() { return m_attributes.Get(); }
    ConnectionSettings* GetSettings() { return m_settings.Get(); }
    // Takes ownership; a different previous object is deleted.
    void SetSettings(Support::AutoPtr<ConnectionSettings> in_settings);
    Support::CriticalSection& GetCriticalSection() { return m_criticalSection; }
    // The same lock, for a statement's wait that gives up once the statement is withdrawn.
    Support::InterruptibleCriticalSection& GetInterruptibleCriticalSection() { return m_criticalSection; }
    DSI::IConnection& GetDSIConnection() { return *m_dsiConnection; }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    // The diagnostics a statement's refusal is posted on: the connection's without a statement.
    DiagManager& GetDiagnosticsFor(Statement* in_statement);
    Support::ILogger* GetLog() { return m_log; }
    ConnectionStateManager& GetStateManager() { return m_stateManager; }
    ConnectionTransactionManager& GetTransactionManager() { return m_transactionManager; }
    Support::EncodingType GetAppCharEncoding() const
    {
        return m_appCharEncoding.load(std::memory_order_relaxed);
    }
    // Read by allocations of explicit descriptors, which take no connection lock, while a connect sets it.
    std::string GetLocale() const
    {
        Support::MutexGuard lock(m_localeMutex);
        return m_locale;
    }
    std::uint64_t GetDefaultQueryTimeout() const { return m_defaultQueryTimeout; }

    // Null when nobody answers the information type; shared with the store that answers it.
    Support::AttributeValue GetInfo(SQLUSMALLINT in_infoType);
    bool IsConnected() { return m_stateManager.GetIsConnected(); }
    // Read under the cancel lock: a cancelable call is running.
    bool IsInCancelableFunction() const { return m_isInCancelableFunction; }
    bool HasOpenCursors() { return m_stateManager.HasOpenCursors(); }
    bool HasStatements() { return 0 != m_stateManager.GetStatementCount(); }
    bool IsTransactionInProgress() { return m_transactionManager.GetTransactionInProgress(); }
    bool IsTransactionsSupported();

    // Explicit application descriptors: owned by the connection once added.
    // A descriptor is deleted once it is withdrawn from the lookups and no call holds it any more.
    void AddExplicitAppDescriptor(AppDescriptor* in_descriptor);
    void DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor);
    // The connection's explicit descriptor with that handle; null when none.
    AppDescriptor* FindExplicitAppDescriptor(SQLHANDLE in_handle);

    // Statements: owned by the connection once added.
    void AddStatement(Statement* in_statement);
    // The statement with that handle: "InvalidStmt" when the connection has
    // none, HY010 while it runs a call or a task (it must outlive them).
    // Otherwise it is withdrawn from the lookups, deleted once no call holds
    // it, and its number given back.
    void DeleteStatement(SQLHANDLE in_handle);
    // Whether a call runs on the statement, read under the statements' lock, which the connection's own
    // work on every statement (the end of a transaction, the closing of cursors) holds throughout. An
    // asynchronous run that has ended and awaits its poll is no such call: the free leaves it to that poll
    // until nothing can refuse the free any more.
    bool IsStatementBusy(Statement& in_statement);
    // in_step on each statement under the statements' lock, until one answers false; whether none did.
    bool ForEachStatement(const std::function<bool(Statement&)>& in_step);
    bool ForEachExplicitAppDescriptor(const std::function<bool(AppDescriptor&)>& in_step);
    void SetCursorNameForStatement(const Support::orlek_wstring& in_name, Statement* in_statement);
    // As the statement goes: its name is free again.
    void ForgetCursorName(const Statement* in_statement);

    // Statements and their transactions.
    void DeleteAllStatements();
    // HY010 while a statement's task or call runs: its statement must not be closed or deleted under it.
    void RefuseWhileAnyStatementBusy();
    void CloseOpenCursors();
    void EndStatementTransactions(std::int16_t in_completionType, bool in_closeCursors);
    void NotifyCursorOpened() { m_stateManager.NotifyCursorOpened(); }
    void NotifyCursorClosed() { m_stateManager.NotifyCursorClosed(1); }
    void OnChildStatementStartAsync();
    void OnChildStatementFinishAsync();
    // Whether one of the statements has an asynchronous function pending: raised before the task is posted,
    // lowered as its end is taken. One load.
    bool HasStatementTaskPending() const { return 0 != m_numChildStatementsInAsync.load(std::memory_order_acquire); }
    void OnChildStatementEnteringNeedData();
    void OnChildStatementExitingNeedData();

    bool BeginTransaction(Statement* in_statement)
    {
        return m_transactionManager.BeginTransaction(in_statement);
    }
    void CommitAllTransactions(bool in_closeCursors)
    {
        m_transactionManager.CommitAllTransactions(in_closeCursors);
    }
    void RollbackAllTransactions(bool in_closeCursors)
    {
        m_transactionManager.RollbackAllTransactions(in_closeCursors);
    }
    void CompleteStatementTransactions() { m_transactionManager.CompleteStatementTransactions(); }
    void SetAutocommitEnabled(bool in_isEnabled) { m_transactionManager.SetAutoCommitEnabled(in_isEnabled); }
    void SetDelayedAutocommitOff(bool in_isOff);
    void ApplyDelayedAutocommitSetting();
    void SetStatementExecutionMode(bool in_isAsync);

private:
    // A disconnect's end of a transaction that a failed commit or rollback left suspended.
    void AbandonSuspendedTransaction();
    friend class NonCancelableConnectionSection;

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The step points a frame reports to a test host around the connection
    // lock; null where the frame has none. The freed point comes before the
    // cancel bookkeeping on the way out unless m_isFreedLast.
    struct LockSteps
    {
        const char* m_taken;
        const char* m_freed;
        bool m_isFreedLast;
        // A statement's call that holds its statement and has not yet asked for the lock.
        const char* m_starting;
    };

    template <typename Body>
    SQLRETURN RunCancelable(const char* in_functionName, bool in_isPendingCleared, Body in_body,
                            const LockSteps& in_steps = LockSteps{nullptr, nullptr, false, nullptr});
    // RunCancelable for a call of one of the statements: a cancel of the statement while it waits for
    // the lock ends the call with HY008 on the statement, and nothing of it runs.
    template <typename Body>
    SQLRETURN RunStatementCancelable(Statement& io_statement, const char* in_functionName,
                                     bool in_isPendingCleared, Body in_body, const LockSteps& in_steps);
    // The rest of both, under the lock: clears io_diagnostics and posts a failure there.
    template <typename Body>
    SQLRETURN RunCancelableLocked(const char* in_functionName, bool in_isPendingCleared,
                                  DiagManager& io_diagnostics, Body in_body, const LockSteps& in_steps);
    template <typename Body>
    SQLRETURN RunNonCancelable(const char* in_functionName, bool in_isLocked, Body in_body,
                               const LockSteps& in_steps = LockSteps{nullptr, nullptr, false, nullptr});
    // A call that takes no run clears the records of the calls that ended before it, but beside a run only
    // as the first call met there (DiagManager.h); its failure beside a run is posted aside.
    void ClearForNonCancelableCall();
    SQLRETURN PostNonCancelableFailure(const char* in_functionName);
    template <typename Body>
    SQLRETURN RefuseWithoutLock(const char* in_functionName, Body in_body);
    bool HasChildStatementsInAsync();
    // HY010 while a statement has a pending task or needs data, with the counts in the log.
    void RefuseWhileChildStatementsBusy();
    void EnterCancelableFunction(bool in_isPendingCleared);
    void LeaveCancelableFunction();
    void ClearPendingCancel();
    SQLRETURN WithWarnings(SQLRETURN in_result);
    // The statement's call: SQL_SUCCESS_WITH_INFO when the statement's records hold a warning.
    static SQLRETURN WithWarningsOf(Statement& in_statement, SQLRETURN in_result);
    SQLRETURN WarningFlag();
    void LogAttributeArgument(const char* in_functionName, SQLINTEGER in_attribute);
    void LogInfoTypeArgument(SQLUSMALLINT in_infoType);
    void LogCatalogArguments(CatalogFunctionId in_id, const std::vector<Support::Variant>& in_arguments);
    void AfterConnect(SQLRETURN in_result, bool in_isBrowse);
    void ReadAutocommitAttribute();
    void InsertInfoValues();
    void InsertInfoValue(SQLUSMALLINT in_infoType, Support::AttributeData* in_value);
    void SetResetConnectionProperty(const Support::orlek_wstring& in_connectionString);
    // Cancels every statement whose task still runs and waits for the runs to end.
    void CancelAndAwaitStatementTasks();
    void DeleteExplicitAppDescriptors();

    ConnectionTransactionManager m_transactionManager;
    ConnectionStateManager m_stateManager;
    Support::AutoPtr<DSI::IConnection> m_dsiConnection;
    DiagManager m_diagMgr;
    Support::AutoPtr<ConnectionAttributes> m_attributes;
    Support::AutoPtr<ConnectionSettings> m_settings;
    Environment* m_parentEnvironment;
    SQLHANDLE m_handle;
    Support::ILogger* m_log;
    // A statement's execution waiting for it gives its wait up when the statement is cancelled.
    Support::InterruptibleCriticalSection m_criticalSection{Support::LockRank::CONNECTION};
    Support::CriticalSection m_cancelLock{Support::LockRank::CONNECTION_CANCEL};
    Support::CriticalSection m_infoLock{Support::LockRank::CONNECTION_INFO};
    // Under m_infoLock; a connect replaces the data source's name while SQLGetInfo may read it.
    std::map<SQLUSMALLINT, Support::AttributeValue> m_infoValues;
    std::string m_locale;
    mutable Support::Mutex m_localeMutex{Support::LockRank::CONNECTION_LOCALE};
    std::uint64_t m_defaultQueryTimeout;
    // Guarded by m_cancelLock, as m_isCancelPending.
    bool m_isInCancelableFunction;
    // Written by a connect; atomic because calls on the connection's other handles, and its
    // diagnostics, read it meanwhile.
    std::atomic<Support::EncodingType> m_appCharEncoding;
    bool m_delayedAutocommitOff;
    Support::CriticalSection m_statementsLock{Support::LockRank::CONNECTION_STATEMENTS};
    std::vector<Statement*> m_statements;
    Support::CriticalSection m_explicitAppDescriptorsLock{Support::LockRank::CONNECTION_APP_DESCRIPTORS};
    std::vector<AppDescriptor*> m_explicitAppDescriptors;
    Support::CriticalSection m_childCountersLock{Support::LockRank::CONNECTION_CHILD_COUNTERS};
    // Changed under m_childCountersLock; read without it by the calls on the connection's descriptors.
    std::atomic<std::uint32_t> m_numChildStatementsInAsync;
    std::uint32_t m_numChildStatementsInNeedData;
    // The names SQLSetCursorName gave the connection's statements, each unique. Kept apart from the
    // statements' list, which a connection-wide change holds while it takes each statement's lock: a
    // statement's call checks its new name here while it holds its own lock.
    Support::CriticalSection m_cursorNamesLock{Support::LockRank::CURSOR_NAMES};
    std::map<const Statement*, Support::orlek_wstring> m_cursorNames;
    // Guarded by m_statementsLock: a change of the mode sets every listed statement under it, and a
    // statement joining the list reads it there.
    bool m_statementExecutionMode;
    // Guarded by m_cancelLock: SQLCancelHandle raises it, a cancelable call's entry and a
    // non-cancelable call's section settle it (ClearPendingCancel), each under that lock.
    bool m_isCancelPending;
};

// A catalog function's arguments for a log line: NULL for a null text, text
// arguments in double quotes, numbers as they are, NUL characters as \0,
// separated by ", ".
std::string GetParameterString(const std::vector<Support::Variant>& in_arguments);

// Held by each non-cancelable call for its whole run: it takes the cancel
// lock, settles a pending cancel and clears the cancelable mark.
class NonCancelableConnectionSection
{
public:
    explicit NonCancelableConnectionSection(Connection& io_connection);
    ~NonCancelableConnectionSection();

    NonCancelableConnectionSection(const NonCancelableConnectionSection&) = delete;
    NonCancelableConnectionSection& operator=(const NonCancelableConnectionSection&) = delete;

private:
    Connection& m_connection;
};

}  // namespace ODBC
}  // namespace Orlek
