// A statement's query timeout bounds its call's whole wait: behind a sibling statement's execution, which a
// latch holds, the call answers HYT00 once its timeout has passed and while the sibling still runs, leaves the
// queue to the call behind it and changes nothing; a timeout of 0 waits for the sibling.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::LatchedStatement;
using StepTest::StepHost;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A hang check, with room for a loaded machine: a call that waits for the sibling's end fails it, as the
// sibling is held longer.
constexpr milliseconds HANG_LIMIT(20000);
constexpr int SIBLING_SECONDS = 60;
const char PREPARED[] = "COLUMNS n INTEGER ROWS 1|2|3";

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

struct Case
{
    const char* m_name;
    bool m_isAsynchronous;
    SQLULEN m_timeout;
};

bool HasMessage(StepHost& io_host, const std::string& in_message)
{
    const std::vector<std::string> messages = io_host.Messages();
    return messages.end() != std::find(messages.begin(), messages.end(), in_message);
}

// Until the host's call has queued for the connection in the driver (bounded).
bool AwaitQueued(StepHost& io_host, BoundedCall& io_call, const std::string& in_queued)
{
    const Clock::time_point end = Clock::now() + HANG_LIMIT;
    while ((Clock::now() < end) && !io_call.HasReturned())
    {
        if (HasMessage(io_host, in_queued))
        {
            return true;
        }
        io_call.WaitFor(milliseconds(1));
    }
    return HasMessage(io_host, in_queued);
}

class QueryTimeoutWaitTest : public ::testing::TestWithParam<Case>
{
protected:
    void TearDown() override { m_sibling.Release(); }

    // Runs the prepared statement, polled to its end when it is asynchronous.
    static SQLRETURN Execute(SQLHSTMT in_stmt) { return Poll([in_stmt]() { return Api().SQLExecute(in_stmt); }); }

    LatchedStatement m_sibling;
};

const Case CASES[] = {
    {"synchronous", false, 1},
    {"asynchronous", true, 1},
    {"synchronous_without_limit", false, 0},
    {"asynchronous_without_limit", true, 0},
};

}  // namespace

TEST_P(QueryTimeoutWaitTest, AWaitBehindASiblingsExecutionEndsAtTheTimeout)
{
    const Case& c = GetParam();
    m_sibling.Open(std::string("qtwait-") + c.m_name);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLHSTMT behind = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_sibling.m_handles.m_dbc, &stmt));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_sibling.m_handles.m_dbc, &behind));
    // What the timed-out call must leave as it was: a prepared statement with its columns.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(stmt, Text(PREPARED), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                                                reinterpret_cast<SQLPOINTER>(c.m_timeout), 0));
    if (c.m_isAsynchronous)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                    reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    const std::string siblingQuery = FakeExecutionLatch::QueryFor(m_sibling.m_latch, SIBLING_SECONDS);
    BoundedCall sibling([this, &siblingQuery]()
                        { return Api().SQLExecDirect(m_sibling.m_statement, Text(siblingQuery), SQL_NTS); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_sibling.m_latch)) << "the sibling never ran";

    StepHost waiterHost("W:");
    Clock::time_point called;
    SQLRETURN waited = SQL_SUCCESS;
    BoundedCall waiter(FollowedCall(waiterHost,
                                    [&called, stmt]()
                                    {
                                        called = Clock::now();
                                        return Execute(stmt);
                                    }));
    // A synchronous call queues on its own thread, whose steps the host follows; an asynchronous one on a
    // worker of the pool.
    if (!c.m_isAsynchronous)
    {
        ASSERT_TRUE(AwaitQueued(waiterHost, waiter, "W:Queued_CONNECTION")) << "the call never queued";
    }
    // A call queued behind the timed-out one, without a limit: it keeps its turn.
    StepHost behindHost("B:");
    BoundedCall behindCall(FollowedCall(behindHost, [behind]()
                                        { return Api().SQLExecDirect(behind, Text(std::string("UPDATE")), SQL_NTS); }));
    ASSERT_TRUE(AwaitQueued(behindHost, behindCall, "B:Queued_CONNECTION")) << "the call behind never queued";

    if (0 == c.m_timeout)
    {
        // Without a limit the call waits for the sibling; twice the other cases' timeout tells.
        EXPECT_FALSE(waiter.WaitFor(milliseconds(2000))) << "a call without a limit gave its wait up";
        FakeExecutionLatch::Open(m_sibling.m_latch);
        ASSERT_TRUE(waiter.WaitFor(HANG_LIMIT)) << "the call never returned";
        EXPECT_EQ(SQL_SUCCESS, waiter.Result()) << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    }
    else
    {
        ASSERT_TRUE(waiter.WaitFor(HANG_LIMIT)) << "the call waited for the sibling's execution";
        waited = waiter.Result();
        const bool isSiblingRunning = !FakeExecutionLatch::HasEnded(m_sibling.m_latch) && !sibling.HasReturned();
        const bool isBehindWaiting = !behindCall.HasReturned();
        std::printf("%s: answered %lld ms after the call (timeout %llu s)\n", c.m_name,
                    static_cast<long long>(
                        std::chrono::duration_cast<milliseconds>(waiter.EndedAt() - called).count()),
                    static_cast<unsigned long long>(c.m_timeout));
        EXPECT_EQ(SQL_ERROR, waited);
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, stmt);
        EXPECT_EQ("HYT00", record.m_state) << record.m_message;
        EXPECT_GE(waiter.EndedAt() - called, std::chrono::seconds(c.m_timeout)) << "the timeout came early";
        EXPECT_TRUE(isSiblingRunning) << "the call answered only once the sibling had ended";
        EXPECT_TRUE(isBehindWaiting) << "the call behind went ahead of the sibling";
        FakeExecutionLatch::Open(m_sibling.m_latch);
    }
    ASSERT_TRUE(sibling.WaitFor(HANG_LIMIT)) << "the sibling never returned";
    // A latched execution changes no row.
    EXPECT_EQ(SQL_NO_DATA, sibling.Result()) << ReadDiagRec(SQL_HANDLE_STMT, m_sibling.m_statement).m_message;
    ASSERT_TRUE(behindCall.WaitFor(HANG_LIMIT)) << "the call behind never returned";
    EXPECT_EQ(SQL_NO_DATA, behindCall.Result()) << ReadDiagRec(SQL_HANDLE_STMT, behind).m_message;

    // The statement is as it was: prepared, and it runs.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_OFF), 0));
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLNumResultCols(stmt, &columns));
    EXPECT_EQ(1, columns);
    if (0 != c.m_timeout)
    {
        ASSERT_EQ(SQL_SUCCESS, Execute(stmt)) << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(stmt));
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
    EXPECT_EQ(1, value);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, behind));
}

