// Derives a connection's ODBC state (C2 to C6) from its counts and flags.
#include "ODBC/Connection/ConnectionStateManager.h"

#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "Support/OrlekAbort.h"
#include "Support/SingletonWrapperT.h"

namespace Orlek
{
namespace ODBC
{

namespace
{

// A missing instance goes to orlek_abort instead of coming back as null, so the getters hand the
// pointer on without a check of their own.
template <typename State>
ConnectionState* Instance()
{
    State* state = Support::SingletonWrapperT<State>::GetInstance();
    if (nullptr == state)
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "s_instance");
    }
    return state;
}

}  // namespace

ConnectionStateManager::ConnectionStateManager(ConnectionTransactionManager& in_transactionManager)
    : m_transactionManager(in_transactionManager),
      m_numChildStatements(0),
      m_numOpenedCursors(0),
      m_isConnected(false),
      m_needsData(false)
{
}

// Inlined into the getters: every call on a connection asks for its state.
inline ConnectionState* ConnectionStateManager::GetStateLocked(bool in_isInTransaction)
{
    // While not connected, the counts and in_isInTransaction play no part. The need-data flag
    // matters only here: after a connect it may still be set, but this test hides it.
    if (!m_isConnected)
    {
        return m_needsData ? Instance<ConnectionState3>() : Instance<ConnectionState2>();
    }
    // The transaction outranks the statement count: a connection with a transaction and no
    // statements is in C6, not C4.
    if (in_isInTransaction)
    {
        return Instance<ConnectionState6>();
    }
    return (0 != m_numChildStatements) ? Instance<ConnectionState5>() : Instance<ConnectionState4>();
}

ConnectionState* ConnectionStateManager::GetCurrentState()
{
    // This lock is held while the transaction manager takes its own, so the order is state lock
    // first, transaction lock second. Taking them the other way round could deadlock.
    Support::CriticalSectionLock lock(m_criticalSection);
    bool isInProgress = false;
    bool isAutoCommit = true;
    m_transactionManager.GetTransactionAndAutoCommitStatus(isInProgress, isAutoCommit);
    // With autocommit on, one open cursor gives C6 even without a transaction. With autocommit
    // off, the same cursor alone leaves the connection in C5.
    return GetStateLocked(isInProgress || (isAutoCommit && (0 != m_numOpenedCursors)));
}

ConnectionState* ConnectionStateManager::GetStateOfDisconnect()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Passing false rules out C6: with three statements and a suspended transaction this answers
    // C5, where GetCurrentState answers C6.
    return GetStateLocked(false);
}

void ConnectionStateManager::NotifyConnected()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_isConnected = true;
}

void ConnectionStateManager::NotifyDisconnected()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_isConnected = false;
    // Cleared together with the connected flag, or the next call would find C3 instead of C2.
    m_needsData = false;
}

void ConnectionStateManager::NotifyNeedData()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    m_needsData = true;
}

bool ConnectionStateManager::GetIsConnected()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_isConnected;
}

bool ConnectionStateManager::GetNeedsData()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_needsData;
}

void ConnectionStateManager::NotifyStatementAllocated()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    ++m_numChildStatements;
}

void ConnectionStateManager::NotifyStatementFreed(std::uint64_t in_numFreed)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // The count is unsigned: freeing 3 of 2 would wrap to a huge number and hold the connection in
    // C5.
    ORLEK_ASSERT(m_numChildStatements >= in_numFreed);
    m_numChildStatements -= in_numFreed;
}

void ConnectionStateManager::NotifyCursorOpened()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    ORLEK_ASSERT(m_numChildStatements);
    ++m_numOpenedCursors;
}

void ConnectionStateManager::NotifyCursorClosed(std::uint64_t in_numClosed)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // Cursors must be reported closed before their statements are reported freed: with two
    // statements freed first, the count is 0 and closing their two cursors fails here.
    ORLEK_ASSERT(m_numChildStatements >= in_numClosed);
    ORLEK_ASSERT(m_numOpenedCursors >= in_numClosed);
    m_numOpenedCursors -= in_numClosed;
}

bool ConnectionStateManager::HasOpenCursors()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return 0 != m_numOpenedCursors;
}

std::uint64_t ConnectionStateManager::GetStatementCount()
{
    Support::CriticalSectionLock lock(m_criticalSection);
    return m_numChildStatements;
}

}  // namespace ODBC
}  // namespace Orlek
