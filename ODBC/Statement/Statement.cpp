// The object behind an ODBC statement handle: construction, descriptors, transitions and cancel.
#include "ODBC/Statement/Statement.h"

#include "DSI/DSIException.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Driver/TeardownMarks.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/HandleSlots.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/AttributeData.h"
#include "Support/CallStart.h"
#include "Support/CancelCheck.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <chrono>
#include <thread>

namespace Orlek
{
namespace ODBC
{

namespace
{

const char* const CLASS_NAME = "Statement";

// How long a cancel whose stop failed waits for the call it cancelled to return before it posts the
// failure: the call returns within a few cancel-check intervals of its cancel.
const std::chrono::milliseconds CANCELLED_CALL_RETURN_LIMIT(1000);
// How long a cancel tries for the statement lock before it leaves its work on the state to the holder.
const std::chrono::milliseconds STATE_CANCEL_LOCK_WAIT(100);

bool HasReservedPrefix(const Support::orlek_wstring& in_name)
{
    return in_name.StartsWith(Support::orlek_wstring("SQL_CUR")) ||
           in_name.StartsWith(Support::orlek_wstring("SQLCUR"));
}

}  // namespace

Statement::Statement(void* in_handle, Connection* in_connection)
    : m_parentConnection(in_connection),
      m_diagMgr(in_connection->GetDSIConnection().GetMessageSource(), Support::orlek_wstring(L""),
                Support::orlek_wstring(L"")),
      m_log(in_connection->GetLog()),
      m_currentARD(nullptr),
      m_currentAPD(nullptr),
      m_isCancelPending(false),
      m_cancelableWord(0),
      m_taskStart(NO_TASK_WAITING),
      m_needDataAPD(nullptr),
      m_isPreparedBySQLPrepare(false),
      m_handle(in_handle),
      m_runningEntries(0)
{
    m_diagMgr.SetHandleNumber(in_handle);
    try
    {
        DSI::IConnection& dsiConnection = in_connection->GetDSIConnection();
        m_log = dsiConnection.GetLog();
        Support::IMessageSource* messages = dsiConnection.GetMessageSource().Get();
        m_dsiStatement.Attach(dsiConnection.CreateStatement());
        m_log = m_dsiStatement->GetLog();
        m_dsiStatement->RegisterWarningListener(&m_diagMgr);
        m_diagMgr.SetLocale(in_connection->GetDiagManager().GetLocale());
        m_diagMgr.SetServerName(in_connection->GetDiagManager().GetServerName());
        m_diagMgr.SetODBCVersion(in_connection->GetDiagManager().GetODBCVersion());
        InitializeDescriptors(messages);
        // The attribute store reads the descriptors, so it comes after them.
        m_attributes.Attach(new StatementAttributes(*this, *in_connection));
        m_cursorName = Support::orlek_wstring("SQL_CUR") +
                       Support::NumberConverter::ConvertUIntNativeToWString(
                           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(in_handle)));
        m_dsiStatement->NotifyCursorNameChange(m_cursorName);
        m_state.reset(new StatementState1(*this));
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME, "Statement");
        ReleaseOwned();
        throw;
    }
}

Statement::~Statement()
{
    ORLEK_ASSERT(!IsExecutingSynchronously());
    // Here, not at the free: a call that held the statement past its free may still have named it.
    m_parentConnection->ForgetCursorName(this);
    if (!m_task.IsNull())
    {
        m_task.Attach(nullptr);
        OnTaskFinished();
    }
    if (AppDescriptor* marked = m_needDataAPD.load())
    {
        marked->LeaveNeedData();
    }
    if (m_state && m_state->IsNeedDataState())
    {
        m_parentConnection->OnChildStatementExitingNeedData();
    }
    ReleaseOwned();
}

