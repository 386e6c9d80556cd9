// A binding call of a statement that waits for an explicit descriptor, whose lock another statement's run
// holds, gives way only to a teardown of its own statement whose marks stand settled. Each teardown here is
// held at a step point, its marks standing, until the waiting call has looked again whether it is to give
// way: another statement's free or SQL_CLOSE (settled marks, not on the waiting statement) and a disconnect
// that the run refuses (marks on the waiting statement, placed but not settled) leave the call to its
// wait, and it goes through once the run has ended.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine; the latched run would last far longer.
const milliseconds HANG_LIMIT(20000);
const int RUN_SECONDS = 120;
// The waiting call reports this when its wait begins and each time it looked and goes on waiting.
const char* const WAITING = "Waiting_AppDescriptorLock";

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

SQLRETURN BindColumn(SQLHSTMT in_statement)
{
    static SQLINTEGER value = 0;
    static SQLLEN indicator = 0;
    return Api().SQLBindCol(in_statement, 1, SQL_C_SLONG, &value, 0, &indicator);
}

// The place (among the messages of every host) of io_host's last message.
std::uint64_t LastPlace(StepHost& io_host)
{
    const std::vector<std::uint64_t> places = io_host.Places();
    return places.empty() ? 0 : places.back();
}

// Waits within the hang check until io_host's thread reports the waiting call's step placed after
// in_after: it looked after that and went on waiting. False as soon as io_call returned instead.
bool LooksAgainAfter(StepHost& io_host, std::uint64_t in_after, BoundedCall& io_call)
{
    const std::string suffix = WAITING;
    const Clock::time_point end = Clock::now() + HANG_LIMIT;
    while (Clock::now() < end)
    {
        const std::vector<std::string> messages = io_host.Messages();
        const std::vector<std::uint64_t> places = io_host.Places();
        for (std::size_t i = 0; i < std::min(messages.size(), places.size()); ++i)
        {
            if ((places[i] > in_after) && (messages[i].size() >= suffix.size()) &&
                (0 == messages[i].compare(messages[i].size() - suffix.size(), suffix.size(), suffix)))
            {
                return true;
            }
        }
        if (io_call.HasReturned())
        {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
}

class SharedDescriptorWaitStepTest : public ::testing::Test, protected StepTest::LatchedStatement
{
protected:
    void SetUp() override
    {
        Open("shared-descriptor-wait");
        m_query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
        // The run's APD, and the waiting statement's ARD: a column's binding waits for the run.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &m_shared));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_statement, SQL_ATTR_APP_PARAM_DESC, m_shared, 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_waiting));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_waiting, SQL_ATTR_APP_ROW_DESC, m_shared, 0));
    }

    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        m_run.reset();
        m_bound.reset();
        Release();
    }

    // The run on a thread of its own, held on the latch; then the waiting statement's column binding, on a
    // thread that io_host follows, until it waits for the run.
    void StartRunAndWaitingCall(StepHost& io_host)
    {
        const SQLHSTMT runner = m_statement;
        const std::string query = m_query;
        m_run.reset(new BoundedCall([runner, query]() { return Api().SQLExecDirect(runner, Text(query), SQL_NTS); }));
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
        const SQLHSTMT waiting = m_waiting;
        m_bound.reset(new BoundedCall(FollowedCall(io_host, [waiting]() { return BindColumn(waiting); })));
        ASSERT_TRUE(LooksAgainAfter(io_host, 0, *m_bound))
            << "the binding call did not wait for the run: " << ReadDiagRec(SQL_HANDLE_STMT, m_waiting).m_message;
    }

    // The teardown has answered; the waiting call looked again since and goes on waiting, then goes
    // through once the run has ended.
    void ExpectTheCallWaitsForTheRun(StepHost& io_waitHost, StepHost& io_teardownHost, BoundedCall& io_teardown)
    {
        ASSERT_TRUE(io_teardown.WaitFor(HANG_LIMIT)) << "the teardown has not answered";
        EXPECT_TRUE(LooksAgainAfter(io_waitHost, LastPlace(io_teardownHost), *m_bound))
            << "the binding call gave up once the teardown had answered: "
            << ReadDiagRec(SQL_HANDLE_STMT, m_waiting).m_message;
        EXPECT_FALSE(FakeExecutionLatch::HasEnded(m_latch));
        FakeExecutionLatch::Open(m_latch);
        ASSERT_TRUE(m_run->WaitFor(HANG_LIMIT)) << "the run did not end once its latch opened";
        ASSERT_TRUE(m_bound->WaitFor(HANG_LIMIT)) << "the binding call did not end with the run";
        EXPECT_EQ(SQL_SUCCESS, m_bound->Result()) << ReadDiagRec(SQL_HANDLE_STMT, m_waiting).m_message;
    }

    std::string m_query;
    SQLHANDLE m_shared = SQL_NULL_HANDLE;
    SQLHSTMT m_waiting = SQL_NULL_HSTMT;
    std::unique_ptr<BoundedCall> m_run;
    std::unique_ptr<BoundedCall> m_bound;
};

// Another statement's teardown, held where its marks stand settled.
struct OtherTeardownCase
{
    const char* m_name;
    // The other statement uses the shared descriptor (as its ARD), else none of its own.
    bool m_isSharing;
    // It has a binding call of its own waiting for the shared descriptor, which gives way to its free.
    bool m_isWaitingToo;
    // SQL_CLOSE, else the free.
    bool m_isClose;
};

void PrintTo(const OtherTeardownCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

class OtherStatementTeardownStepTest : public SharedDescriptorWaitStepTest,
                                       public ::testing::WithParamInterface<OtherTeardownCase>
{
};

}  // namespace

TEST_P(OtherStatementTeardownStepTest, TheWaitingCallOfAnotherStatementDoesNotGiveWay)
{
    const OtherTeardownCase& other = GetParam();
    if (other.m_isWaitingToo && ("iODBC" == ManagerName()))
    {
        GTEST_SKIP() << "iODBC answers the free itself (function sequence error) while its own call on the "
                        "statement is under way, and never asks the driver";
    }
    SQLHSTMT torn = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &torn));
    if (other.m_isSharing)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(torn, SQL_ATTR_APP_ROW_DESC, m_shared, 0));
    }
    StepHost waitHost("S:");
    ASSERT_NO_FATAL_FAILURE(StartRunAndWaitingCall(waitHost));
    std::unique_ptr<BoundedCall> tornCall;
    StepHost tornCallHost("C:");
    if (other.m_isWaitingToo)
    {
        tornCall.reset(new BoundedCall(FollowedCall(tornCallHost, [torn]() { return BindColumn(torn); })));
        ASSERT_TRUE(LooksAgainAfter(tornCallHost, 0, *tornCall)) << "the other statement's call did not wait";
    }

    StepHost teardownHost("T:");
    teardownHost.HoldAt(other.m_isClose ? "GetConnectionLock_SQLFreeStmt" : "Sealed_Teardown");
    BoundedCall teardown(FollowedCall(teardownHost,
                                      [torn, &other]()
                                      {
                                          return other.m_isClose ? Api().SQLFreeStmt(torn, SQL_CLOSE)
                                                                 : Api().SQLFreeHandle(SQL_HANDLE_STMT, torn);
                                      }));
    ASSERT_TRUE(teardownHost.WaitUntilHeld()) << "the teardown never reached its held step";
    // The teardown's marks stand settled; the waiting call looks at least once more meanwhile.
    const bool isLookedWhileHeld = LooksAgainAfter(waitHost, LastPlace(teardownHost), *m_bound);
    teardownHost.Release();
    EXPECT_TRUE(isLookedWhileHeld) << "the binding call gave up for another statement's teardown: "
                                   << ReadDiagRec(SQL_HANDLE_STMT, m_waiting).m_message;
    ASSERT_NO_FATAL_FAILURE(ExpectTheCallWaitsForTheRun(waitHost, teardownHost, teardown));
    EXPECT_EQ(SQL_SUCCESS, teardown.Result());
    if (tornCall)
    {
        ASSERT_TRUE(tornCall->WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_ERROR, tornCall->Result()) << "the freed statement's own call did not give way";
    }
    if (other.m_isClose)
    {
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, torn));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SharingOrNot, OtherStatementTeardownStepTest,
    ::testing::Values(OtherTeardownCase{"FreeOfAStatementWaitingToo", true, true, false},
                      OtherTeardownCase{"FreeOfASharingStatement", true, false, false},
                      OtherTeardownCase{"CloseOfASharingStatement", true, false, true},
                      OtherTeardownCase{"FreeOfAnotherStatement", false, false, false}),
    [](const ::testing::TestParamInfo<OtherTeardownCase>& in_info) { return std::string(in_info.param.m_name); });

