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

class StepDirectLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_statement));
        m_host.Install();
    }

    void TearDown() override
    {
        StepHost::Uninstall();
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    }

    Handles m_handles;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    StepHost m_host{"T1:"};
};

}  // namespace

TEST_F(StepDirectLoadTest, AFailedExecutionStillReportsTheLockFreed)
{
    EXPECT_EQ(SQL_ERROR, Api().SQLExecute(m_statement));
    EXPECT_EQ((std::vector<std::string>{"T1:GetConnectionLock_SQLExecute", "T1:SetCancelable_SQLExecute",
                                        "T1:FreeConnectionLock_SQLExecute"}),
              m_host.Messages());
}

TEST_F(StepDirectLoadTest, AClosedCursorThatCannotCloseReportsOnlyTheLockTaken)
{
    EXPECT_EQ(SQL_ERROR, Api().SQLCloseCursor(m_statement));
    EXPECT_EQ("24000", ReadDiagRec(SQL_HANDLE_STMT, m_statement).m_state);
    EXPECT_EQ(std::vector<std::string>{"T1:GetConnectionLock_SQLCloseCursor"}, m_host.Messages());
}