// Everything the constructor makes, in the order the destructor lets it go.
void Statement::ReleaseOwned()
{
    // First: a change of the connection's attributes on another thread may be passing it on to this
    // statement's store, which uses the parts below.
    if (!m_attributes.IsNull())
    {
        m_attributes->LeaveConnection();
    }
    m_queryManager.reset();
    m_dataEngine.Attach(nullptr);
    m_state.reset();
    m_attributes.Attach(nullptr);
    // The DSI statement reports warnings to the diagnostics until it goes.
    m_dsiStatement.Attach(nullptr);
    if ((nullptr != m_currentAPD) && m_currentAPD.load()->IsExplicit())
    {
        m_currentAPD.load()->UnregisterListener(this);
    }
    if ((nullptr != m_currentARD) && m_currentARD.load()->IsExplicit())
    {
        m_currentARD.load()->UnregisterListener(this);
    }
    m_currentAPD = nullptr;
    m_currentARD = nullptr;
    Driver* driver = Driver::GetDriver();
    if (m_ipd)
    {
        driver->UnregisterImplDescriptor(m_ipd->GetHandle());
    }
    if (m_ird)
    {
        driver->UnregisterImplDescriptor(m_ird->GetHandle());
    }
    if (m_implicitAPD)
    {
        driver->UnregisterAppDescriptor(m_implicitAPD->GetHandle());
    }
    if (m_implicitARD)
    {
        driver->UnregisterAppDescriptor(m_implicitARD->GetHandle());
    }
    m_ipd.reset();
    m_ird.reset();
    m_implicitAPD.reset();
    m_implicitARD.reset();
}

void Statement::InitializeDescriptors(Support::IMessageSource*)
{
    Driver* driver = Driver::GetDriver();
    auto adopt = [this](Descriptor& io_descriptor)
    {
        io_descriptor.GetDiagManager().SetLocale(m_diagMgr.GetLocale());
        io_descriptor.GetDiagManager().SetODBCVersion(m_diagMgr.GetODBCVersion());
    };
    m_ipd.reset(new ImplParamDescriptor(driver->GenerateDescriptorHandle(), m_log, this));
    adopt(*m_ipd);
    driver->RegisterImplDescriptor(m_ipd->GetHandle(), m_ipd.get());
    m_ird.reset(new ImplRowDescriptor(driver->GenerateDescriptorHandle(), m_log, this));
    adopt(*m_ird);
    driver->RegisterImplDescriptor(m_ird->GetHandle(), m_ird.get());
    m_implicitAPD.reset(
        new ImplicitAppDescriptor(driver->GenerateDescriptorHandle(), m_log, false, m_parentConnection, this));
    adopt(*m_implicitAPD);
    driver->RegisterAppDescriptor(m_implicitAPD->GetHandle(), m_implicitAPD.get());
    m_implicitARD.reset(
        new ImplicitAppDescriptor(driver->GenerateDescriptorHandle(), m_log, true, m_parentConnection, this));
    adopt(*m_implicitARD);
    driver->RegisterAppDescriptor(m_implicitARD->GetHandle(), m_implicitARD.get());
    m_currentAPD = m_implicitAPD.get();
    m_currentARD = m_implicitARD.get();
}

AppDescriptor* Statement::GetImplicitARD()
{
    return m_implicitARD.get();
}

AppDescriptor* Statement::GetImplicitAPD()
{
    return m_implicitAPD.get();
}

bool Statement::IsOriginalImplicitARD(const AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitARD.get();
}

bool Statement::IsOriginalImplicitAPD(const AppDescriptor* in_descriptor) const
{
    return in_descriptor == m_implicitAPD.get();
}

void Statement::SetARDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    if (m_currentARD.load()->IsExplicit() && (m_currentAPD != m_currentARD))
    {
        m_currentARD.load()->UnregisterListener(this);
    }
    if (in_descriptor->IsExplicit())
    {
        in_descriptor->RegisterListener(this);
    }
    m_currentARD = in_descriptor;
}

void Statement::SetAPDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    if (m_currentAPD.load()->IsExplicit() && (m_currentAPD != m_currentARD))
    {
        m_currentAPD.load()->UnregisterListener(this);
    }
    if (in_descriptor->IsExplicit())
    {
        in_descriptor->RegisterListener(this);
    }
    m_currentAPD = in_descriptor;
}

