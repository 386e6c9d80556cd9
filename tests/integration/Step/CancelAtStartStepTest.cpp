// A cancel that comes while an execution holds its statement but has not yet asked for its connection or
// entered its cancelable section ends that execution; a cancel with nothing running reaches no later call;
// the end of a cancelled run is read first also when another call failed as the run started or as its poll
// took its end, and a switch of asynchronous execution made as a run starts is refused.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine.
const std::chrono::seconds HANG_LIMIT(30);

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

class CancelAtStartStepTest : public ::testing::Test, protected StepTest::LatchedStatement
{
protected:
    void SetUp() override { Open("cancel-at-start"); }

    void TearDown() override { Release(); }
};

// The same statement with asynchronous execution on, where a run goes on the pool while other calls come
// beside it; loaded alone, since the managers answer a call on a statement whose execution still runs
// themselves (HY010, or a wait for it) and no call ever comes beside the run.
class AsyncBesideRunStepTest : public CancelAtStartStepTest
{
protected:
    void SetUp() override
    {
        CancelAtStartStepTest::SetUp();
        if ("direct" != ManagerName())
        {
            GTEST_SKIP() << "the managers answer a call beside a running execution themselves";
        }
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }
};

}  // namespace

TEST_F(CancelAtStartStepTest, ACancelBeforeTheExecutionAsksForItsConnectionEndsIt)
{
    for (const char* step : {"Starting_SQLExecDirect", "Starting_SQLExecute"})
    {
        SCOPED_TRACE(step);
        const std::string query = FakeExecutionLatch::QueryFor(m_latch);
        const bool isPrepared = (std::string("Starting_SQLExecute") == step);
        if (isPrepared)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_statement, Text(query), SQL_NTS));
        }
        StepHost host("A:");
        host.HoldAt(step);
        std::future<DiagRecord> execution = std::async(
            std::launch::async,
            [&]()
            {
                host.Install();
                const SQLRETURN result = isPrepared ? Api().SQLExecute(m_statement)
                                                    : Api().SQLExecDirect(m_statement, Text(query), SQL_NTS);
                StepHost::Uninstall();
                DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_statement);
                record.m_result = result;
                return record;
            });
        ASSERT_TRUE(host.WaitUntilHeld());
        EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
        host.Release();
        ASSERT_EQ(std::future_status::ready, execution.wait_for(HANG_LIMIT));
        const DiagRecord record = execution.get();
        EXPECT_EQ(SQL_ERROR, record.m_result) << "the execution ran as if the cancel had not come";
        EXPECT_EQ("HY008", record.m_state);
        EXPECT_FALSE(FakeExecutionLatch::WaitingCount() > 0);
        Api().SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// With nothing running, a cancel has no effect for an ODBC 3 application, and none on the next call.
TEST_F(CancelAtStartStepTest, ACancelWithNothingRunningReachesNoLaterCall)
{
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(m_statement, Text("UPDATE"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    FakeExecutionLatch::Open(m_latch);
    const SQLRETURN result =
        Api().SQLExecDirect(m_statement, Text(FakeExecutionLatch::QueryFor(m_latch)), SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(result) || (SQL_NO_DATA == result))
        << result << " " << ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state;
}

// A cancel in need data ends need data while the execution that entered it still holds the statement
// (held in the tail of its call, past every point where a cancel could end it): the next SQLParamData
// answers HY010 and the statement can execute again.
TEST_F(CancelAtStartStepTest, ACancelInNeedDataEndsItWhileTheExecutionStillHoldsTheStatement)
{
    SQLINTEGER value = 7;
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                  &value, 0, &atExecution));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_statement, Text("PARAMS IN INTEGER"), SQL_NTS));
    StepHost host("A:");
    host.HoldAt("FreeConnectionLock_SQLExecute");
    std::future<SQLRETURN> execution = std::async(std::launch::async,
                                                  [&]()
                                                  {
                                                      host.Install();
                                                      const SQLRETURN result = Api().SQLExecute(m_statement);
                                                      StepHost::Uninstall();
                                                      return result;
                                                  });
    ASSERT_TRUE(host.WaitUntilHeld());
    std::future<SQLRETURN> cancel =
        std::async(std::launch::async, [&]() { return Api().SQLCancel(m_statement); });
    const std::future_status cancelled = cancel.wait_for(HANG_LIMIT);
    host.Release();
    ASSERT_EQ(std::future_status::ready, cancelled) << "the cancel waited for the execution's tail";
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    ASSERT_EQ(std::future_status::ready, execution.wait_for(HANG_LIMIT));
    EXPECT_EQ(SQL_NEED_DATA, execution.get()) << "the execution had answered before the cancel came";

    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQL_ERROR, Api().SQLParamData(m_statement, &token)) << "the statement is still in need data";
    EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state);
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLExecute(m_statement)) << "the statement does not execute again";
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_statement, &token));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_statement, &value, 0));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(m_statement, &token));
}

