// Execution on the pool: a direct execution held on the fake's latch, its refusals meanwhile, cancels, events and log.
#include "ExportTestSupport.h"
#include "ODBC/Driver/Driver.h"
#include "fakes/DSI/FakeExecutionLatch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

using namespace OdbcTest;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

using Clock = std::chrono::steady_clock;

class ExecutionTaskConcurrencyTest : public LatchedExecutionTest
{
};

}  // namespace

TEST_F(ExecutionTaskConcurrencyTest, ADirectExecutionAnswersStillExecutingUntilItsLatchOpens)
{
    EnableAsync();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());

    // Another function while the run goes on: refused, its record beside the run's.
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_stmt));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt, 2));
    EXPECT_EQ(SQL_ERROR, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt));

    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(3, RowCount());

    // Collected: the next call is a new execution.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    m_stmt = SQL_NULL_HANDLE;
}

TEST_F(ExecutionTaskConcurrencyTest, AWideDirectExecutionRunsItsOwnCopyOfTheText)
{
    std::mutex mutex;
    std::string executed;
    FakeDataSourceConfig::Get().m_onExecute = [&](const Orlek::Support::orlek_wstring& in_query,
                                                  Orlek::Support::IWarningListener*) {
        std::lock_guard<std::mutex> lock(mutex);
        executed = in_query.GetAsAnsiString(Orlek::Support::ENC_UTF8);
    };
    EnableAsync();
    EventRecorder::HoldStatementStarts();
    std::vector<unsigned char> text = ToSqlWChar(m_query);
    SQLWCHAR* wide = reinterpret_cast<SQLWCHAR*>(text.data());
    const SQLINTEGER length = static_cast<SQLINTEGER>(m_query.size());
    ASSERT_EQ(SQL_STILL_EXECUTING, SQLExecDirectW(m_stmt, wide, length));
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    // The application reuses its buffer before the run reads any text.
    std::fill(text.begin(), text.end(), static_cast<unsigned char>(0));
    EventRecorder::Release();
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([&]() { return SQLExecDirectW(m_stmt, wide, length); }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(m_query, executed);
}

TEST_F(ExecutionTaskConcurrencyTest, APreparedExecutionRunsOnThePoolButThePrepareDoesNot)
{
    EnableAsync();
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_stmt, Query(), SQL_NTS));
    ASSERT_EQ(SQL_STILL_EXECUTING, SQLExecute(m_stmt));
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    // No attribute changes while it executes, also one the preparation fixed.
    EXPECT_EQ(SQL_ERROR,
              SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, SQLPrepare(m_stmt, Query(), SQL_NTS));
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return SQLExecute(m_stmt); }));
    EXPECT_EQ(3, RowCount());
}

TEST_F(ExecutionTaskConcurrencyTest, ACancelFromAnotherThreadEndsTheRunWithOperationCanceled)
{
    EnableAsync();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    std::future<SQLRETURN> cancel = std::async(std::launch::async, [this]() { return SQLCancel(m_stmt); });
    ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    ExpectStmtRecord(1, "HY008", "OperationCanceled");

    // The statement executes again.
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(3, RowCount());
}

TEST_F(ExecutionTaskConcurrencyTest, ACancelBetweenThePostAndTheRunsStartEndsTheRunWithOperationCanceled)
{
    std::atomic<int> executions(0);
    FakeDataSourceConfig::Get().m_onExecute = [&](const Orlek::Support::orlek_wstring&,
                                                  Orlek::Support::IWarningListener*) { ++executions; };
    EnableAsync();
    EventRecorder::HoldStatementStarts();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    // The worker holds the task before its run reaches the statement.
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EventRecorder::Release();
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_STMT, m_stmt));
    ExpectStmtRecord(1, "HY008", "OperationCanceled");
    EXPECT_EQ(0, executions.load()) << "the data source never saw the canceled run";

    // The cancel was spent on that run: the next one executes.
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(3, RowCount());
    EXPECT_EQ(1, executions.load());
}

TEST_F(ExecutionTaskConcurrencyTest, ACancelWithNothingRunningLeavesTheNextAsynchronousRunAlone)
{
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EnableAsync();
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(3, RowCount());
}

TEST_F(ExecutionTaskConcurrencyTest, ACancelOfATaskThatFailedBeforeItsRunLeavesTheNextRunAlone)
{
    EnableAsync();
    EventRecorder::HoldStatementStarts();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    ASSERT_TRUE(EventRecorder::WaitUntilHeld());
    EXPECT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    // The held start event fails the task before its run reaches the statement
    // (polls report no events, so only that start throws).
    EventRecorder::ThrowOnStart(true);
    EventRecorder::Release();
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    ExpectStmtRecord(1, "HY000", "GenErr1", {"start refused"});
    EventRecorder::ThrowOnStart(false);
    FakeExecutionLatch::Open(m_latch);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                           reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), SQL_IS_UINTEGER));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect());
    EXPECT_EQ(3, RowCount());
}