void Statement::DropDescriptor(Descriptor* in_descriptor)
{
    if (!in_descriptor->IsExplicit())
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("DropImplicitAppDesc")));
    }
    const bool wasAPD = in_descriptor == m_currentAPD;
    const bool wasARD = in_descriptor == m_currentARD;
    if (!wasAPD && !wasARD)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("ExplAppDescNotFound")));
    }
    // Rewritten without the statement's lock: its teardown's plan must have marked the statement.
    TeardownMarks::CheckReset(m_handle, "statement using the descriptor");
    // The statement listens once even when the descriptor serves as both.
    in_descriptor->UnregisterListener(this);
    if (wasAPD)
    {
        // Its free is refused while this statement waits for data; one that raced need data's start
        // leaves the mark on the descriptor the statement goes on with.
        Support::CriticalSectionLock lock(m_cancelLock);
        Support::CriticalSectionLock markLock(m_needDataMarkLock);
        if (m_needDataAPD.load() == in_descriptor)
        {
            m_implicitAPD->EnterNeedData();
            m_needDataAPD.store(m_implicitAPD.get());
        }
        m_currentAPD = m_implicitAPD.get();
    }
    if (wasARD)
    {
        m_currentARD = m_implicitARD.get();
    }
}

// Runs before the task is posted, so its worker finds the mark.
void Statement::OnTaskStarted()
{
    m_parentConnection->OnChildStatementStartAsync();
    m_taskStart.store(TASK_WAITING);
    AdoptCancelSinceEntry();
}

void Statement::OnTaskFinished()
{
    m_taskStart.store(NO_TASK_WAITING);
    m_parentConnection->OnChildStatementFinishAsync();
}

bool Statement::HasCursor()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    return m_state->HasCursor();
}

bool Statement::IsBusy()
{
    if (0 != m_runningEntries.load())
    {
        return true;
    }
    Support::CriticalSectionLock lock(m_taskCondition);
    return !m_task.IsNull() || IsExecutingSynchronously();
}

bool Statement::IsBusyBesideEndedRun()
{
    if (0 != m_runningEntries.load())
    {
        return true;
    }
    Support::CriticalSectionLock lock(m_taskCondition);
    return (!m_task.IsNull() && !m_task->IsDone()) || IsExecutingSynchronously();
}

bool Statement::IsSpecialAttrToSetOnStmt(SQLINTEGER in_attribute)
{
    switch (in_attribute)
    {
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_CURSOR_TYPE:
        case SQL_ATTR_CONCURRENCY:
        case SQL_ATTR_SIMULATE_CURSOR:
        case SQL_ATTR_USE_BOOKMARKS:
            return true;
        default:
            return false;
    }
}

void Statement::TransitionState(NextState in_next)
{
    if (!in_next)
    {
        return;
    }
    bool hadCursor = false;
    bool wasNeedData = false;
    bool hasCursor = false;
    bool isNeedData = false;
    {
        Support::CriticalSectionLock lock(m_cancelLock);
        hadCursor = m_state->HasCursor();
        wasNeedData = m_state->IsNeedDataState();
        hasCursor = in_next->HasCursor();
        isNeedData = in_next->IsNeedDataState();
        m_state = std::move(in_next);
        // Under the lock that DropDescriptor takes to move the mark along with the APD.
        SettleNeedDataMarkLocked(isNeedData, isNeedData != wasNeedData);
    }
    if (hadCursor && !hasCursor)
    {
        m_parentConnection->NotifyCursorClosed();
    }
    else if (!hadCursor && hasCursor)
    {
        m_parentConnection->NotifyCursorOpened();
    }
    if (isNeedData && !wasNeedData)
    {
        m_parentConnection->OnChildStatementEnteringNeedData();
    }
    else if (wasNeedData && !isNeedData)
    {
        m_parentConnection->OnChildStatementExitingNeedData();
    }
}

void Statement::MarkAPDForNeedData()
{
    Support::CriticalSectionLock lock(m_needDataMarkLock);
    if (nullptr == m_needDataAPD.load())
    {
        AppDescriptor* apd = GetAPD();
        apd->EnterNeedData();
        m_needDataAPD.store(apd);
        m_needDataMarker = std::this_thread::get_id();
    }
}

