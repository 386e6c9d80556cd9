// The transaction status of one connection: begin, commit, rollback and the statements' completion.
#include "ODBC/Connection/ConnectionTransactionManager.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCLogging.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// These match the values of ODBC's SQL_COMMIT and SQL_ROLLBACK.
const std::int16_t COMPLETION_COMMIT = 0;
const std::int16_t COMPLETION_ROLLBACK = 1;

// Returns the error without throwing it, because BeginTransaction posts it as a diagnostic while
// EndAllTransactions throws it.
Support::ErrorException TransNotSupported()
{
    return Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR,
                                   MSG_KEY("TransNotSupported"));
}

}  // namespace

// Autocommit starts on, as ODBC prescribes, so BeginTransaction does nothing until it is switched
// off. The initial completion type is not read before a transaction has ended and set the pending
// flag.
ConnectionTransactionManager::ConnectionTransactionManager(Connection& in_connection)
    : m_connection(in_connection),
      m_completionType(COMPLETION_ROLLBACK),
      m_isAutoCommitEnabled(true),
      m_isTransactionInProgress(false),
      m_hasPendingStatementCompletion(false),
      m_endTransactionFlag(false),
      m_hasEndTranError(false)
{
}

bool ConnectionTransactionManager::GetAutoCommitEnabled()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_isAutoCommitEnabled;
}

void ConnectionTransactionManager::SetAutoCommitEnabled(bool in_isEnabled)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Only the flag changes: a transaction in progress is neither committed nor rolled back here.
    m_isAutoCommitEnabled = in_isEnabled;
}

bool ConnectionTransactionManager::GetTransactionInProgress()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_isTransactionInProgress;
}

void ConnectionTransactionManager::SetTransactionInProgress(bool in_isInProgress)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Sets the bare flag. Unlike NotifyBegin and NotifyEnd, it leaves the environment's count
    // alone and queues no completion for the statements.
    m_isTransactionInProgress = in_isInProgress;
}

void ConnectionTransactionManager::GetTransactionAndAutoCommitStatus(bool& out_isInProgress,
                                                                     bool& out_isAutoCommit)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    out_isInProgress = m_isTransactionInProgress;
    out_isAutoCommit = m_isAutoCommitEnabled;
}

void ConnectionTransactionManager::OnSQLEndTranError()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_hasEndTranError = true;
}

void ConnectionTransactionManager::OnSQLEndTranSuccess()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_hasEndTranError = false;
}

bool ConnectionTransactionManager::IsInSuspendedState()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Both parts are needed: an error flag left over from a transaction that has since ended does
    // not count as suspended.
    return m_isTransactionInProgress && m_hasEndTranError;
}

// The lock is held through the call to the data source, and NotifyBegin and NotifyRollback take it
// again on the same thread, so the critical section has to be re-entrant.
bool ConnectionTransactionManager::BeginTransaction(Statement* in_statement)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    if (m_isTransactionInProgress || m_isAutoCommitEnabled)
    {
        return true;
    }
    // A failure left from an earlier SQLEndTran would otherwise make the new transaction look
    // suspended from its start.
    m_hasEndTranError = false;
    if (!m_connection.IsTransactionsSupported())
    {
        Support::ErrorException refusal = TransNotSupported();
        m_connection.GetDiagnosticsFor(in_statement).PostError(refusal);
        return false;
    }
    bool isBegun = false;
    try
    {
        // The begin is counted before the data source is asked. isBegun then tells the handler
        // which step failed: if NotifyBegin itself threw, there is nothing to undo.
        NotifyBegin();
        isBegun = true;
        m_connection.GetDSIConnection().BeginTransaction();
        return true;
    }
    catch (Support::ErrorException& e)
    {
        // Posted before the undo, so the error is on record even if NotifyRollback throws.
        PostBeginFailure(in_statement, e);
        if (isBegun)
        {
            // The data source refused: the counted begin is undone.
            NotifyRollback(false);
        }
        return false;
    }
}

void ConnectionTransactionManager::PostBeginFailure(Statement* in_statement,
                                                    Support::ErrorException& in_exception)
{
    DiagManager& diagnostics = m_connection.GetDiagnosticsFor(in_statement);
    // A statement's older records are dropped so that only this failure remains. Without a
    // statement the error joins whatever the connection already holds.
    if (nullptr != in_statement)
    {
        diagnostics.Clear();
    }
    diagnostics.PostError(in_exception);
    LogErrorSwallowing(m_connection.GetLog(), "Connection", "BeginTransaction", in_exception);
}

