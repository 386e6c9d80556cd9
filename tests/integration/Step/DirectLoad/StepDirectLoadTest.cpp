// Step reports of calls that fail in the driver, which a driver manager would refuse before it.
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InterfaceTest;
using StepTest::StepHost;

namespace
{

// ODBC declares statement text as a non-const SQLCHAR*, so a literal needs both casts.
SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

class StepDirectLoadTest : public ::testing::Test
{
protected:
    // The host is installed last: the tests compare the whole message list, and steps of the
    // connect or of this allocation would otherwise be able to enter it.
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_statement));
        m_host.Install();
    }

    void TearDown() override
    {
        // Uninstalled before the free, while m_host still exists, so the teardown's own steps are
        // not followed.
        StepHost::Uninstall();
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    }

    Handles m_handles;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    StepHost m_host{"T1:"};
};

}  // namespace

// The statement was never prepared, so the execution fails after it has become cancelable; the
// lock's release must still be the last step.
TEST_F(StepDirectLoadTest, AFailedExecutionStillReportsTheLockFreed)
{
    EXPECT_EQ(SQL_ERROR, Api().SQLExecute(m_statement));
    EXPECT_EQ((std::vector<std::string>{"T1:Starting_SQLExecute", "T1:GetConnectionLock_SQLExecute", "T1:SetCancelable_SQLExecute",
                                        "T1:LookedForRun_Failure", "T1:FreeConnectionLock_SQLExecute"}),
              m_host.Messages());
}

TEST_F(StepDirectLoadTest, AClosedCursorThatCannotCloseStillReportsTheLockFreed)
{
    EXPECT_EQ(SQL_ERROR, Api().SQLCloseCursor(m_statement));
    // Read with the host still installed: the exact list below also shows that reading a record
    // reports no step.
    EXPECT_EQ("24000", ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state);
    EXPECT_EQ((std::vector<std::string>{"T1:GetConnectionLock_SQLCloseCursor", "T1:LookedForRun_Failure",
                                        "T1:FreeConnectionLock_SQLCloseCursor"}),
              m_host.Messages());
}

// The host keeps messages across calls, so the list holds four steps of the execution that
// succeeds, then three of the refused prepare. Only the refused call reports LookedForRun_Failure.
TEST_F(StepDirectLoadTest, APrepareRefusedOverAnOpenCursorStillReportsTheLockFreed)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_statement, Text("COLUMNS n INTEGER ROWS 1"), SQL_NTS));
    EXPECT_EQ(SQL_ERROR, Api().SQLPrepare(m_statement, Text("UPDATE"), SQL_NTS));
    EXPECT_EQ("24000", ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state);
    EXPECT_EQ(
        (std::vector<std::string>{"T1:Starting_SQLExecDirect", "T1:GetConnectionLock_SQLExecDirect",
                                  "T1:SetCancelable_SQLExecDirect",
                                  "T1:FreeConnectionLock_SQLExecDirect", "T1:GetConnectionLock_SQLPrepare",
                                  "T1:LookedForRun_Failure", "T1:FreeConnectionLock_SQLPrepare"}),
        m_host.Messages());
}

TEST_F(StepDirectLoadTest, AnAllocationRefusedByTheConnectionReportsOnlyTheLockTaken)
{
    // Never connected, hence 08003. The host follows this thread's calls, not one connection, so
    // it hears this handle's step too.
    Handles unconnected;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_ERROR, Api().SQLAllocHandle(SQL_HANDLE_STMT, unconnected.m_dbc, &statement));
    EXPECT_EQ("08003", ReadDiagRec(SQL_HANDLE_DBC, unconnected.m_dbc).m_state);
    EXPECT_EQ(std::vector<std::string>{"T1:GetConnectionLock_SQLAllocHandle"}, m_host.Messages());
}