// The failing call (a cursor name ODBC reserves: 34000) is held after it looked for a run and found none,
// before it posts its record; the run starts meanwhile and clears the records. Let go, the call posts,
// finds the run and puts its record after the run's: the cancelled run's poll reads its HY008 first,
// though the call's 34000 would rank before it otherwise.
TEST_F(AsyncBesideRunStepTest, AFailurePostedAsARunStartsGoesAfterTheRunsRecords)
{
    const SQLHSTMT statement = m_statement;
    StepHost host("N:");
    host.HoldAt("LookedForRun_Failure");
    BoundedCall naming = FollowedCall(
        host, [statement]() { return Api().SQLSetCursorName(statement, Text("SQLCUR_reserved"), SQL_NTS); });
    ASSERT_TRUE(host.WaitUntilHeld());
    const std::string query = FakeExecutionLatch::QueryFor(m_latch);
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_statement, Text(query), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state;
    // Time for the run to start on the pool and wait for the statement, which the held call holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.Release();
    ASSERT_TRUE(naming.WaitFor(HANG_LIMIT));
    EXPECT_EQ(SQL_ERROR, naming.Result());
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return Api().SQLExecDirect(m_statement, Text(query), SQL_NTS); }));
    EXPECT_EQ("HY008", ReadDiagRec(SQL_HANDLE_STMT, m_statement, 1).m_state);
    // The run's own start on the pool, when it comes as late as the call's post, clears it with the
    // records before it; it never comes first.
    const std::string second = ReadDiagRec(SQL_HANDLE_STMT, m_statement, 2).m_state;
    EXPECT_TRUE(("34000" == second) || second.empty()) << second;
}

// The switch looked for a pending run as it entered, found none, and is held there while the execution
// posts one: let go, it is refused as it would have been had it come after the post, and the run's poll
// finds the statement as the run was posted. A switch that went through would leave a run pending on a
// synchronous statement, whose cancel then clears the records that run's poll is owed.
TEST_F(AsyncBesideRunStepTest, ASwitchOfAsynchronousExecutionMadeAsARunStartsIsRefused)
{
    const SQLHSTMT statement = m_statement;
    for (const SQLULEN switchedTo : {SQL_ASYNC_ENABLE_OFF, SQL_ASYNC_ENABLE_ON})
    {
        SCOPED_TRACE(switchedTo);
        FakeExecutionLatch::Close(m_latch);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
        StepHost host("S:");
        host.HoldAt("LookedForTask_SQLSetStmtAttr");
        BoundedCall switching = FollowedCall(
            host,
            [statement, switchedTo]()
            {
                return Api().SQLSetStmtAttr(statement, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(switchedTo),
                                            0);
            });
        ASSERT_TRUE(host.WaitUntilHeld());
        const std::string query = FakeExecutionLatch::QueryFor(m_latch);
        ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_statement, Text(query), SQL_NTS))
            << ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state;
        // The run holds the statement until its end, which the switch waits for; the poll has yet to take
        // that end when the switch comes to the attribute.
        FakeExecutionLatch::Open(m_latch);
        host.Release();
        ASSERT_TRUE(switching.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_ERROR, switching.Result()) << "the switch went through with a run pending";
        // The latched query changes no row.
        EXPECT_EQ(SQL_NO_DATA, Poll([&]() { return Api().SQLExecDirect(m_statement, Text(query), SQL_NTS); }));
        std::string states;
        for (SQLSMALLINT record = 1; record <= DiagRecordCount(SQL_HANDLE_STMT, m_statement); ++record)
        {
            states += " " + ReadDiagRec(SQL_HANDLE_STMT, m_statement, record).m_state;
        }
        EXPECT_EQ(" HY010", states) << "the refusal's record, after the run's none";
        SQLULEN mode = SQL_ASYNC_ENABLE_OFF;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE, &mode, 0, nullptr));
        EXPECT_EQ(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_ON), mode);
        Api().SQLFreeStmt(m_statement, SQL_CLOSE);
    }
}

// The poll that takes a cancelled run's end is held after it took it, before its frame is done; a call on
// another thread fails meanwhile (a cursor name ODBC reserves: 34000). The poll's caller reads the run's
// HY008 first, and the failed call's record after it: that call came beside the poll's run, as it would
// have beside the run itself.
TEST_F(AsyncBesideRunStepTest, AFailureWhileThePollTakesACancelledRunsEndGoesAfterIt)
{
    const SQLHSTMT statement = m_statement;
    const std::string query = FakeExecutionLatch::QueryFor(m_latch);
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_statement, Text(query), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state;
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    StepHost host("P:");
    host.HoldAt("TookEnd_Task");
    BoundedCall poll = FollowedCall(
        host, [statement, query]()
        { return Poll([&]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); }); });
    ASSERT_TRUE(host.WaitUntilHeld());
    EXPECT_EQ(SQL_ERROR, Api().SQLSetCursorName(m_statement, Text("SQLCUR_reserved"), SQL_NTS));
    host.Release();
    ASSERT_TRUE(poll.WaitFor(HANG_LIMIT));
    EXPECT_EQ(SQL_ERROR, poll.Result());
    EXPECT_EQ("HY008", ReadDiagRec(SQL_HANDLE_STMT, m_statement, 1).m_state) << "the run's end is read first";
    EXPECT_EQ("34000", ReadDiagRec(SQL_HANDLE_STMT, m_statement, 2).m_state) << "the failed call's record";
}