void ConnectionTransactionManager::CommitAllTransactions(bool in_closeCursors)
{
    EndAllTransactions(COMPLETION_COMMIT, in_closeCursors);
}

void ConnectionTransactionManager::RollbackAllTransactions(bool in_closeCursors)
{
    EndAllTransactions(COMPLETION_ROLLBACK, in_closeCursors);
}

// A failure of the data source comes before the notification: the
// transaction then stays in progress. The statements hear of the end once
// this manager's lock is free again: their calls hold their own lock while
// they ask this manager (a prepare begins a transaction, an execute asks for
// the connection's state), so no statement is waited for under it.
void ConnectionTransactionManager::EndAllTransactions(std::int16_t in_completionType, bool in_closeCursors)
{
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        // With no transaction in progress this is a quiet no-op, and a completion still pending
        // from an earlier end is not delivered here either.
        if (!m_isTransactionInProgress)
        {
            return;
        }
        if (!m_connection.IsTransactionsSupported())
        {
            ORLEK_THROW(TransNotSupported());
        }
        if (COMPLETION_COMMIT == in_completionType)
        {
            m_connection.GetDSIConnection().Commit();
        }
        else
        {
            m_connection.GetDSIConnection().Rollback();
        }
        // Throws if the transaction is no longer in progress, so the data source must not also
        // report this same end through NotifyCommit or NotifyRollback during the call above.
        NotifyEnd(in_completionType, in_closeCursors);
    }
    CompleteStatementTransactions();
}

// The completion is taken under the lock and carried out without it (see EndAllTransactions).
void ConnectionTransactionManager::CompleteStatementTransactions()
{
    std::int16_t completionType = COMPLETION_ROLLBACK;
    bool isCursorClosing = false;
    {
        Support::CriticalSectionLock lock(m_criticalSection);
        // With nothing pending the call does nothing, so it can be made after any piece of work,
        // whether or not a transaction ended.
        if (!m_hasPendingStatementCompletion)
        {
            return;
        }
        // Copied to locals because another thread may end a further transaction and overwrite the
        // members once the lock is free.
        completionType = m_completionType;
        isCursorClosing = m_endTransactionFlag;
        // Cleared before the statements are told, so each end is delivered at most once, even if
        // the delivery throws. From here on NotifyBegin is accepted again.
        m_hasPendingStatementCompletion = false;
    }
    m_connection.EndStatementTransactions(completionType, isCursorClosing);
}

void ConnectionTransactionManager::NotifyBegin()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // A pending completion blocks a new begin because there is room for just one. If a commit were
    // still undelivered, a new transaction's rollback would overwrite it and the statements would
    // never hear of the commit.
    if (m_isTransactionInProgress || m_hasPendingStatementCompletion)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidTransState")));
    }
    // The environment comes first: if it throws, the flag stays false and this connection does not
    // claim a transaction.
    m_connection.GetParentEnvironment()->BeginTransaction(&m_connection);
    m_isTransactionInProgress = true;
}

void ConnectionTransactionManager::NotifyCommit(bool in_closeCursors)
{
    NotifyEnd(COMPLETION_COMMIT, in_closeCursors);
}

void ConnectionTransactionManager::NotifyRollback(bool in_closeCursors)
{
    NotifyEnd(COMPLETION_ROLLBACK, in_closeCursors);
}

void ConnectionTransactionManager::NotifyEnd(std::int16_t in_completionType, bool in_closeCursors)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Each end needs a begin of its own. A second end would call FinishTransaction twice for one
    // BeginTransaction and upset the environment's count.
    if (!m_isTransactionInProgress)
    {
        ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidTransState")));
    }
    m_connection.GetParentEnvironment()->FinishTransaction();
    m_isTransactionInProgress = false;
    // The end is only recorded here, since EndAllTransactions calls this with the lock held. The
    // statements learn of it when CompleteStatementTransactions runs, which must happen before the
    // next begin, also after a begin that the data source refused.
    m_hasPendingStatementCompletion = true;
    m_completionType = in_completionType;
    m_endTransactionFlag = in_closeCursors;
}

}  // namespace ODBC
}  // namespace Orlek