void Statement::SettleNeedDataMarkLocked(bool in_isNeedData, bool in_isChange)
{
    Support::CriticalSectionLock lock(m_needDataMarkLock);
    if (!in_isChange && (m_needDataMarker != std::this_thread::get_id()))
    {
        return;
    }
    AppDescriptor* marked = m_needDataAPD.load();
    m_needDataMarker = std::thread::id();
    if (in_isNeedData && (nullptr == marked))
    {
        marked = GetAPD();
        marked->EnterNeedData();
        m_needDataAPD.store(marked);
    }
    else if (!in_isNeedData && (nullptr != marked))
    {
        marked->LeaveNeedData();
        m_needDataAPD.store(nullptr);
    }
}

// An execution of this thread's entry placed the mark and the entry failed before its state changed.
void Statement::SettlePlacedNeedDataMark()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    SettleNeedDataMarkLocked(m_state->IsNeedDataState(), false);
}

void Statement::CheckAndThrowCanceledOperation()
{
    if (IsInCancelableFunction() && m_isCancelPending)
    {
        ORLEK_THROW(DSI::OperationCanceledException(Support::ODBC_ERROR, MSG_KEY("OperationCanceled")));
    }
}

void Statement::ReplaceQueryManager(std::unique_ptr<QueryManager> in_queryManager)
{
    Support::CriticalSectionLock lock(m_cancelLock);
    if (in_queryManager.get() != m_queryManager.get())
    {
        m_queryManager = std::move(in_queryManager);
    }
    if (!m_queryManager)
    {
        m_dataEngine.Attach(nullptr);
    }
}

DSI::IDataEngine& Statement::GetDataEngine()
{
    if (m_dataEngine.IsNull())
    {
        m_dataEngine.Attach(m_dsiStatement->CreateDataEngine());
    }
    return *m_dataEngine;
}

void Statement::SetCursorName(const Support::orlek_wstring& in_name)
{
    Support::CriticalSectionLock lock(m_statementLock);
    if (HasReservedPrefix(in_name))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_NAME, Support::ODBC_ERROR,
                                            MSG_KEY("CursorNameBeginWithReservedPrefix")));
    }
    m_cursorName = in_name;
    m_dsiStatement->NotifyCursorNameChange(m_cursorName);
}

void Statement::ClearPendingCancel()
{
    if (m_isCancelPending)
    {
        m_dsiStatement->ClearCancel();
        m_isCancelPending = false;
    }
}

void Statement::AdoptCancelSinceEntry()
{
    if (!IsCancelledSinceEntry())
    {
        return;
    }
    int start = m_taskStart.load();
    while ((TASK_CANCELED_BEFORE_START != start) &&
           !m_taskStart.compare_exchange_weak(start, TASK_CANCELED_BEFORE_START))
    {
    }
}

bool Statement::EnterCancelableSectionLocked()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    ClearPendingCancel();
    m_cancelableWord.fetch_or(IN_CANCELABLE_FUNCTION);
    // Only a task's run enters a cancelable section while the mark is up:
    // every other cancelable function is refused until the task is collected.
    const bool isTaskCanceled = (TASK_CANCELED_BEFORE_START == m_taskStart.exchange(NO_TASK_WAITING));
    m_isCancelPending = isTaskCanceled || IsCancelledSinceEntry();
    return m_isCancelPending;
}

void Statement::LeaveCancelableSectionLocked()
{
    Support::CriticalSectionLock lock(m_cancelLock);
    m_cancelableWord.fetch_and(~IN_CANCELABLE_FUNCTION);
}

// SQLCancel's mark, raised under the cancel lock for the whole of its run.
class Statement::CancelRunning
{
public:
    explicit CancelRunning(std::atomic<std::uint64_t>& io_word) : m_word(io_word) { m_word.fetch_or(CANCEL_RUNNING); }
    // Lowers the mark and counts one more finished cancel in the same step.
    ~CancelRunning() { m_word.fetch_add(CANCEL_FINISHED - CANCEL_RUNNING); }

