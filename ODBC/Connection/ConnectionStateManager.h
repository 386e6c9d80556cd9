// Derives a connection's ODBC state (C2 to C6) from its counts and flags.
#pragma once

#include "Support/CriticalSection.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

class ConnectionState;
class ConnectionTransactionManager;

// One per connection. The state is never stored: every call derives it from
// the statement and cursor counts, the connected and need-data flags and the
// transaction manager's flags, read under this manager's lock.
class ConnectionStateManager
{
public:
    explicit ConnectionStateManager(ConnectionTransactionManager& in_transactionManager);

    ConnectionStateManager(const ConnectionStateManager&) = delete;
    ConnectionStateManager& operator=(const ConnectionStateManager&) = delete;

    ConnectionState* GetCurrentState();
    // The state a disconnect that passed its checks (no transaction in progress but a suspended one)
    // acts in: the connection's once that transaction is abandoned and the cursors closed, which the
    // disconnect does only past its seal, so that a refused one leaves both as they were.
    ConnectionState* GetStateOfDisconnect();

    void NotifyConnected();
    void NotifyDisconnected();
    void NotifyNeedData();
    bool GetIsConnected();
    bool GetNeedsData();

    void NotifyStatementAllocated();
    void NotifyStatementFreed(std::uint64_t in_numFreed);
    void NotifyCursorOpened();
    void NotifyCursorClosed(std::uint64_t in_numClosed);
    bool HasOpenCursors();
    std::uint64_t GetStatementCount();

private:
    // The caller holds the lock; in_isInTransaction: a transaction is in progress, or autocommit is on
    // with a cursor open.
    ConnectionState* GetStateLocked(bool in_isInTransaction);

    Support::CriticalSection m_criticalSection{Support::LockRank::CONNECTION_STATE};
    ConnectionTransactionManager& m_transactionManager;
    std::uint64_t m_numChildStatements;
    std::uint64_t m_numOpenedCursors;
    bool m_isConnected;
    bool m_needsData;
};

}  // namespace ODBC
}  // namespace Orlek
