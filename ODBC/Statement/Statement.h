// The object behind an ODBC statement handle: its descriptors, attributes, state and the method frame.
#pragma once

#include "ODBC/Connection/ODBCTaskContainer.h"
#include "ODBC/Descriptor/IDescriptorListener.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Statement/StatementState.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/InterruptibleCriticalSection.h"
#include "Support/orlek_wstring.h"

#include <sql.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace Orlek
{
namespace DSI
{
class IDataEngine;
class IStatement;
}  // namespace DSI

namespace Support
{
class ILogger;
class IMessageSource;
}  // namespace Support

namespace ODBC
{

class AppDescriptor;
class Connection;
class ImplicitAppDescriptor;
class ImplParamDescriptor;
class ImplRowDescriptor;
class QueryManager;
class StatementAttributes;

// Every statement function runs in one frame: locks, the cancel
// bookkeeping, trace and log, cleared diagnostics, the current state's
// operation, the transition it asks for, the SQLRETURN, and exactly one
// record per failure. SQLCancel reaches a running cancelable call through
// the cancel lock alone.
class Statement : public IDescriptorListener, public ODBCTaskContainer
{
public:
    // in_handle was issued by the driver; the connection registers it.
    Statement(void* in_handle, Connection* in_connection);
    ~Statement() override;

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Entries.
    SQLRETURN SQLBindCol(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER in_target,
                         SQLLEN in_bufferLength, SQLLEN* in_lengthOrIndicator);
    SQLRETURN SQLBindParameter(SQLUSMALLINT in_parameter, SQLSMALLINT in_inputOutputType,
                               SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize,
                               SQLSMALLINT in_decimalDigits, SQLPOINTER in_value, SQLLEN in_bufferLength,
                               SQLLEN* in_lengthOrIndicator);
    SQLRETURN SQLCancel();
    SQLRETURN SQLCloseCursor();
    SQLRETURN SQLColAttributeW(SQLUSMALLINT in_column, SQLUSMALLINT in_field, SQLPOINTER out_text,
                               SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length, SQLLEN* out_number);
    SQLRETURN SQLDescribeColW(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                              SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                              SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
    SQLRETURN SQLDescribeParam(SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType, SQLULEN* out_size,
                               SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
    SQLRETURN EndTransaction(SQLSMALLINT in_completionType, bool in_isCursorClosing);
    SQLRETURN SQLExecDirectW(SQLWCHAR* in_text, SQLINTEGER in_length);
    SQLRETURN SQLExecute();
    // Reached through the connection, whose frame holds its lock.
    SQLRETURN ExecuteCatalogFunction(CatalogFunctionId in_id,
                                     const std::vector<Support::Variant>& in_arguments);
    SQLRETURN SQLExtendedFetch(SQLUSMALLINT in_orientation, SQLLEN in_offset, SQLULEN* out_rowCount,
                               SQLUSMALLINT* out_rowStatus);
    SQLRETURN SQLFetch();
    SQLRETURN SQLFetchScroll(SQLSMALLINT in_orientation, SQLLEN in_offset);
    SQLRETURN SQLFreeStmt(SQLUSMALLINT in_option);
    SQLRETURN SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length);
    SQLRETURN SQLGetData(SQLUSMALLINT in_column, SQLSMALLINT in_cType, SQLPOINTER out_value,
                         SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);
    SQLRETURN SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                              SQLINTEGER* out_length);
    SQLRETURN SQLMoreResults();
    SQLRETURN SQLNumParams(SQLSMALLINT* out_count);
    SQLRETURN SQLNumResultCols(SQLSMALLINT* out_count);
    SQLRETURN SQLParamData(SQLPOINTER* out_value);
    SQLRETURN SQLPrepareW(SQLWCHAR* in_text, SQLINTEGER in_length);
    SQLRETURN SQLPutData(SQLPOINTER in_data, SQLLEN in_lengthOrIndicator);
    SQLRETURN SQLRowCount(SQLLEN* out_rowCount);
    SQLRETURN SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_length);
    SQLRETURN SQLSetPos(SQLSETPOSIROW in_row, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType);
    SQLRETURN SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_length);
    // The connection's SQL_ATTR_ASYNC_ENABLE given to the statement as SQLSetStmtAttrW would set it, and
    // like it ignored when refused; but it is no call of the application's on the statement, whose
    // records it leaves as they are.
    void TakeConnectionExecutionMode(bool in_isAsync);

    // The listener callback of explicit descriptors being freed.
    void DropDescriptor(Descriptor* in_descriptor) override;
    bool HasPendingTaskBeside() override { return IsBesideTask(); }
    void OnTaskStarted() override;
    void OnTaskFinished() override;

    bool HasCursor();
    // Whether a call runs on the statement (this thread or another) or a task is pending:
    // the statement must not be destroyed then.
    bool IsBusy();
    // The same, but for an asynchronous run that has ended and awaits its poll: the statement's free
    // takes that run's end with the statement, once nothing can refuse the free any more.
    bool IsBusyBesideEndedRun();
    void TransitionState(NextState in_next);
    // Called by an execution that ends needing data while it still holds its APD's lock, so that no
    // change to the APD comes between that end and the state's change (SQLParamData reads the APD the
    // execution read): the state's change takes the mark over, and an entry that fails before it lets
    // the mark go.
    void MarkAPDForNeedData();
    // A pending cancel of a running call throws HY008 here.
    void CheckAndThrowCanceledOperation();
    // Posts HY008 for a call that a cancel ended before it began, while it waited for its
    // connection; SQL_ERROR.
    SQLRETURN ReportCanceledBeforeStart(const char* in_functionName);

    // HYT00 for a call whose query timeout ran out while it waited for its turn: it started nothing.
    SQLRETURN ReportTimedOutBeforeStart(const char* in_functionName);

    // SQL_ATTR_QUERY_TIMEOUT in seconds as the statement holds it now; 0: no limit.
    std::uint64_t QueryTimeoutSeconds();

    // When a call that may run a query gives up its wait for its turn (the connection, or the statement
    // behind another thread's run): its start (Support::CallStartScope) and the query timeout; none
    // without a limit.
    std::optional<std::chrono::steady_clock::time_point> QueryWaitDeadline();

    // The HYT00 of a call that gave its wait for the statement up, posted beside the run it waited for.
    SQLRETURN PostWaitTimedOutAside();
    // Set by the connection's frame of an execution once it cleared the records, before it waits
    // for its turn; the execution's entry then leaves them (another thread may have posted meanwhile).
    void SetRecordsClearedForCall() { t_recordsClearedForCall = this; }
    void SetARDExplicitDescriptor(AppDescriptor* in_descriptor);
    void SetAPDExplicitDescriptor(AppDescriptor* in_descriptor);
    bool IsOriginalImplicitARD(const AppDescriptor* in_descriptor) const;
    bool IsOriginalImplicitAPD(const AppDescriptor* in_descriptor) const;
    static bool IsSpecialAttrToSetOnStmt(SQLINTEGER in_attribute);
    // The rows of the field-identifier names used in SQLColAttribute's log lines.
    static std::size_t GetColAttrNameCount();
    // The rows of the attribute names used in the attribute entries' log lines.
    static std::size_t GetStmtAttrNameCount();
    bool IsInCancelableFunction() const { return 0 != (m_cancelableWord.load() & IN_CANCELABLE_FUNCTION); }
    // Whether ODBC 2's close by a cancel with nothing running posts its warning (01S05); asked by the
    // state's cancel that PayOwedStateCancel runs, under the statement lock.
    bool IsStateCancelWarned() const { return m_isStateCancelWarned; }
    // The level the running entry read for its entrance line: the state's
    // entrance line of the same call follows it.
    bool IsEntranceLogged() const { return m_isEntranceLogged.load(std::memory_order_relaxed); }
    // Set by the statement's run (on the pool for an asynchronous one), read by a call refused beside that
    // run for the state it answers.
    void SetPreparedBySQLPrepare(bool in_isPrepared)
    {
        m_isPreparedBySQLPrepare.store(in_isPrepared, std::memory_order_relaxed);
    }
    bool GetPreparedBySQLPrepare() const { return m_isPreparedBySQLPrepare.load(std::memory_order_relaxed); }

    // Under the statement lock; a name with a reserved prefix is refused.
    void SetCursorName(const Support::orlek_wstring& in_name);
    const Support::orlek_wstring& GetCursorName() const { return m_cursorName; }

    void* GetHandle() const { return m_handle; }
    DSI::IStatement& GetDSIStatement() { return *m_dsiStatement; }
    Connection* GetParentConnection() const { return m_parentConnection; }
    StatementAttributes* GetAttributes() { return m_attributes.Get(); }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Support::ILogger* GetLog() { return m_log; }
    ImplParamDescriptor* GetIPD() { return m_ipd.get(); }
    ImplRowDescriptor* GetIRD() { return m_ird.get(); }
    // Acquired: a teardown's plan that finds a statement moved off a descriptor sees it unregistered.
    AppDescriptor* GetARD() { return m_currentARD.load(std::memory_order_acquire); }
    AppDescriptor* GetAPD() { return m_currentAPD.load(std::memory_order_acquire); }
    AppDescriptor* GetImplicitARD();
    AppDescriptor* GetImplicitAPD();
    Support::CriticalSection& GetCriticalSection() { return m_statementLock; }
    std::uint32_t GetODBCVersion() const { return m_diagMgr.GetODBCVersion(); }
    StatementState& GetState() { return *m_state; }
    QueryManager* GetQueryManager() { return m_queryManager.get(); }
    // Under the cancel lock. Dropping the manager drops the data engine too,
    // so the next prepare, direct execution or catalog function starts afresh.
    void ReplaceQueryManager(std::unique_ptr<QueryManager> in_queryManager);
    // Made by the data source's statement on first use and kept.
    DSI::IDataEngine& GetDataEngine();

private:
    friend class NonCancelableStatementSection;
    friend class StatementConnectionLock;
    class CancelableScope;
    class CancelRunning;

    enum class Section
    {
        CANCELABLE,
        NON_CANCELABLE
    };

    // The step points an entry reports to a test host; null where it has none.
    struct EntrySteps
    {
        const char* m_lockTaken;
        const char* m_cancelable;
        const char* m_lockFreed;
        // Whether the freed point also follows a failure the frame posted.
        bool m_isFreedAfterFailure;
        // Once the section has ended, the statement lock still held.
        const char* m_sectionLeft;
    };

    enum TaskStart : int
    {
        NO_TASK_WAITING,
        TASK_WAITING,
        TASK_CANCELED_BEFORE_START
    };

    // Whether an entry takes the connection lock (when statement calls may not overlap connection
    // calls): a teardown takes it only if it comes within TeardownMarks::CONNECTION_LOCK_WAIT, else
    // answers HY010. An execution runs inside the connection's frame, which holds the lock and
    // cleared the statement's records before it waited for it.
    enum class ConnectionLock
    {
        NONE,
        TAKEN,
        TAKEN_BRIEFLY,
        HELD_BY_CONNECTION
    };

    template <typename Body>
    SQLRETURN RunEntry(const char* in_functionName, Section in_section, ConnectionLock in_connectionLock,
                       Body in_body,
                       const EntrySteps& in_steps = EntrySteps{nullptr, nullptr, nullptr, false, nullptr});
    template <typename Body>
    SQLRETURN RunInSection(const char* in_functionName, Section in_section, bool in_clearsDiagnostics,
                           Body in_body,
                           const EntrySteps& in_steps = EntrySteps{nullptr, nullptr, nullptr, false,
                                                                   nullptr});
    SQLRETURN ApplyResult(StateResult in_result);
    // HY010 for a teardown that did not get the connection lock in time.
    SQLRETURN RefuseBusyConnection(const char* in_functionName);
    SQLRETURN ApplyNext(NextState in_next);
    SQLRETURN WarningFlag();
    template <typename Step>
    SQLRETURN RunCancelStep(Step in_step);
    // Under the cancel lock: a cancel's clearing of the records of a statement without a run.
    void ClearRecordsWithoutRun();
    // True when a cancel reached the task before its run entered here, or came after the call entered
    // its export. With no cancel running, pending or waiting for a task, the mark is raised (and
    // lowered on leaving) by one compare-and-swap, inline; otherwise under the cancel lock.
    bool EnterCancelableSection()
    {
        std::uint64_t word = m_cancelableWord.load(std::memory_order_acquire);
        if ((0 == (word & (IN_CANCELABLE_FUNCTION | CANCEL_RUNNING))) &&
            !m_isCancelPending.load(std::memory_order_relaxed) &&
            (NO_TASK_WAITING == m_taskStart.load(std::memory_order_relaxed)) &&
            m_cancelableWord.compare_exchange_strong(word, word | IN_CANCELABLE_FUNCTION, std::memory_order_seq_cst) &&
            !IsCancelledSinceEntry())
        {
            return false;
        }
        return EnterCancelableSectionLocked();
    }
    void LeaveCancelableSection()
    {
        std::uint64_t word = m_cancelableWord.load(std::memory_order_relaxed);
        if ((0 == (word & CANCEL_RUNNING)) &&
            m_cancelableWord.compare_exchange_strong(word, word & ~IN_CANCELABLE_FUNCTION, std::memory_order_acq_rel))
        {
            return;
        }
        LeaveCancelableSectionLocked();
    }
    bool EnterCancelableSectionLocked();
    void LeaveCancelableSectionLocked();
    void ClearPendingCancel();
    // Whether a cancel of this statement came after the calling thread's exported call entered.
    bool IsCancelledSinceEntry() const { return CallCancels::IsCancelledSinceEntry(HandleSlots::Find(m_handle)); }
    // Such a cancel becomes the cancel the call's start keeps (TASK_CANCELED_BEFORE_START), which its
    // cancelable section or its wait for the connection meets; the caller has raised TASK_WAITING.
    void AdoptCancelSinceEntry();
    void InitializeDescriptors(Support::IMessageSource* in_messages);
    void ReleaseOwned();
    // What a cancel with nothing running does to the state (the end of need data, ODBC 2's close) may
    // close a cursor, which takes the statement lock: it runs under that lock, taken before the cancel
    // lock as every entry takes them. The cancel owes it under the cancel lock, before its count
    // (OweStateCancel), then takes the statement lock when it is free (CancelState). A call that held
    // the lock when the cancel came does the owed work as it leaves; a call that took the lock after
    // the cancel does it as it enters, before its body, so that the work meets the state as the cancel
    // found it, never the state that call makes.
    void OweStateCancel(int in_owed);
    SQLRETURN CancelState();
    // in_isWarned: whether ODBC 2's close posts its warning (01S05), which a call paying before its
    // body does not: the records are that call's own.
    void PayOwedStateCancel(bool in_isWarned);
    void PayOwedStateCancelSwallowing(bool in_isWarned);

    std::unique_ptr<StatementState> m_state;
    Support::AutoPtr<DSI::IStatement> m_dsiStatement;
    Connection* m_parentConnection;
    Support::AutoPtr<StatementAttributes> m_attributes;
    DiagManager m_diagMgr;
    Support::ILogger* m_log;
    std::unique_ptr<ImplParamDescriptor> m_ipd;
    std::unique_ptr<ImplRowDescriptor> m_ird;
    std::unique_ptr<ImplicitAppDescriptor> m_implicitAPD;
    std::unique_ptr<ImplicitAppDescriptor> m_implicitARD;
    // Atomic: the release of an explicit descriptor reads which statements use it while their own
    // calls may change them.
    std::atomic<AppDescriptor*> m_currentARD;
    std::atomic<AppDescriptor*> m_currentAPD;
    Support::CriticalSection m_statementLock{Support::LockRank::STATEMENT};
    Support::CriticalSection m_cancelLock{Support::LockRank::STATEMENT_CANCEL};
    // Written under the cancel lock, read without it by the execution's
    // cancel check, which runs under the descriptor locks: taking the cancel
    // lock there would reverse the order of the binding calls, which hold it
    // while they take the descriptor locks.
    std::atomic<bool> m_isCancelPending;
    // The cancelable entries' mark, SQLCancel's mark and a count of finished cancels, in one word so
    // that an entry can raise or lower its mark with one compare-and-swap, without the cancel lock,
    // when no cancel runs, none came since it looked and none is pending. Otherwise it takes the
    // cancel lock: the entry's mark never changes while SQLCancel runs, which holds that lock.
    std::atomic<std::uint64_t> m_cancelableWord;
    static constexpr std::uint64_t IN_CANCELABLE_FUNCTION = 1;
    static constexpr std::uint64_t CANCEL_RUNNING = 2;
    static constexpr std::uint64_t CANCEL_FINISHED = 4;
    // A task between its post and its run's cancelable entry, where
    // the cancelable mark cannot carry a cancel yet (TaskStart values).
    std::atomic<int> m_taskStart;
    // The APD that carries this statement's need-data mark, and the thread whose execution placed it
    // before the state changed (none once the state took it over). Under their own lock, taken last:
    // the execution places the mark under its APD's lock, which binding calls take under the cancel lock.
    Support::CriticalSection m_needDataMarkLock{Support::LockRank::NEED_DATA_MARK};
    std::atomic<AppDescriptor*> m_needDataAPD;
    std::thread::id m_needDataMarker;
    // Under the cancel lock. The mark follows the state when the state changes need data (in_isChange),
    // or when this thread's execution placed it.
    void SettleNeedDataMarkLocked(bool in_isNeedData, bool in_isChange);
    // Every entry asks; only one whose execution placed a mark goes further.
    void SettleUnclaimedNeedDataMark()
    {
        if (nullptr != m_needDataAPD.load(std::memory_order_relaxed))
        {
            SettlePlacedNeedDataMark();
        }
    }
    void SettlePlacedNeedDataMark();
    Support::orlek_wstring m_cursorName;
    std::atomic<bool> m_isPreparedBySQLPrepare;
    std::unique_ptr<QueryManager> m_queryManager;
    Support::AutoPtr<DSI::IDataEngine> m_dataEngine;
    void* m_handle;
    // Entries running on any thread, for IsBusy.
    std::atomic<int> m_runningEntries;
    // Written by every entry; atomic because SQLCancel's state line may read it while an entry runs.
    std::atomic<bool> m_isEntranceLogged{false};
    // A cancel's work on the state that waits for the statement lock (CancelState): none, the state's
    // cancel whatever the state then, or only the end of need data (the cancel met a running call,
    // which the cancel ends; need data ends whatever other call runs).
    static constexpr int NO_STATE_CANCEL = 0;
    static constexpr int STATE_CANCEL = 1;
    static constexpr int NEED_DATA_CANCEL = 2;
    std::atomic<int> m_stateCancelOwed{NO_STATE_CANCEL};
    // Whether the state's cancel now paid posts ODBC 2's warning (IsStateCancelWarned). Guarded by
    // m_statementLock: set and read only in PayOwedStateCancel, which runs under it. (The cancel lock taken
    // there as well is for the state's cancel; SQLCancel's own call of the state's cancel, under the
    // cancel lock alone, comes only while a call is in its cancelable section and never reads it.)
    bool m_isStateCancelWarned = true;
    // The statement whose records the calling thread's execution frame cleared (SetRecordsClearedForCall):
    // the mark belongs to that call, so that a call on another thread (a refused free) neither takes
    // nor clears it.
    static inline thread_local const Statement* t_recordsClearedForCall = nullptr;
};