    CancelRunning(const CancelRunning&) = delete;
    CancelRunning& operator=(const CancelRunning&) = delete;

private:
    std::atomic<std::uint64_t>& m_word;
};

// Runs one step of SQLCancel. A failure is posted also while a call runs: that call cleared the records
// before it could be cancelled, so the cancel's record stands beside the call's own (its HY008) for the
// application to read once both have returned.
template <typename Step>
SQLRETURN Statement::RunCancelStep(Step in_step)
{
    try
    {
        return in_step();
    }
    catch (Support::ErrorException& e)
    {
        m_diagMgr.PostError(e);
        LogErrorSwallowing(m_log, CLASS_NAME, "SQLCancel", e);
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_log, ODBC_LOG_NAMESPACE, CLASS_NAME, "SQLCancel");
        Support::ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, MSG_KEY("GenErr"));
        m_diagMgr.PostError(error);
        LogErrorSwallowing(m_log, CLASS_NAME, "SQLCancel", error);
    }
    return SQL_ERROR;
}

SQLRETURN Statement::SQLCancel()
{
    bool isInCancelableFunction = false;
    bool isNeedData = false;
    bool isStateOwed = false;
    SQLRETURN marked = SQL_ERROR;
    {
        Support::CriticalSectionLock lock(m_cancelLock);
        // Raised before any mark is read: a call raises its cancelable section's mark only while no
        // cancel runs, else it waits for this lock, and finds the cancel's count then.
        CancelRunning running(m_cancelableWord);
        isInCancelableFunction = IsInCancelableFunction();
        // A call waiting for its connection, or a task posted but not yet running, keeps its records.
        const bool isClearing = !isInCancelableFunction && (TASK_WAITING != m_taskStart.load());
        const SQLRETURN cleared = RunCancelStep(
            [&]()
            {
                if (isClearing)
                {
                    ClearRecordsWithoutRun();
                }
                return SQL_SUCCESS;
            });
        // What a cancel with nothing running does (the end of need data, ODBC 2's close) is owed before the
        // count: a call that takes the statement lock from now on finds it as it enters and pays it before
        // its body, on the state as the cancel found it; a call that looked at its entry before did so
        // holding the lock, entered before the count, and pays it as it leaves.
        isNeedData = m_state->IsNeedDataState();
        isStateOwed = !isInCancelableFunction || isNeedData;
        if (isStateOwed)
        {
            OweStateCancel(isInCancelableFunction ? NEED_DATA_CANCEL : STATE_CANCEL);
        }
        // Counted once the records are cleared, so that the HY008 of the call the count ends stays; and
        // before a waiting call is looked for, which raised its mark before it compares the count.
        HandleSlots::CountCancel(HandleSlots::Find(m_handle));
        marked = RunCancelStep(
            [&]()
            {
                // A task posted but not yet running, or a call waiting for its connection, keeps the
                // cancel for its start.
                int waiting = TASK_WAITING;
                m_taskStart.compare_exchange_strong(waiting, TASK_CANCELED_BEFORE_START);
                m_isCancelPending = true;
                ORLEK_TRACE(4, "%s", "Entering function");
                LogEntrance(m_log, CLASS_NAME, "SQLCancel");
                // A call that entered but has not yet come to a cancel point finds the count there;
                // what a cancel does with nothing running is owed all the same, above.
                if (isInCancelableFunction)
                {
                    // A next state found while a call runs is dropped here: the running call owns
                    // the state.
                    m_state->SQLCancel();
                }
                return WarningFlag();
            });
        marked = (SQL_ERROR == cleared) ? cleared : marked;
    }
    Support::StepUtilities::SendStepMessage("Counted_SQLCancel");
    if (isStateOwed)
    {
        const SQLRETURN stateCancelled = CancelState();
        marked = (SQL_ERROR == marked) ? marked : stateCancelled;
    }
    // The slow part (a data source asking its server to stop) runs once the cancelled call may leave:
    // it needs the cancel lock on its way out.
    const SQLRETURN completed = RunCancelStep(
        [&]()
        {
            try
            {
                m_dsiStatement->CompleteCancel();
            }
            catch (...)
            {
                // The cancelled call's own record (its HY008) comes first, where the call's caller reads it.
                if (isInCancelableFunction)
                {
                    Support::SleepWhile(CANCELLED_CALL_RETURN_LIMIT,
                                        [this]() { return IsInCancelableFunction(); });
                }
                throw;
            }
            return SQL_SUCCESS;
        });
    return (SQL_ERROR == completed) ? completed : marked;
}

