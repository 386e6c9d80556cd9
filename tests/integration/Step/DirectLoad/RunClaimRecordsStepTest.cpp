// A call beside another thread's run reads its own record first, never that of a call that returned before it
// began: beside a connection's run held between its claim and its clear, and beside the poll that has just
// taken a cancelled asynchronous run's end. Only with the driver loaded alone: a driver manager answers an
// allocation on a connection that is not connected itself, and the close of a statement in its asynchronous
// state.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine; a latched connect or run would last far longer.
const std::chrono::seconds HANG_LIMIT(20);
const int LATCH_SECONDS = 120;
const int ROUNDS = 5;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

}  // namespace

// Each round this thread's connect waits on a latch nobody opens and a cancel from another thread ends it
// (HY008). Another thread's SQLSetConnectAttr then claims the connection and is held before it clears its
// records; this thread's allocation of a statement on the connection, not connected, fails beside that run:
// its first record is its own 08003, not the connect's HY008.
TEST(RunClaimRecordsStepTest, AnAllocationBesideAConnectionRunNotYetClearedReadsItsOwnRecordFirst)
{
    const std::string latch = FilesFolder() + "/latch-run-claim-connect-" + std::to_string(::getpid());
    const std::string keys = "DSN=" + DataSourceName() + ";FakeConnectLatch=" + std::to_string(LATCH_SECONDS) +
                             "s " + latch + ";";
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        FakeExecutionLatch::Close(latch);
        Handles handles;
        const SQLHDBC dbc = handles.m_dbc;
        BoundedCall cancel(
            [dbc, &latch]()
            {
                return FakeExecutionLatch::WaitUntilEntered(latch) ? Api().SQLCancelHandle(SQL_HANDLE_DBC, dbc)
                                                                   : SQLRETURN(SQL_ERROR);
            });
        SQLCHAR out[256];
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQL_ERROR, Api().SQLDriverConnect(dbc, nullptr, Text(keys), SQL_NTS, out, sizeof(out), &length,
                                                    SQL_DRIVER_NOPROMPT));
        ASSERT_TRUE(cancel.WaitFor(HANG_LIMIT));
        ASSERT_EQ(SQL_SUCCESS, cancel.Result());
        ASSERT_EQ("HY008", RecordStates(SQL_HANDLE_DBC, dbc)) << "the cancelled connect's records";

        StepHost host("R:");
        host.HoldAt("Claimed_Run");
        BoundedCall setAttribute = FollowedCall(
            host,
            [dbc]()
            {
                return Api().SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5),
                                               SQL_IS_UINTEGER);
            });
        ASSERT_TRUE(host.WaitUntilHeld());
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_ERROR, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
        EXPECT_EQ("08003", RecordStates(SQL_HANDLE_DBC, dbc)) << "the records the refused allocation answered with";

        host.Release();
        ASSERT_TRUE(setAttribute.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_SUCCESS, setAttribute.Result()) << RecordStates(SQL_HANDLE_DBC, dbc);
    }
    FakeExecutionLatch::Close(latch);
}

class PollRecordsStepTest : public ::testing::Test, protected StepTest::LatchedStatement
{
protected:
    void SetUp() override
    {
        Open("run-claim-poll");
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    void TearDown() override { Release(); }
};

// Each round an asynchronous run is cancelled. A close of the statement on another thread is refused beside
// the run (HY010) and held as it looks for a run under the task lock, having found the task in the handle's
// word; the poll takes the run's end meanwhile and is held as it returns, still holding the statement. The
// close, let go, finds no task but the poll's run: its refusal goes after the run's records, and the poll
// reads the run's HY008 first.
TEST_F(PollRecordsStepTest, ThePollOfACancelledRunReadsItsHY008BeforeARefusalBesideIt)
{
    const SQLHSTMT statement = m_statement;
    const std::string query = FakeExecutionLatch::QueryFor(m_latch, LATCH_SECONDS);
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        FakeExecutionLatch::Close(m_latch);
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(statement, Text(query), SQL_NTS));
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLCancel(statement));

        StepHost closeHost("C:");
        closeHost.HoldAt("LookingForRun_TaskLock");
        BoundedCall close = FollowedCall(closeHost, [statement]() { return Api().SQLFreeStmt(statement, SQL_CLOSE); });
        ASSERT_TRUE(closeHost.WaitUntilHeld());

        StepHost pollHost("P:");
        pollHost.HoldAt("TookEnd_Task");
        BoundedCall poll = FollowedCall(
            pollHost, [statement, &query]()
            { return Poll([statement, &query]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); }); });
        ASSERT_TRUE(pollHost.WaitUntilHeld());

        closeHost.Release();
        ASSERT_TRUE(close.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_ERROR, close.Result());
        pollHost.Release();
        ASSERT_TRUE(poll.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_ERROR, poll.Result());
        EXPECT_EQ("HY008,HY010", RecordStates(SQL_HANDLE_STMT, statement)) << "the records the poll answered with";
    }
}