// The run holds its connection's lock for as long as its query takes: the
// calls that a pending task refuses answer at once, without that lock.
TEST_F(ExecutionTaskConcurrencyTest, ADisconnectWhileATaskRunsIsRefusedAtOnceAndLeavesTheStatementAlone)
{
    StartHeldRun();
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_dbc));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(1, RecordCount(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(3, RowCount());
}

TEST_F(ExecutionTaskConcurrencyTest, ASetConnectAttrIsRefusedAtOnceUntilTheTaskIsCollected)
{
    StartHeldRun();
    auto setAutocommit = [this]()
    { return SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0); };
    EXPECT_EQ(SQL_ERROR, setAutocommit());
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    FakeExecutionLatch::Open(m_latch);
    // Ended but not collected: still refused.
    for (int i = 0; (i < 5000) && Stmt().HasRunningTask(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Stmt().HasRunningTask());
    EXPECT_EQ(SQL_ERROR, setAutocommit());
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_DBC, m_dbc));
    // Collected: the connection's count of asynchronous statements is 0 again.
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(SQL_SUCCESS, setAutocommit());
}

// Calls on the statement refused beside its run (by the export, or by the dispatcher for another function)
// leave the run's records to it: each refusal has its record, none is cleared, and the poll that takes the
// run's end reads the run's HY008 first, the refusals' records after it.
TEST_F(ExecutionTaskConcurrencyTest, RefusalsBesideTheRunLeaveItsEndFirstForThePoll)
{
    StartHeldRun();
    EXPECT_EQ(SQL_ERROR, SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    // Another function whose own run would be polled.
    EXPECT_EQ(SQL_ERROR, SQLFetch(m_stmt));
    EXPECT_EQ(2, RecordCount(SQL_HANDLE_STMT, m_stmt)) << "a refusal without its record, or one that cleared";
    const Clock::time_point cancelled = Clock::now();
    ASSERT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    std::printf("the run ended %.3f s after its cancel\n",
                std::chrono::duration<double>(Clock::now() - cancelled).count());
    EXPECT_EQ("HY008", StateOf(SQL_HANDLE_STMT, m_stmt)) << MessageOf(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ(3, RecordCount(SQL_HANDLE_STMT, m_stmt));
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_SUCCESS, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ(0, RecordCount(SQL_HANDLE_STMT, m_stmt)) << "the next run clears the records as usual";
}

// A call once the run has ended, before a poll took its end, is still beside the pending run: refused, it
// leaves the run's records first for that poll.
TEST_F(ExecutionTaskConcurrencyTest, ACallAfterTheRunsEndLeavesItsRecordsToThePoll)
{
    StartHeldRun();
    ASSERT_EQ(SQL_SUCCESS, SQLCancel(m_stmt));
    for (int i = 0; (i < 5000) && Stmt().HasRunningTask(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Stmt().HasRunningTask());
    static SQLINTEGER column = 0;
    static SQLLEN indicator = 0;
    EXPECT_EQ(SQL_ERROR, SQLBindCol(m_stmt, 1, SQL_C_SLONG, &column, sizeof(column), &indicator));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    EXPECT_EQ("HY008", StateOf(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ("HY010", StateOf(SQL_HANDLE_STMT, m_stmt, 2)) << "the refusal, after the run's record";
    FakeExecutionLatch::Open(m_latch);
}

// Freeing the environment with its connections (as the driver's unload does)
// cancels a statement's run on the pool and waits for it before the
// statement goes; the latch is never opened.
TEST_F(ExecutionTaskConcurrencyTest, AConnectionDeletedWithItsEnvironmentCancelsAndAwaitsTheRun)
{
    StartHeldRun();
    ASSERT_EQ(1, FakeExecutionLatch::WaitingCount());
    // Another environment keeps the driver.
    AllocEnv();
    const auto start = std::chrono::steady_clock::now();
    FreeEnv(m_env);
    // Ended by the cancel, long before the latch's own bound of 10 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(0, FakeExecutionLatch::WaitingCount());
    EXPECT_EQ(nullptr, Orlek::ODBC::StatementHandleMap::MapStatementHandle(m_stmt, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    m_stmt = SQL_NULL_HANDLE;
    m_dbc = SQL_NULL_HANDLE;
    m_env = SQL_NULL_HANDLE;
}