// The records of an asynchronous statement are its run's, for the poll that takes its end. Looked at and
// cleared under the task lock, so that no run is posted between the two.
void Statement::ClearRecordsWithoutRun()
{
    Support::CriticalSectionLock lock(GetTaskCondition());
    if (!IsAsyncEnabledLocked() && (nullptr == GetTask()))
    {
        m_diagMgr.Clear();
    }
}

// Under the cancel lock.
void Statement::OweStateCancel(int in_owed)
{
    int owed = NO_STATE_CANCEL;
    // A cancel of the whole state already owed covers the end of need data.
    if (!m_stateCancelOwed.compare_exchange_strong(owed, in_owed) && (STATE_CANCEL == in_owed))
    {
        m_stateCancelOwed.store(STATE_CANCEL);
    }
}

SQLRETURN Statement::CancelState()
{
    // The statement lock is held long only by a call that also pays what is owed as it leaves; other
    // holders leave it within moments.
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + STATE_CANCEL_LOCK_WAIT;
    do
    {
        if (m_statementLock.TryEnter())
        {
            Support::CriticalSectionLock statementLock(m_statementLock, Support::AlreadyEntered());
            return RunCancelStep(
                [this]()
                {
                    PayOwedStateCancel(true);
                    return WarningFlag();
                });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    } while ((NO_STATE_CANCEL != m_stateCancelOwed.load()) && (std::chrono::steady_clock::now() < deadline));
    return WarningFlag();
}

// Under the statement lock: no entry runs on the statement meanwhile.
void Statement::PayOwedStateCancel(bool in_isWarned)
{
    const int owed = m_stateCancelOwed.exchange(NO_STATE_CANCEL);
    if (NO_STATE_CANCEL == owed)
    {
        return;
    }
    Support::CriticalSectionLock lock(m_cancelLock);
    if ((NEED_DATA_CANCEL == owed) && !m_state->IsNeedDataState())
    {
        return;
    }
    // A call that pays before its body posts no warning: its records are its own, and the cancel answers
    // without it.
    m_isStateCancelWarned = in_isWarned;
    NextState next;
    try
    {
        next = m_state->SQLCancel();
    }
    catch (...)
    {
        m_isStateCancelWarned = true;
        throw;
    }
    m_isStateCancelWarned = true;
    if (next && !IsInCancelableFunction())
    {
        TransitionState(std::move(next));
    }
}

void Statement::PayOwedStateCancelSwallowing(bool in_isWarned)
{
    RunCancelStep(
        [this, in_isWarned]()
        {
            PayOwedStateCancel(in_isWarned);
            return SQL_SUCCESS;
        });
}

SQLRETURN Statement::RefuseBusyConnection(const char* in_functionName)
{
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        m_diagMgr.Clear();
        ORLEK_THROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, MSG_KEY("FuncSeqErr")));
    }
    catch (...)
    {
        return PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName);
    }
}

SQLRETURN Statement::ReportCanceledBeforeStart(const char* in_functionName)
{
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        ORLEK_THROW(DSI::OperationCanceledException(Support::ODBC_ERROR, MSG_KEY("OperationCanceled")));
    }
    catch (...)
    {
        return PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName);
    }
}

SQLRETURN Statement::ReportTimedOutBeforeStart(const char* in_functionName)
{
    try
    {
        LogEntrance(m_log, CLASS_NAME, in_functionName);
        const std::uint64_t seconds = QueryTimeoutSeconds();
        ORLEK_THROW(Support::ErrorException(
            Support::DIAG_TIMEOUT_EXPIRED, Support::ODBC_ERROR, MSG_KEY("WaitTimeoutExpired"),
            {Support::NumberConverter::ConvertUIntNativeToWString(static_cast<unsigned long long>(seconds))}));
    }
    catch (...)
    {
        return PostCurrentFailure(m_diagMgr, m_log, CLASS_NAME, in_functionName);
    }
}

