// The step reports of a thread that a host program paces, through the driver manager.
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

std::vector<std::string> Prefixed(const char* in_prefix, const std::vector<std::string>& in_names)
{
    std::vector<std::string> messages;
    for (const std::string& name : in_names)
    {
        messages.push_back(in_prefix + name);
    }
    return messages;
}

// A connected connection; the host's record is taken away after each test.
class StepHostTest : public ::testing::Test
{
protected:
    void SetUp() override { m_handles.Connect(); }

    void TearDown() override { StepHost::Uninstall(); }

    SQLHSTMT AllocStatement()
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &statement));
        return statement;
    }

    // Runs in_call on a thread held at in_step; meanwhile another thread's
    // SQLGetInfo waits until the host lets the call go on. The held thread's
    // step messages.
    std::vector<std::string> HoldAndAskForInformation(const char* in_step, const std::function<void()>& in_call)
    {
        StepHost host("A:");
        host.HoldAt(in_step);
        std::thread held(
            [&]()
            {
                host.Install();
                in_call();
                StepHost::Uninstall();
            });
        EXPECT_TRUE(host.WaitUntilHeld());
        SQLCHAR name[64] = {0};
        std::future<SQLRETURN> information =
            std::async(std::launch::async, [&]()
                       { return Api().SQLGetInfo(m_handles.m_dbc, SQL_DBMS_NAME, name, sizeof(name), nullptr); });
        EXPECT_EQ(std::future_status::timeout, information.wait_for(std::chrono::milliseconds(200)));
        host.Release();
        held.join();
        EXPECT_EQ(SQL_SUCCESS, information.get());
        // The log's own lock is met by whichever thread logs at the same moment as the other (the held call
        // on its way out, the information on its way in), more often where reading the clock is slow; it
        // orders nothing these tests ask about.
        std::vector<std::string> messages = host.Messages();
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [](const std::string& in_message)
                                      {
                                          const std::string log = "_LOG";
                                          return (in_message.size() >= log.size()) &&
                                                 (0 == in_message.compare(in_message.size() - log.size(),
                                                                          log.size(), log));
                                      }),
                       messages.end());
        return messages;
    }

    Handles m_handles;
};

}  // namespace

TEST_F(StepHostTest, AThreadReportsEachLockedAndCancelableStepOfItsCallsInOrder)
{
    StepHost host("T1:");
    host.Install();
    SQLHSTMT statement = AllocStatement();
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(statement, Text("UPDATE"), SQL_NTS));
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecute(statement)) << "no row changed";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(statement, Text("COLUMNS n INTEGER ROWS 1|2"), SQL_NTS));
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLBindCol(statement, 1, SQL_C_SLONG, &value, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(statement));
    EXPECT_EQ(1, value);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(statement));
    EXPECT_EQ(2, value);
    EXPECT_EQ(SQL_NO_DATA, Api().SQLFetch(statement));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCloseCursor(statement));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(statement, Text("COLUMNS n INTEGER ROWS 1"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFetch(statement));
    EXPECT_EQ(SQL_NO_DATA, Api().SQLMoreResults(statement));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER));

    // Binding and fetching take no steps; a run on the connection reports its claim of it.
    EXPECT_EQ(Prefixed("T1:", {"GetConnectionLock_SQLAllocHandle",  "FreeConnectionLock_SQLAllocHandle",
                               "GetConnectionLock_SQLPrepare",      "FreeConnectionLock_SQLPrepare",
                               "Starting_SQLExecute",               "GetConnectionLock_SQLExecute",
                               "SetCancelable_SQLExecute",          "FreeConnectionLock_SQLExecute",
                               "Starting_SQLExecDirect",            "GetConnectionLock_SQLExecDirect",
                               "SetCancelable_SQLExecDirect",       "FreeConnectionLock_SQLExecDirect",
                               "GetConnectionLock_SQLCloseCursor",  "FreeConnectionLock_SQLCloseCursor",
                               "Starting_SQLExecDirect",            "GetConnectionLock_SQLExecDirect",
                               "SetCancelable_SQLExecDirect",       "FreeConnectionLock_SQLExecDirect",
                               "GetConnectionLock_SQLMoreResults",  "FreeConnectionLock_SQLMoreResults",
                               "Placed_Teardown",                   "LookedForRuns_Teardown",
                               "GetConnectionLock_SQLFreeStmt",     "FreeConnectionLock_SQLFreeStmt",
                               "LookedForRuns_Teardown",            "Placed_Teardown",
                               "GetConnectionLock_SQLFreeHandle",   "Sealed_Teardown",
                               "FreeConnectionLock_SQLFreeHandle",  "Claimed_Run"}),
              host.Messages());
    EXPECT_EQ(std::string("T1:GetConnectionLock_SQLAllocHandle\0T1:FreeConnectionLock_SQLAllocHandle\0", 72),
              host.Bytes().substr(0, 72));
}

TEST_F(StepHostTest, AnAnswerOtherThanZeroEndsTheThreadsStepsForGood)
{
    StepHost host("T1:");
    host.AnswerWith(1);
    host.Install();
    SQLHSTMT statement = AllocStatement();
    EXPECT_EQ(-1, host.DriverSocket());
    EXPECT_TRUE(host.IsDriverEndClosed());
    // The calls go on as before, without reports.
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(statement, Text("UPDATE"), SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(std::vector<std::string>{"T1:GetConnectionLock_SQLAllocHandle"}, host.Messages());
}

TEST_F(StepHostTest, AThreadWithoutARecordReportsNothing)
{
    StepHost host("T1:");
    host.Install();
    std::thread other(
        [this]()
        {
            SQLHSTMT statement = AllocStatement();
            EXPECT_EQ(SQL_SUCCESS, Api().SQLPrepare(statement, Text("UPDATE"), SQL_NTS));
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, statement));
        });
    other.join();
    EXPECT_TRUE(host.Messages().empty());
    SQLCHAR name[64] = {0};
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, SQL_DBMS_NAME, name, sizeof(name), nullptr));
    EXPECT_TRUE(host.Messages().empty()) << "information takes no step";
}

// A thread held at a step inside the connection lock keeps the other threads'
// connection calls waiting until the host lets it go on. The catalog call's
// own outcome is the test data source's and does not matter here.
TEST_F(StepHostTest, AThreadHeldInsideTheConnectionLockHoldsTheOtherThreadsCalls)
{
    SQLHSTMT statement = AllocStatement();
    EXPECT_EQ(std::vector<std::string>({"A:Took_MetadataId", "A:Took_CatalogFilter",
                                        "A:GetConnectionLock_ExecuteCatalogFunction",
                                        "A:FreeConnectionLock_ExecuteCatalogFunction"}),
              HoldAndAskForInformation("GetConnectionLock_ExecuteCatalogFunction", [&]()
                                       { Api().SQLTables(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }));
    Api().SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// An execution holds its connection for its whole run, from before its
// statement's own frame to after it.
TEST_F(StepHostTest, AThreadHeldInsideAnExecutionHoldsTheOtherThreadsConnectionCalls)
{
    SQLHSTMT statement = AllocStatement();
    EXPECT_EQ(std::vector<std::string>({"A:Starting_SQLExecDirect", "A:GetConnectionLock_SQLExecDirect",
                                        "A:SetCancelable_SQLExecDirect",
                                        "A:FreeConnectionLock_SQLExecDirect"}),
              HoldAndAskForInformation(
                  "SetCancelable_SQLExecDirect",
                  [&]() { EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(statement, Text("UPDATE"), SQL_NTS)); }));
    Api().SQLFreeHandle(SQL_HANDLE_STMT, statement);
}