INSTANTIATE_TEST_SUITE_P(Waits, QueryTimeoutWaitTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& in_info) { return in_info.param.m_name; });

namespace
{

class QueryTimeoutStatementWaitTest : public ::testing::Test
{
protected:
    void TearDown() override { m_fetching.Release(); }

    LatchedStatement m_fetching;
};

}  // namespace

// Another thread's fetch on the statement waits for a late page, which a latch holds: an execution on the
// statement with a timeout answers HYT00 once the timeout has passed and while the fetch still waits, and the
// fetch then reads its row and the cursor is still there.
TEST_F(QueryTimeoutStatementWaitTest, AWaitBehindAFetchOnTheStatementEndsAtTheTimeout)
{
    m_fetching.Open("qtwait-fetch");
    const SQLHSTMT stmt = m_fetching.m_statement;
    const SQLULEN timeout = 1;
    const std::string fetchQuery = "FETCH " + FakeExecutionLatch::QueryFor(m_fetching.m_latch, SIBLING_SECONDS);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(stmt, Text(fetchQuery), SQL_NTS))
        << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0));
    BoundedCall fetch([stmt]() { return Api().SQLFetch(stmt); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_fetching.m_latch)) << "the fetch never waited";

    StepHost waiterHost("W:");
    Clock::time_point called;
    BoundedCall waiter(FollowedCall(waiterHost,
                                    [&called, stmt]()
                                    {
                                        called = Clock::now();
                                        return Api().SQLExecDirect(stmt, Text(std::string("UPDATE")), SQL_NTS);
                                    }));
    ASSERT_TRUE(waiter.WaitFor(HANG_LIMIT)) << "the call waited for the fetch";
    const bool isFetchWaiting = !FakeExecutionLatch::HasEnded(m_fetching.m_latch) && !fetch.HasReturned();
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, stmt);
    if (!HasMessage(waiterHost, "W:Queued_Run") && ("iODBC" == ManagerName()) && (SQL_ERROR == waiter.Result()) &&
        ((record.m_state == "HY010") || (record.m_state == "S1010")))
    {
        // iODBC refuses a call on a statement while another thread's call runs on it: the two never meet in
        // the driver.
        std::printf("iODBC answered %s itself\n", record.m_state.c_str());
        FakeExecutionLatch::Open(m_fetching.m_latch);
        ASSERT_TRUE(fetch.WaitFor(HANG_LIMIT));
        return;
    }
    std::printf("behind a fetch: answered %lld ms after the call (timeout %llu s)\n",
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(waiter.EndedAt() - called).count()),
                static_cast<unsigned long long>(timeout));
    EXPECT_TRUE(HasMessage(waiterHost, "W:Queued_Run")) << "the call never waited for the statement";
    EXPECT_EQ(SQL_ERROR, waiter.Result());
    EXPECT_EQ("HYT00", record.m_state) << record.m_message;
    EXPECT_GE(waiter.EndedAt() - called, std::chrono::seconds(timeout)) << "the timeout came early";
    EXPECT_TRUE(isFetchWaiting) << "the call answered only once the fetch had ended";
    FakeExecutionLatch::Open(m_fetching.m_latch);
    ASSERT_TRUE(fetch.WaitFor(HANG_LIMIT)) << "the fetch never returned";
    EXPECT_EQ(SQL_SUCCESS, fetch.Result()) << ReadDiagRec(SQL_HANDLE_STMT, stmt).m_message;
    // The cursor the fetch read is still open: the timed-out execution started nothing.
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(stmt));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(stmt, SQL_CLOSE));
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(stmt, Text(std::string("UPDATE")), SQL_NTS));
}
