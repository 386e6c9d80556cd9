// Whose records a call reads beside a connection's run (DiagManager.h): a refusal posted beside the run keeps
// its record through the run's clears, and the run's own record stays for its caller until it returns.
#include "integration/Step/FollowedCall.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

using namespace InterfaceTest;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine.
const std::chrono::seconds HANG_LIMIT(20);
const int ROUNDS = 3;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// Whether the host received a message ending in in_step within the hang limit.
bool WaitForStep(StepHost& io_host, const std::string& in_step)
{
    const auto deadline = std::chrono::steady_clock::now() + HANG_LIMIT;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::vector<std::string> messages = io_host.Messages();
        if (std::any_of(messages.begin(), messages.end(),
                        [&in_step](const std::string& in_message)
                        {
                            return (in_message.size() >= in_step.size()) &&
                                   (0 == in_message.compare(in_message.size() - in_step.size(), in_step.size(),
                                                            in_step));
                        }))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

SQLRETURN SetLoginTimeout(SQLHDBC in_dbc, SQLULEN in_seconds)
{
    return Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(in_seconds),
                                   SQL_IS_UINTEGER);
}

class RunRecordsRuleStepTest : public ::testing::Test
{
protected:
    void SetUp() override { m_handles.Connect(); }

    Handles m_handles;
};

}  // namespace

// Each round a statement's execution holds the connection's lock. A SQLSetConnectAttr claims the connection
// and is held before its clear; a SQLDisconnect is refused beside it (HY010) and returns. The set, let go,
// waits for the lock and, once the execution ends, takes it and succeeds. Neither its clear at its claim nor
// its clear at the lock takes the refusal, whose caller reads it after the set returned.
TEST_F(RunRecordsRuleStepTest, ARefusalBesideAConnectionRunOutlivesTheRunsClears)
{
    const SQLHDBC dbc = m_handles.m_dbc;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        StepHost execution("E:");
        execution.HoldAt("GetConnectionLock_SQLExecDirect");
        BoundedCall executed =
            FollowedCall(execution, [statement]() { return Api().SQLExecDirect(statement, Text("UPDATE"), SQL_NTS); });
        ASSERT_TRUE(execution.WaitUntilHeld());

        StepHost set("S:");
        set.HoldAt("Claimed_Run");
        BoundedCall setAttribute = FollowedCall(set, [dbc]() { return SetLoginTimeout(dbc, 5); });
        ASSERT_TRUE(set.WaitUntilHeld());

        EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(dbc));
        EXPECT_EQ("HY010", RecordStates(SQL_HANDLE_DBC, dbc)) << "the refused disconnect's records, at once";

        set.Release();
        execution.Release();
        ASSERT_TRUE(executed.WaitFor(HANG_LIMIT));
        ASSERT_TRUE(setAttribute.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_SUCCESS, setAttribute.Result());
        EXPECT_EQ("HY010", RecordStates(SQL_HANDLE_DBC, dbc)) << "the refused disconnect's records, after the set";
        Api().SQLFreeStmt(statement, SQL_CLOSE);
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// Each round, as above, a SQLDisconnect is refused beside a SQLSetConnectAttr's run held before it takes the
// connection's lock; once the execution that held the lock ended, a SQLGetInfo takes the lock ahead of the
// set. It is a call beside the set's run: it takes neither the refusal nor, once the set took the lock, does
// the set.
TEST_F(RunRecordsRuleStepTest, ARefusalBesideAConnectionRunOutlivesAGetInfoThatTakesTheLockFirst)
{
    if (std::string("direct") != ODBC_INTERFACE_MANAGER)
    {
        // unixODBC answers a read of the records after the application's own successful SQLGetInfo from its
        // own list, which that call emptied; iODBC refuses the SQLGetInfo itself beside the set.
        GTEST_SKIP() << "the manager answers the read, or refuses the info, itself";
    }
    const SQLHDBC dbc = m_handles.m_dbc;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        StepHost execution("E:");
        execution.HoldAt("GetConnectionLock_SQLExecDirect");
        BoundedCall executed =
            FollowedCall(execution, [statement]() { return Api().SQLExecDirect(statement, Text("UPDATE"), SQL_NTS); });
        ASSERT_TRUE(execution.WaitUntilHeld());

        StepHost set("S:");
        set.HoldAt("Claimed_Run");
        BoundedCall setAttribute = FollowedCall(set, [dbc]() { return SetLoginTimeout(dbc, 5); });
        ASSERT_TRUE(set.WaitUntilHeld());

        EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(dbc));
        execution.Release();
        ASSERT_TRUE(executed.WaitFor(HANG_LIMIT));

        SQLCHAR name[64] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof(name), &length));
        EXPECT_EQ("HY010", RecordStates(SQL_HANDLE_DBC, dbc)) << "the refused disconnect's records, after the info";

        set.Release();
        ASSERT_TRUE(setAttribute.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_SUCCESS, setAttribute.Result());
        EXPECT_EQ("HY010", RecordStates(SQL_HANDLE_DBC, dbc)) << "the refused disconnect's records, after the set";
        Api().SQLFreeStmt(statement, SQL_CLOSE);
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// Each round a SQLSetConnectAttr that fails (HY024) queues behind another's run and claims the connection as
// that run ends; it is held once it has told its exit, before its run ends. A SQLDisconnect refused beside
// that run meanwhile posts its HY010 after the set's record and takes none: the set's caller reads its HY024.
TEST_F(RunRecordsRuleStepTest, ACallBesideARunThatToldItsExitLeavesTheRunsRecord)
{
    if (std::string("direct") != ODBC_INTERFACE_MANAGER)
    {
        // Both managers hand a connection's second SQLSetConnectAttr over only once the first returned: it
        // never queues behind the first's run in the driver.
        GTEST_SKIP() << "the manager serialises the two sets";
    }
    const SQLHDBC dbc = m_handles.m_dbc;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        StepHost first("F:");
        first.HoldAt("Claimed_Run");
        BoundedCall firstSet = FollowedCall(first, [dbc]() { return SetLoginTimeout(dbc, 5); });
        ASSERT_TRUE(first.WaitUntilHeld());

        StepHost failing("X:");
        failing.HoldAt("Exited_Run");
        BoundedCall failingSet = FollowedCall(
            failing,
            [dbc]()
            {
                return Api().SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(77),
                                               SQL_IS_UINTEGER);
            });
        ASSERT_TRUE(WaitForStep(failing, "Queued_Run"));
        first.Release();
        ASSERT_TRUE(firstSet.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_SUCCESS, firstSet.Result());
        ASSERT_TRUE(failing.WaitUntilHeld());

        EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(dbc));

        failing.Release();
        ASSERT_TRUE(failingSet.WaitFor(HANG_LIMIT));
        EXPECT_EQ(SQL_ERROR, failingSet.Result());
        EXPECT_EQ("HY024,HY010", RecordStates(SQL_HANDLE_DBC, dbc)) << "the failed set's records";
    }
}
