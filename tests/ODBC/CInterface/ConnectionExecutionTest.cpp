// A statement's execution inside its connection's frame: transactions around it, and the connection lock it holds.
#include "ExportTestSupport.h"
#include "fakes/DSI/FakeExecutionLatch.h"
#include "fakes/DSI/FakeOdbcConnection.h"

#include "DSI/DSIPropertyUtilities.h"
#include "ODBC/Connection/Connection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

SQLCHAR* Ansi(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// A data source with transactions; "UPDATE" changes two rows.
class ConnectionExecutionTest : public ExportTest
{
protected:
    void Configure(FakeDataSourceConfig& io_config) override
    {
        ExportTest::Configure(io_config);
        io_config.m_hasTransactions = true;
        io_config.m_rowCount = 2;
    }

    SQLRETURN Update() { return SQLExecDirect(m_stmt, Ansi("UPDATE"), SQL_NTS); }

    SQLRETURN SetAutocommit(SQLULEN in_value)
    {
        return SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }
};

}  // namespace

TEST_F(ConnectionExecutionTest, AnExecutionInManualCommitModeBeginsATransaction)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    EXPECT_EQ(5, StateNumber());
    EXPECT_EQ(SQL_SUCCESS, Update());
    EXPECT_TRUE(Conn().IsTransactionInProgress());
    EXPECT_EQ(6, StateNumber());
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
    EXPECT_EQ(1, Fake().GetCommitCalls());
    EXPECT_EQ(5, StateNumber());

    // A prepared execution goes the same way.
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_stmt, Ansi("UPDATE"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_stmt));
    EXPECT_TRUE(Conn().IsTransactionInProgress());
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK));
    EXPECT_EQ(1, Fake().GetRollbackCalls());
}

TEST_F(ConnectionExecutionTest, AnExecutionInAutocommitModeBeginsNone)
{
    EXPECT_EQ(SQL_SUCCESS, Update());
    EXPECT_FALSE(Conn().IsTransactionInProgress());
    EXPECT_EQ(5, StateNumber());
}

TEST_F(ConnectionExecutionTest, ManualCommitWithoutTransactionsRefusesTheExecutionOnTheStatement)
{
    int executions = 0;
    FakeDataSourceConfig::Get().m_onExecute = [&](const Orlek::Support::orlek_wstring&,
                                                  Orlek::Support::IWarningListener*) { ++executions; };
    FakeDataSourceConfig::Get().m_hasTransactions = false;
    Conn().SetAutocommitEnabled(false);
    // The data source no longer reports transactions once it is asked.
    Orlek::DSI::DSIPropertyUtilities::SetTransactionSupport(&Fake(), Orlek::DSI::DSI_TC_NONE);
    EXPECT_EQ(SQL_ERROR, Update());
    ExpectStmtRecord(1, "HYC00", "TransNotSupported");
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(0, executions);
    EXPECT_FALSE(Conn().IsTransactionInProgress());
    Conn().SetAutocommitEnabled(true);
}

// The data source ends its transaction by itself during the execution: the
// statements learn of it before the next execution begins a new one.
TEST_F(ConnectionExecutionTest, ATransactionTheDataSourceEndsDuringAnExecutionIsCompletedAfterIt)
{
    ASSERT_EQ(SQL_SUCCESS, SetAutocommit(SQL_AUTOCOMMIT_OFF));
    bool isCommitting = true;
    FakeDataSourceConfig::Get().m_onExecute = [&](const Orlek::Support::orlek_wstring&,
                                                  Orlek::Support::IWarningListener*)
    {
        if (isCommitting)
        {
            Fake().CommitOwnTransaction();
        }
    };
    EXPECT_EQ(SQL_SUCCESS, Update());
    EXPECT_FALSE(Conn().IsTransactionInProgress());
    isCommitting = false;
    EXPECT_EQ(SQL_SUCCESS, Update());
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_STMT, m_stmt));
    EXPECT_TRUE(Conn().IsTransactionInProgress());
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT));
}

TEST_F(ConnectionExecutionTest, TheStatementsOwnFailureStaysOnTheStatement)
{
    FakeDataSourceConfig::Get().m_onExecute = [](const Orlek::Support::orlek_wstring&,
                                                 Orlek::Support::IWarningListener*)
    { throw std::runtime_error("boom"); };
    EXPECT_EQ(SQL_ERROR, Update());
    ExpectStmtRecord(1, "HY000", "GenErr1", {"boom"});
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_DBC, m_dbc));
}

TEST_F(ConnectionExecutionTest, ExecutionsLeaveAPendingCancelOfTheConnectionSet)
{
    ASSERT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
    const int cleared = Fake().GetClearCancelCalls();
    EXPECT_EQ(SQL_SUCCESS, Update());
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_stmt, Ansi("UPDATE"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, SQLExecute(m_stmt));
    EXPECT_EQ(cleared, Fake().GetClearCancelCalls());
    // The next connection call settles it.
    SQLUINTEGER mode = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_dbc, SQL_ASYNC_MODE, &mode, sizeof(mode), nullptr));
    EXPECT_EQ(cleared + 1, Fake().GetClearCancelCalls());
}

TEST_F(ConnectionExecutionTest, WithoutStatementsTheConnectionKnowsNoneToExecute)
{
    // Counted as gone, the statement is in C4's view of the connection.
    Orlek::ODBC::ConnectionStateManager& states = Conn().GetStateManager();
    states.NotifyStatementFreed(1);
    EXPECT_EQ(4, StateNumber());
    EXPECT_EQ(SQL_INVALID_HANDLE, Conn().SQLExecute(&Stmt()));
    states.NotifyStatementAllocated();
}

