// An asynchronous run that starts after a teardown looked for runs and before its marks stood: the teardown
// finds it once its marks stand and answers HY010 at once, instead of waiting for a short call that waits
// for the run (a descriptor field call on the statement's IPD, whose lock the run holds).
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <string>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine; the latched run would last far longer.
const std::chrono::seconds HANG_LIMIT(20);
const int RUN_SECONDS = 120;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

struct RunStartCase
{
    const char* m_name;
    SQLSMALLINT m_handleType;
    // The teardown, of the statement or of its connection.
    std::function<SQLRETURN(SQLHDBC, SQLHSTMT)> m_teardown;
    // A short call on a handle the teardown marks, which waits for a lock the run holds.
    std::function<SQLRETURN(SQLHSTMT, SQLHANDLE)> m_shortCall;
};

SQLRETURN IpdFieldCall(SQLHSTMT, SQLHANDLE in_ipd)
{
    SQLSMALLINT count = 0;
    return Api().SQLGetDescField(in_ipd, 0, SQL_DESC_COUNT, &count, 0, nullptr);
}

class RunStartDuringTeardownStepTest : public ::testing::TestWithParam<RunStartCase>, protected StepTest::LatchedStatement
{
protected:
    void SetUp() override
    {
        if ("unixODBC" == ManagerName())
        {
            GTEST_SKIP() << "unixODBC answers a call on a descriptor of a statement in its asynchronous state "
                            "itself: the call under way never reaches the driver";
        }
        if (("iODBC" == ManagerName()) && (SQL_HANDLE_STMT == GetParam().m_handleType))
        {
            GTEST_SKIP() << "iODBC answers the execution itself while its free of the same statement is under "
                            "way on another thread (SQL_ERROR with no record: the driver is not reached)";
        }
        Open("run-start");
        m_query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
    }

    void TearDown() override { Release(); }

    SQLRETURN ExecDirect() { return Api().SQLExecDirect(m_statement, Text(m_query), SQL_NTS); }

    std::string m_query;
};

}  // namespace

// The teardown is held just after it looked for runs and found none; the run starts then, and a short call
// on a handle the teardown marks waits for the run (a field call on the statement's IPD). Once let go, the teardown marks, finds the run and answers HY010
// at once, nothing changed: the run goes on, and SQLCancel ends it.
TEST_P(RunStartDuringTeardownStepTest, TheTeardownFindsTheRunOnceItsMarksStand)
{
    const RunStartCase& teardown = GetParam();
    SQLHANDLE ipd = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_statement, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                                reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    const SQLHDBC dbc = m_handles.m_dbc;
    const SQLHSTMT statement = m_statement;

    StepHost host("T:");
    host.HoldAt("LookedForRuns_Teardown");
    BoundedCall teardownCall =
        FollowedCall(host, [&teardown, dbc, statement]() { return teardown.m_teardown(dbc, statement); });
    ASSERT_TRUE(host.WaitUntilHeld());
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_message;
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    BoundedCall shortCall([&teardown, statement, ipd]() { return teardown.m_shortCall(statement, ipd); });
    const bool isShortCallWaiting = !shortCall.WaitFor(milliseconds(200));
    host.Release();

    const bool isAnswered = teardownCall.WaitFor(HANG_LIMIT);
    const SQLHANDLE handle = (SQL_HANDLE_DBC == teardown.m_handleType) ? SQLHANDLE(dbc) : SQLHANDLE(statement);
    std::printf("%s: the short call %s for the run; the teardown %s\n", teardown.m_name,
                isShortCallWaiting ? "waited" : "did not wait",
                isAnswered ? "answered" : "waits for the run");
    if (!isAnswered)
    {
        DumpThreadStacks("the teardown waits for the run");
    }
    EXPECT_TRUE(isAnswered) << "the teardown waits for a short call that waits for the run";
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << "the run goes on";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    EXPECT_EQ(SQL_ERROR, Poll([this]() { return ExecDirect(); }));
    // The run's own end comes first; a refused free's record stands after it.
    const std::string states = ReadDiagRec(SQL_HANDLE_STMT, m_statement, 1).m_state + "," +
                               ReadDiagRec(SQL_HANDLE_STMT, m_statement, 2).m_state;
    EXPECT_EQ(0u, states.find("HY008")) << states;
    ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT));
    EXPECT_EQ(SQL_ERROR, teardownCall.Result());
    if (SQL_HANDLE_STMT == teardown.m_handleType)
    {
        EXPECT_EQ("HY008,HY010", states);
    }
    else
    {
        EXPECT_EQ("HY010", ReadDiagRec(teardown.m_handleType, handle).m_state);
    }
    ASSERT_TRUE(shortCall.WaitFor(HANG_LIMIT));
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, RunStartDuringTeardownStepTest,
    ::testing::Values(RunStartCase{"FreeOfTheStatement", SQL_HANDLE_STMT,
                                   [](SQLHDBC, SQLHSTMT in_statement)
                                   { return Api().SQLFreeHandle(SQL_HANDLE_STMT, in_statement); },
                                   IpdFieldCall},
                      RunStartCase{"Disconnect", SQL_HANDLE_DBC,
                                   [](SQLHDBC in_dbc, SQLHSTMT) { return Api().SQLDisconnect(in_dbc); },
                                   IpdFieldCall}),
    [](const ::testing::TestParamInfo<RunStartCase>& in_info) { return std::string(in_info.param.m_name); });