std::uint64_t Statement::QueryTimeoutSeconds()
{
    const Support::AttributeValue timeout = m_dsiStatement->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT);
    return (nullptr == timeout) ? 0 : timeout->GetUIntNativeValue();
}

std::optional<std::chrono::steady_clock::time_point> Statement::QueryWaitDeadline()
{
    const std::optional<Support::CallStartScope::TimePoint> callStart = Support::CallStartScope::Current();
    const std::uint64_t seconds = callStart ? QueryTimeoutSeconds() : 0;
    if (0 == seconds)
    {
        return std::nullopt;
    }
    return *callStart + std::chrono::seconds(seconds);
}

SQLRETURN Statement::PostWaitTimedOutAside()
{
    Support::ErrorException timeout(
        Support::DIAG_TIMEOUT_EXPIRED, Support::ODBC_ERROR, MSG_KEY("WaitTimeoutExpired"),
        {Support::NumberConverter::ConvertUIntNativeToWString(static_cast<unsigned long long>(QueryTimeoutSeconds()))});
    m_diagMgr.PostErrorAside(timeout);
    return SQL_ERROR;
}

StatementConnectionLock::StatementConnectionLock(Statement& io_statement,
                                                 Support::InterruptibleCriticalSection& io_connectionLock)
    : m_statement(io_statement),
      m_connectionLock(io_connectionLock),
      m_isOwnMark(false),
      m_isTaken(false),
      m_isTimedOut(false),
      m_isDeadlineRead(false)
{
    int none = Statement::NO_TASK_WAITING;
    m_isOwnMark = m_statement.m_taskStart.compare_exchange_strong(none, Statement::TASK_WAITING);
    m_isTaken = m_connectionLock.EnterUnless([this]() { return IsGivenUp(); });
    if (!m_isTaken && m_isOwnMark)
    {
        m_statement.m_taskStart.store(Statement::NO_TASK_WAITING);
    }
}

bool StatementConnectionLock::IsGivenUp()
{
    m_statement.AdoptCancelSinceEntry();
    if (Statement::TASK_CANCELED_BEFORE_START == m_statement.m_taskStart.load())
    {
        return true;
    }
    // The application bounded its whole call: the wait behind another statement's execution counts from
    // the call's start as the query would (a task's run carries its call's start).
    if (!m_isDeadlineRead)
    {
        m_isDeadlineRead = true;
        m_deadline = m_statement.QueryWaitDeadline();
    }
    m_isTimedOut = m_deadline && (std::chrono::steady_clock::now() >= *m_deadline);
    return m_isTimedOut;
}

StatementConnectionLock::~StatementConnectionLock()
{
    if (!m_isTaken)
    {
        return;
    }
    // The statement's cancelable section took the mark down when it began; a call that ended before
    // it (a refused transaction) leaves no mark for the next call to find.
    if (m_isOwnMark)
    {
        m_statement.m_taskStart.store(Statement::NO_TASK_WAITING);
    }
    m_connectionLock.Leave();
}

NonCancelableStatementSection::NonCancelableStatementSection(Statement& io_statement)
    : m_statement(io_statement)
{
    m_statement.m_cancelLock.Enter();
    try
    {
        m_statement.ClearPendingCancel();
    }
    catch (...)
    {
        Support::ErrorException::LogCurrentException(m_statement.m_log, ODBC_LOG_NAMESPACE,
                                                     "NonCancelableStatementSection",
                                                     "NonCancelableStatementSection");
        m_statement.m_cancelLock.Leave();
        throw;
    }
    if (m_statement.IsInCancelableFunction())
    {
        m_statement.m_cancelableWord.fetch_and(~Statement::IN_CANCELABLE_FUNCTION);
    }
}

NonCancelableStatementSection::~NonCancelableStatementSection()
{
    m_statement.m_cancelLock.Leave();
}

}  // namespace ODBC
}  // namespace Orlek
