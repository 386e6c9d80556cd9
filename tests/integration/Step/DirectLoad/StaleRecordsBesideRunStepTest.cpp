// A teardown refused beside a call that has just begun on its statement, before that call took the
// statement's lock (held at its step point): the statement's records are then those of a call that
// ended before (an execution a cancel ended, with its HY008), and the refusal's HY010 is the first
// record the application reads for it, not that earlier call's HY008. Only with the driver loaded alone:
// unixODBC answers SQLMoreResults on a statement without a result itself, and iODBC lets its own handle
// go when the driver refuses its free.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/FollowedCall.h"
#include "integration/Step/LatchedStatement.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine; the latched execution would last far longer.
const std::chrono::seconds HANG_LIMIT(20);
const int RUN_SECONDS = 120;

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

struct RefusedTeardownCase
{
    const char* m_name;
    std::function<SQLRETURN(SQLHSTMT)> m_teardown;
};

void PrintTo(const RefusedTeardownCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

class StaleRecordsBesideRunStepTest : public ::testing::TestWithParam<RefusedTeardownCase>,
                                      protected StepTest::LatchedStatement
{
protected:
    void SetUp() override { Open("stale-records"); }

    void TearDown() override { Release(); }
};

}  // namespace

TEST_P(StaleRecordsBesideRunStepTest, TheRefusalIsTheFirstRecordNotAnEndedCallsCancel)
{
    const SQLHSTMT statement = m_statement;
    // An execution that a cancel ends: its HY008 stays on the statement.
    const std::string query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
    BoundedCall execution([statement, query]() { return Api().SQLExecDirect(statement, Text(query), SQL_NTS); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLCancel(m_statement));
    ASSERT_TRUE(execution.WaitFor(HANG_LIMIT));
    ASSERT_EQ(SQL_ERROR, execution.Result());
    ASSERT_EQ("HY008", ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state);

    // A call that may run long begins on another thread and is held before the statement's lock.
    StepHost host("T:");
    host.HoldAt("GetConnectionLock_SQLMoreResults");
    BoundedCall moreResults = FollowedCall(host, [statement]() { return Api().SQLMoreResults(statement); });
    ASSERT_TRUE(host.WaitUntilHeld());

    EXPECT_EQ(SQL_ERROR, GetParam().m_teardown(m_statement)) << "refused beside the call under way";
    std::string states;
    for (SQLSMALLINT record = 1; record <= 4; ++record)
    {
        const DiagRecord read = ReadDiagRec(SQL_HANDLE_STMT, m_statement, record);
        if (SQL_SUCCESS != read.m_result)
        {
            break;
        }
        states += (states.empty() ? "" : ",") + read.m_state;
    }
    EXPECT_EQ("HY010", states) << "the records the refused teardown answered with";

    host.Release();
    ASSERT_TRUE(moreResults.WaitFor(HANG_LIMIT));
    EXPECT_EQ(SQL_NO_DATA, moreResults.Result());
    EXPECT_EQ(SQL_SUCCESS, GetParam().m_teardown(m_statement)) << "once the call returned";
    if (SQL_SUCCESS == Api().SQLFreeStmt(m_statement, SQL_CLOSE))
    {
        return;
    }
    m_statement = SQL_NULL_HSTMT;
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, StaleRecordsBesideRunStepTest,
    ::testing::Values(
        RefusedTeardownCase{"SQLFreeHandle", [](SQLHSTMT in_statement) { return Api().SQLFreeHandle(SQL_HANDLE_STMT, in_statement); }},
        RefusedTeardownCase{"SQLFreeStmt_SQL_DROP", [](SQLHSTMT in_statement) { return Api().SQLFreeStmt(in_statement, SQL_DROP); }},
        RefusedTeardownCase{"SQLFreeStmt_SQL_CLOSE", [](SQLHSTMT in_statement) { return Api().SQLFreeStmt(in_statement, SQL_CLOSE); }}),
    [](const ::testing::TestParamInfo<RefusedTeardownCase>& in_info) { return std::string(in_info.param.m_name); });
