// A connection's records belong to the connection's calls: another thread's statement calls leave them.
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

class ConnectionRecordsStepTest : public ::testing::Test
{
protected:
    void SetUp() override { m_handles.Connect(); }

    SQLHSTMT AllocStatement()
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &statement));
        return statement;
    }

    Handles m_handles;
};

}  // namespace

// One statement is held at the end of a call (busy, without the connection's lock), so the disconnect is
// refused; then the other statements run every call that takes the connection's lock on the statement's
// behalf. The refusal is still there to read, once, after each.
TEST_F(ConnectionRecordsStepTest, AStatementsCallsLeaveARefusedDisconnectsRecord)
{
    SQLHSTMT busy = AllocStatement();
    SQLHSTMT running = AllocStatement();
    SQLHSTMT catalog = AllocStatement();
    StepHost host("A:");
    host.HoldAt("FreeConnectionLock_SQLFreeStmt");
    std::thread held(
        [&]()
        {
            host.Install();
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(busy, SQL_CLOSE));
            StepHost::Uninstall();
        });
    ASSERT_TRUE(host.WaitUntilHeld());

    struct Case
    {
        const char* name;
        SQLRETURN (*call)(SQLHSTMT, SQLHSTMT);
    };
    const Case cases[] = {
        {"SQLExecDirect", [](SQLHSTMT in_running, SQLHSTMT)
         { return Api().SQLExecDirect(in_running, Text("UPDATE"), SQL_NTS); }},
        {"SQLExecute",
         [](SQLHSTMT in_running, SQLHSTMT)
         {
             Api().SQLFreeStmt(in_running, SQL_CLOSE);
             Api().SQLPrepare(in_running, Text("UPDATE"), SQL_NTS);
             return Api().SQLExecute(in_running);
         }},
        {"SQLTables", [](SQLHSTMT, SQLHSTMT in_catalog)
         { return Api().SQLTables(in_catalog, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SQL_ERROR, Api().SQLDisconnect(m_handles.m_dbc));
        const SQLRETURN result = c.call(running, catalog);
        EXPECT_TRUE(SQL_SUCCEEDED(result) || (SQL_NO_DATA == result)) << result;
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc);
        EXPECT_EQ(SQL_SUCCESS, record.m_result);
        EXPECT_TRUE(("HY010" == record.m_state) || ("S1010" == record.m_state)) << record.m_state;
        EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_DBC, m_handles.m_dbc));
    }

    host.Release();
    held.join();
    Api().SQLFreeHandle(SQL_HANDLE_STMT, catalog);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, running);
    Api().SQLFreeHandle(SQL_HANDLE_STMT, busy);
}
