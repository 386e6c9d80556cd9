// Transactions, disconnect and the states C5 and C6 (driven through the state manager until statements
// exist).
#include "ConnectionTestSupport.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using Orlek::DSI::Fake::FakeDataSourceConfig;

namespace
{

// Starts each test connected to [Sales], on a fake data source that supports transactions.
// Transactions are begun on the fake itself, so no statement has to be executed to open one.
class ConnectionTransactionTest : public OdbcTest::ConnectionTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override { io_config.m_hasTransactions = true; }

    void SetUp() override
    {
        OdbcTest::ConnectionTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, DriverConnect("DSN=Sales").m_result);
    }

    void TearDown() override
    {
        // Counts raised by hand are lowered again before the connection goes.
        Orlek::ODBC::ConnectionStateManager& states = Conn().GetStateManager();
        // The base class can then take down a connection with nothing open on it. One close is
        // enough because no test here opens more than one cursor by hand; the statements are
        // lowered by their full count, which may be 0.
        if (states.HasOpenCursors())
        {
            states.NotifyCursorClosed(1);
        }
        states.NotifyStatementFreed(states.GetStatementCount());
        OdbcTest::ConnectionTest::TearDown();
    }

    // The value is carried in the pointer argument, and SQL_IS_UINTEGER tells the driver to read
    // it as a number and not as an address.
    SQLRETURN SetAutocommit(SQLULEN in_value)
    {
        return Conn().SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(in_value),
                                        SQL_IS_UINTEGER);
    }
};

}  // namespace

TEST_F(ConnectionTransactionTest, AnOpenTransactionKeepsTheConnection)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    // There is no statement or cursor at this point, so the 6 that follows comes from the open
    // transaction alone.
    Fake().BeginOwnTransaction();
    EXPECT_EQ(6, StateNumber());
    // A refused disconnect must change nothing: the fake is still connected and the state is still
    // 6, so the application can end the transaction and try again.
    EXPECT_EQ(SQL_ERROR, Conn().SQLDisconnect());
    ExpectRecord(1, "25000", "OutstandingTransDuringDisconn");
    EXPECT_TRUE(Fake().IsConnected());
    EXPECT_EQ(6, StateNumber());

    EXPECT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(1, Fake().GetCommitCalls());
    // Back to 4 and not 5, because the connection has no statements.
    EXPECT_EQ(4, StateNumber());
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_FALSE(Fake().IsConnected());
}

TEST_F(ConnectionTransactionTest, EndingWithoutATransactionDoesNothing)
{
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    // 5 is neither SQL_COMMIT (0) nor SQL_ROLLBACK (1), yet the call succeeds: with no transaction
    // open there is nothing to end and the type is not refused.
    // AnUnknownCompletionTypeIsRefusedInATransaction sends the same 5 with a transaction open and
    // gets HY012.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, 5));
    EXPECT_EQ(0, Fake().GetCommitCalls());
}

TEST_F(ConnectionTransactionTest, AFailedCommitSuspendsAndDisconnectIsAllowed)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    Fake().BeginOwnTransaction();
    // Set only after the connection is up, so that connecting and beginning the transaction run as
    // usual and just the commit fails.
    FakeDataSourceConfig::Get().m_failCommit = true;
    EXPECT_EQ(SQL_ERROR, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_TRUE(Conn().GetTransactionManager().IsInSuspendedState());
    // An open transaction would refuse this with 25000; a suspended one does not, as otherwise a
    // connection whose commit fails could never be closed.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_EQ(2, StateNumber());
    // The abandoned transaction no longer counts: another connection may begin one.
    SQLHANDLE second = AllocConnection();
    ASSERT_EQ(SQL_SUCCESS,
              Conn(second).SQLSetConnectAttr(
                  SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
    Fake(second).BeginOwnTransaction();
    EXPECT_TRUE(Conn(second).IsTransactionInProgress());
}

TEST_F(ConnectionTransactionTest, AnUnknownCompletionTypeIsRefusedInATransaction)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    Fake().BeginOwnTransaction();
    EXPECT_EQ(SQL_ERROR, Conn().SQLEndTran(SQL_HANDLE_DBC, 5));
    ExpectRecord(1, "HY012", "InvalidTransType");
    // The refused call left the transaction open, so a valid rollback still finds it and reaches
    // the data source once.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK));
    EXPECT_EQ(1, Fake().GetRollbackCalls());
}

TEST_F(ConnectionTransactionTest, SwitchingAutocommitOnCommitsFirst)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    Fake().BeginOwnTransaction();
    // Work done in manual mode must not be lost or left open when autocommit returns, so the
    // switch itself commits: one commit call, no transaction left, and autocommit reported as on.
    EXPECT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_ON));
    EXPECT_EQ(1, Fake().GetCommitCalls());
    EXPECT_FALSE(Conn().IsTransactionInProgress());
    EXPECT_TRUE(Conn().GetTransactionManager().GetAutoCommitEnabled());
}

TEST_F(ConnectionTransactionTest, StatementsAndCursorsMoveBetweenC4C5AndC6)
{
    Orlek::ODBC::ConnectionStateManager& states = Conn().GetStateManager();
    // Only the state manager's counts are raised; no statement handle exists behind them. TearDown
    // lowers whatever is left if a check fails on the way.
    states.NotifyStatementAllocated();
    EXPECT_EQ(5, StateNumber());
    EXPECT_EQ(SQL_ERROR, DriverConnect("DSN=Sales").m_result);
    ExpectRecord(1, "08002", "ConnAlreadyEst");
    states.NotifyCursorOpened();
    EXPECT_EQ(6, StateNumber());
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLSetConnectAttr(SQL_ATTR_PACKET_SIZE, reinterpret_cast<SQLPOINTER>(512), 0));
    ExpectRecord(1, "HY011", "AttrCantBeSetNow");
    states.NotifyCursorClosed(1);
    EXPECT_EQ(5, StateNumber());
    // 999 is not a handle that was allocated. With one statement counted the answer is
    // InvalidStmt; the same call further down, with the count at 0, gets FreeStmtWithoutAllocStmt,
    // so the message depends on the state.
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHANDLE>(999)));
    ExpectRecord(1, "HY000", "InvalidStmt");
    states.NotifyStatementFreed(1);
    EXPECT_EQ(4, StateNumber());
    EXPECT_EQ(SQL_ERROR, Conn().SQLFreeHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHANDLE>(999)));
    ExpectRecord(1, "HY000", "FreeStmtWithoutAllocStmt");
}

TEST_F(ConnectionTransactionTest, OnlyStatementsAndDescriptorsAreAllocatedOnAConnection)
{
    SQLHANDLE handle = nullptr;
    EXPECT_EQ(SQL_ERROR, Conn().SQLAllocHandle(SQL_HANDLE_DBC, m_dbc, &handle));
    ExpectRecord(1, "HY000", "AllocNonStmtDescInConn");
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle));
    EXPECT_EQ(5, StateNumber());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_STMT, handle));
    EXPECT_EQ(4, StateNumber());
    // Cleared because it still holds the freed statement's handle; only then does the last check
    // show that the refused allocation handed out nothing.
    handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_EQ(SQL_ERROR, Conn().SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle));
    ExpectRecord(1, "08003", "NoEstConn");
    EXPECT_EQ(nullptr, handle);
}