// The disconnect marks the connection first, then its statements, the waiting one among them; held once the
// statements' marks are placed and before they settle, and once the waiting call has looked again, it
// meets the run and answers HY010, having changed nothing.
TEST_F(SharedDescriptorWaitStepTest, ADisconnectRefusedAtItsMarksLeavesTheCallToItsWait)
{
    StepHost waitHost("S:");
    ASSERT_NO_FATAL_FAILURE(StartRunAndWaitingCall(waitHost));
    StepHost teardownHost("T:");
    teardownHost.HoldAt("Placed_Teardown", 2);
    const SQLHDBC connection = m_handles.m_dbc;
    BoundedCall teardown(FollowedCall(teardownHost, [connection]() { return Api().SQLDisconnect(connection); }));
    ASSERT_TRUE(teardownHost.WaitUntilHeld()) << "the disconnect never placed the statements' marks";
    const bool isLookedWhileHeld = LooksAgainAfter(waitHost, LastPlace(teardownHost), *m_bound);
    teardownHost.Release();
    EXPECT_TRUE(isLookedWhileHeld) << "the binding call gave up for marks that were not settled: "
                                   << ReadDiagRec(SQL_HANDLE_STMT, m_waiting).m_message;
    ASSERT_NO_FATAL_FAILURE(ExpectTheCallWaitsForTheRun(waitHost, teardownHost, teardown));
    EXPECT_EQ(SQL_ERROR, teardown.Result()) << "the disconnect went through beside the run";
    if (IsDirect())
    {
        EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_DBC, connection).m_state);
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, m_waiting));
}
