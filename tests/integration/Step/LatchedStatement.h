// A connected statement of the fake data source and a latch of its own that its executions can wait on,
// for the step tests that hold a run while another thread calls: opened in a test's SetUp, released in its
// TearDown, where whatever the test left waiting is let go before the statement is freed.
#ifndef INTEGRATION_STEP_LATCHEDSTATEMENT_H
#define INTEGRATION_STEP_LATCHEDSTATEMENT_H

#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace StepTest
{

struct LatchedStatement
{
    // Connects, allocates the statement and closes a latch named after in_name and the process.
    void Open(const std::string& in_name)
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, InterfaceTest::Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_statement));
        m_latch = InterfaceTest::FilesFolder() + "/latch-" + in_name + "-" + std::to_string(::getpid());
        Orlek::DSI::Fake::FakeExecutionLatch::Close(m_latch);
    }

    // Stops following the driver's steps, lets a latched run end and frees the statement (unless the test
    // freed it and set it to SQL_NULL_HSTMT); nothing when Open never ran.
    void Release()
    {
        StepHost::Uninstall();
        if (m_latch.empty())
        {
            return;
        }
        Orlek::DSI::Fake::FakeExecutionLatch::Open(m_latch);
        if (SQL_NULL_HSTMT != m_statement)
        {
            InterfaceTest::Api().SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        }
        Orlek::DSI::Fake::FakeExecutionLatch::Close(m_latch);
    }

    InterfaceTest::Handles m_handles;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::string m_latch;
};

}  // namespace StepTest

#endif
