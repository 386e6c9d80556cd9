// The transaction status of one connection.
#pragma once

#include "DSI/ITransactionStateListener.h"
#include "Support/CriticalSection.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ErrorException;
}  // namespace Support

namespace ODBC
{

class Connection;
class Statement;

// Begins manual-commit transactions when work starts, commits or rolls them
// back through the data source, keeps the environment's count and tells the
// statements how the last transaction ended. The data source reports its own
// transaction boundaries through the listener operations.
class ConnectionTransactionManager : public DSI::ITransactionStateListener
{
public:
    explicit ConnectionTransactionManager(Connection& in_connection);

    ConnectionTransactionManager(const ConnectionTransactionManager&) = delete;
    ConnectionTransactionManager& operator=(const ConnectionTransactionManager&) = delete;

    bool GetAutoCommitEnabled();
    void SetAutoCommitEnabled(bool in_isEnabled);
    bool GetTransactionInProgress();
    void SetTransactionInProgress(bool in_isInProgress);
    void GetTransactionAndAutoCommitStatus(bool& out_isInProgress, bool& out_isAutoCommit);

    void OnSQLEndTranError();
    void OnSQLEndTranSuccess();
    // A transaction is open and the last SQLEndTran failed.
    bool IsInSuspendedState();

    // True when the caller may go on; a refusal is posted on the statement
    // (on the connection without one) and answers false.
    bool BeginTransaction(Statement* in_statement);
    void CommitAllTransactions(bool in_closeCursors);
    void RollbackAllTransactions(bool in_closeCursors);
    void CompleteStatementTransactions();

    void NotifyBegin() override;
    void NotifyCommit(bool in_closeCursors) override;
    void NotifyRollback(bool in_closeCursors) override;

private:
    void EndAllTransactions(std::int16_t in_completionType, bool in_closeCursors);
    void NotifyEnd(std::int16_t in_completionType, bool in_closeCursors);
    void PostBeginFailure(Statement* in_statement, Support::ErrorException& in_exception);

    Support::CriticalSection m_criticalSection{Support::LockRank::CONNECTION_TRANSACTION};
    Connection& m_connection;
    std::int16_t m_completionType;
    bool m_isAutoCommitEnabled;
    bool m_isTransactionInProgress;
    bool m_hasPendingStatementCompletion;
    bool m_endTransactionFlag;
    bool m_hasEndTranError;
};

}  // namespace ODBC
}  // namespace Orlek
