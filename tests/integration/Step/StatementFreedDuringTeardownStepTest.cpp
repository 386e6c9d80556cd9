// A statement freed on another thread after a teardown that covers it planned and before its marks
// stand: the teardown reads no statement of its plan that has gone (under AddressSanitizer such a read is
// a use after free), and goes through on what is left.
#include "integration/Step/FollowedCall.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace InterfaceTest;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine.
const std::chrono::seconds HANG_LIMIT(20);
// A free the manager lets through comes back far sooner; one it holds behind the teardown does not.
const milliseconds FREE_WAIT(2000);

struct PlannedTeardownCase
{
    const char* m_name;
    SQLSMALLINT m_handleType;
    // Reaches both statements through the connection, or through the explicit ARD both use.
    std::function<SQLRETURN(SQLHDBC, SQLHDESC)> m_teardown;
};

class StatementFreedDuringTeardownStepTest : public ::testing::TestWithParam<PlannedTeardownCase>
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        const bool isDescriptorFreed = (SQL_HANDLE_DESC == GetParam().m_handleType);
        if (isDescriptorFreed)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &m_descriptor));
        }
        for (SQLHSTMT* statement : {&m_kept, &m_freed})
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, statement));
            if (isDescriptorFreed)
            {
                ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(*statement, SQL_ATTR_APP_ROW_DESC, m_descriptor, 0));
            }
        }
    }

    Handles m_handles;
    SQLHDESC m_descriptor = SQL_NULL_HDESC;
    SQLHSTMT m_kept = SQL_NULL_HSTMT;
    SQLHSTMT m_freed = SQL_NULL_HSTMT;
};

}  // namespace

TEST_P(StatementFreedDuringTeardownStepTest, TheTeardownGoesThroughOnTheStatementsLeft)
{
    const PlannedTeardownCase& teardown = GetParam();
    const SQLHDBC dbc = m_handles.m_dbc;
    const SQLHDESC descriptor = m_descriptor;

    StepHost host("T:");
    host.HoldAt("Planned_Teardown");
    BoundedCall teardownCall =
        FollowedCall(host, [&teardown, dbc, descriptor]() { return teardown.m_teardown(dbc, descriptor); });
    ASSERT_TRUE(host.WaitUntilHeld());
    const SQLHSTMT freed = m_freed;
    BoundedCall freeCall([freed]() { return Api().SQLFreeHandle(SQL_HANDLE_STMT, freed); });
    const bool isFreeThrough = freeCall.WaitFor(FREE_WAIT);
    host.Release();
    ASSERT_TRUE(teardownCall.WaitFor(HANG_LIMIT)) << "the teardown never ended";
    ASSERT_TRUE(freeCall.WaitFor(HANG_LIMIT)) << "the statement's free never ended";
    m_freed = SQL_NULL_HSTMT;
    if (!isFreeThrough)
    {
        GTEST_SKIP() << ManagerName() << " holds the statement's free until the teardown of its "
                     << ((SQL_HANDLE_DBC == teardown.m_handleType) ? "connection" : "descriptor")
                     << " ends: the driver never sees the two at once";
    }
    EXPECT_EQ(SQL_SUCCESS, freeCall.Result());
    EXPECT_EQ(SQL_SUCCESS, teardownCall.Result())
        << ReadDiagRec(teardown.m_handleType, (SQL_HANDLE_DBC == teardown.m_handleType) ? SQLHANDLE(dbc)
                                                                                         : SQLHANDLE(descriptor))
               .m_message;
    if (SQL_HANDLE_DESC == teardown.m_handleType)
    {
        m_descriptor = SQL_NULL_HDESC;
        // The statement left is back on its own ARD.
        SQLHANDLE ard = SQL_NULL_HANDLE;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_kept, SQL_ATTR_APP_ROW_DESC, &ard, SQL_IS_POINTER, nullptr));
        EXPECT_NE(descriptor, ard);
    }
    else
    {
        m_kept = SQL_NULL_HSTMT;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Teardowns, StatementFreedDuringTeardownStepTest,
    ::testing::Values(PlannedTeardownCase{"Disconnect", SQL_HANDLE_DBC,
                                          [](SQLHDBC in_dbc, SQLHDESC) { return Api().SQLDisconnect(in_dbc); }},
                      PlannedTeardownCase{"FreeOfTheDescriptor", SQL_HANDLE_DESC,
                                          [](SQLHDBC, SQLHDESC in_descriptor)
                                          { return Api().SQLFreeHandle(SQL_HANDLE_DESC, in_descriptor); }}),
    [](const ::testing::TestParamInfo<PlannedTeardownCase>& in_info) { return std::string(in_info.param.m_name); });