namespace
{

// An asynchronous direct execution held on the fake's latch (label tsan).
class ConnectionExecutionConcurrencyTest : public LatchedExecutionTest
{
};

}  // namespace

TEST_F(ConnectionExecutionConcurrencyTest, AConnectionCallWaitsForTheRunOfItsStatement)
{
    StartHeldRun();
    SQLUINTEGER mode = 0;
    EXPECT_EQ(SQL_SUCCESS, ExpectHeldUntilTheRunEnds(
                               [&]() { return SQLGetInfo(m_dbc, SQL_ASYNC_MODE, &mode, sizeof(mode), nullptr); }));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AM_STATEMENT), mode);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
}

// A short call on the connection that waits for the run's hold of the connection lock holds no teardown
// up: the run holds no handle, and the disconnect that marked its statement refuses at once.
TEST_F(ConnectionExecutionConcurrencyTest, ADisconnectWhileAShortCallWaitsForTheRunAnswersAtOnce)
{
    StartHeldRun();
    SQLUINTEGER autocommit = 0;
    std::future<SQLRETURN> attribute = std::async(
        std::launch::async, [&]() { return SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr); });
    ASSERT_EQ(std::future_status::timeout, attribute.wait_for(std::chrono::milliseconds(200)));
    std::future<SQLRETURN> disconnect = std::async(std::launch::async, [this]() { return SQLDisconnect(m_dbc); });
    ASSERT_EQ(std::future_status::ready, disconnect.wait_for(std::chrono::seconds(1)))
        << "the disconnect waits for a short call that waits for the run";
    EXPECT_EQ(SQL_ERROR, disconnect.get());
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    Orlek::DSI::Fake::FakeExecutionLatch::Open(m_latch);
    ASSERT_EQ(std::future_status::ready, attribute.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(SQL_SUCCESS, attribute.get());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
}

TEST_F(ConnectionExecutionConcurrencyTest, AnotherStatementsExecutionWaitsForTheRun)
{
    StartHeldRun();
    // Allocation overlaps the run: statements may come and go meanwhile.
    SQLHANDLE other = SQL_NULL_HANDLE;
    std::future<SQLRETURN> allocation =
        std::async(std::launch::async, [&]() { return SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other); });
    ASSERT_EQ(std::future_status::ready, allocation.wait_for(std::chrono::seconds(5)));
    ASSERT_EQ(SQL_SUCCESS, allocation.get());
    EXPECT_EQ(SQL_SUCCESS,
              ExpectHeldUntilTheRunEnds([&]() { return SQLExecDirect(other, Ansi("UPDATE"), SQL_NTS); }));
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
}

TEST_F(ConnectionExecutionConcurrencyTest, ACancelOfTheConnectionReachesTheRunAtOnce)
{
    StartHeldRun();
    std::future<SQLRETURN> cancel =
        std::async(std::launch::async, [this]() { return SQLCancelHandle(SQL_HANDLE_DBC, m_dbc); });
    ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    EXPECT_EQ(1, Fake().GetCancelCalls());
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
}

// An allocation and a free take no connection lock and may come while the run holds it: they leave the
// run's cancel alone, and a cancel of the connection after them still reaches the run.
TEST_F(ConnectionExecutionConcurrencyTest, AnAllocationAndAFreeBesideTheRunLeaveItsCancelToIt)
{
    StartHeldRun();
    ASSERT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
    const int cleared = Fake().GetClearCancelCalls();
    SQLHANDLE other = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other));
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
    EXPECT_EQ(cleared, Fake().GetClearCancelCalls()) << "the run's cancel was cleared";
    ASSERT_EQ(SQL_SUCCESS, SQLCancelHandle(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(2, Fake().GetCancelCalls()) << "the cancel after the allocation did not reach the run";
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
}

// An explicit descriptor that a run uses as its APD is locked for the whole run: another statement that
// adopts it, or moves off it again, does not wait for that lock, nor does a cancel of that statement.
TEST_F(ConnectionExecutionConcurrencyTest, AnotherStatementAdoptsTheDescriptorOfARunWithoutWaitingForIt)
{
    SQLHANDLE descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_dbc, &descriptor));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, descriptor, SQL_IS_POINTER));
    SQLHANDLE other = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &other));
    StartHeldRun();
    struct Step
    {
        const char* m_name;
        std::function<SQLRETURN()> m_call;
    };
    const Step steps[] = {
        {"adopted as the other statement's ARD",
         [&]() { return SQLSetStmtAttr(other, SQL_ATTR_APP_ROW_DESC, descriptor, SQL_IS_POINTER); }},
        {"the other statement cancelled", [&]() { return SQLCancel(other); }},
        {"dropped for the other statement's implicit ARD",
         [&]() { return SQLSetStmtAttr(other, SQL_ATTR_APP_ROW_DESC, SQL_NULL_HANDLE, SQL_IS_POINTER); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.m_name);
        std::future<SQLRETURN> call = std::async(std::launch::async, step.m_call);
        ASSERT_EQ(std::future_status::ready, call.wait_for(std::chrono::seconds(5))) << "it waited for the run";
        EXPECT_EQ(SQL_SUCCESS, call.get());
        EXPECT_FALSE(FakeExecutionLatch::HasEnded(m_latch));
    }
    ASSERT_TRUE(LetTheHeldRunEnd());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, other));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
}
