// Execution held on the fake's latch, with the driver loaded alone: polling, refusals meanwhile, cancel from another thread.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A statement of the test data source and a latch of its own; a latched
// query answers a row count of 0, which is SQL_NO_DATA.
class DirectLoadConcurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_stmt));
        m_latch = FilesFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".latch";
        FakeExecutionLatch::Close(m_latch);
        m_query = FakeExecutionLatch::QueryFor(m_latch);
    }

    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        Poll([this]() { return ExecDirect(); });
        Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        FakeExecutionLatch::Close(m_latch);
    }

    SQLRETURN ExecDirect()
    {
        return Api().SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(m_query.c_str())), SQL_NTS);
    }

    void EnableAsync()
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    Handles m_handles;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::string m_latch;
    std::string m_query;
};

}  // namespace

TEST_F(DirectLoadConcurrencyTest, ADirectExecutionAnswersStillExecutingUntilReleased)
{
    EnableAsync();
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());

    // Another function's call while the run goes: refused with its record, beside the run's.
    EXPECT_EQ(SQL_ERROR, Api().SQLFetch(m_stmt));
    EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ(SQL_ERROR, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    EXPECT_EQ(SQL_ERROR, Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);

    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return ExecDirect(); }));
    // Collected: the next call starts a new execution.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return ExecDirect(); }));
    SQLUINTEGER mode = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetInfo(m_handles.m_dbc, SQL_ASYNC_MODE, &mode, sizeof(mode), nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AM_STATEMENT), mode);
}

TEST_F(DirectLoadConcurrencyTest, APreparedExecutionPendsWhileItsPrepareDoesNot)
{
    EnableAsync();
    SQLCHAR* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(m_query.c_str()));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, text, SQL_NTS));
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecute(m_stmt));
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    EXPECT_EQ(SQL_ERROR, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE,
                                               reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    // Refused beside the run, as any call but its polls, also for an attribute the preparation fixed.
    EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return Api().SQLExecute(m_stmt); }));
}

TEST_F(DirectLoadConcurrencyTest, ACancelFromAnotherThreadEndsASynchronousRun)
{
    std::future<SQLRETURN> run = std::async(std::launch::async, [this]() { return ExecDirect(); });
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
    ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(SQL_ERROR, run.get());
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HY008", record.m_state);
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
}