// Held by the connection's frame around an execution of the statement: takes
// the connection's lock unless a cancel of the statement comes first, or the
// statement's query timeout runs out, counted from the application's call. Until the
// statement's own cancelable section begins, a cancel is kept as the one that a
// task gets before its run (the same mark), so that the waiting call ends at
// once and the call that got the lock still fails without starting anything.
class StatementConnectionLock
{
public:
    StatementConnectionLock(Statement& io_statement, Support::InterruptibleCriticalSection& io_connectionLock);
    ~StatementConnectionLock();

    StatementConnectionLock(const StatementConnectionLock&) = delete;
    StatementConnectionLock& operator=(const StatementConnectionLock&) = delete;

    // False when a cancel or the query timeout ended the wait: the lock is not held.
    bool IsTaken() const { return m_isTaken; }

    // The query timeout ended the wait (a cancel met at the same time wins).
    bool IsTimedOut() const { return m_isTimedOut; }

private:
    // Asked only while the call waits: an uncontended entry reads neither the timeout nor the clock.
    bool IsGivenUp();

    Statement& m_statement;
    Support::InterruptibleCriticalSection& m_connectionLock;
    // Whether this wait raised the mark (a task's run finds it raised by the post).
    bool m_isOwnMark;
    bool m_isTaken;
    bool m_isTimedOut;
    // When the query timeout ends the wait, read at the wait's first check; none without a limit.
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_isDeadlineRead;
};

// Held by a non-cancelable entry for its whole run: the cancel lock, a
// settled pending cancel and a cleared cancelable mark.
class NonCancelableStatementSection
{
public:
    explicit NonCancelableStatementSection(Statement& io_statement);
    ~NonCancelableStatementSection();

    NonCancelableStatementSection(const NonCancelableStatementSection&) = delete;
    NonCancelableStatementSection& operator=(const NonCancelableStatementSection&) = delete;

private:
    Statement& m_statement;
};

}  // namespace ODBC
}  // namespace Orlek
