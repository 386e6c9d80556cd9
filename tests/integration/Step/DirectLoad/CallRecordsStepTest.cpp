// A call's records are its caller's until the call returns: an execution on another thread that claims
// the same statement meanwhile, and clears its records before it waits for the statement's locks, leaves
// those of the call still in the driver (held at its step point after it posted its failure). Only with the
// driver loaded alone: both managers answer SQLCloseCursor without a cursor themselves.
#include "integration/Step/FollowedCall.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace InterfaceTest;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check; the calls take milliseconds.
const std::chrono::seconds HANG_LIMIT(20);

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

struct ExecutionCase
{
    const char* m_name;
    // The execution's step point once it cleared the records and before it waits for the locks.
    const char* m_started;
    std::function<SQLRETURN(SQLHSTMT)> m_prepare;
    std::function<SQLRETURN(SQLHSTMT)> m_execute;
};

void PrintTo(const ExecutionCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

class CallRecordsStepTest : public ::testing::TestWithParam<ExecutionCase>
{
protected:
    void SetUp() override
    {
        m_handles.Connect();
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &m_statement));
    }

    void TearDown() override { Api().SQLFreeHandle(SQL_HANDLE_STMT, m_statement); }

    Handles m_handles;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

}  // namespace

// SQLCloseCursor without a cursor fails with 24000 and is held once it posted it, with the statement's
// locks; the execution begins meanwhile and is held once it cleared. The close's 24000 is still there once
// it returned; the execution then runs.
TEST_P(CallRecordsStepTest, AFailedCallStillInTheDriverKeepsItsRecordFromAnExecutionsClear)
{
    const SQLHSTMT statement = m_statement;
    const ExecutionCase& execution = GetParam();
    ASSERT_TRUE(SQL_SUCCEEDED(execution.m_prepare(statement)));
    StepHost closeHost("C:");
    closeHost.HoldAt("FreeConnectionLock_SQLCloseCursor");
    BoundedCall close = FollowedCall(closeHost, [statement]() { return Api().SQLCloseCursor(statement); });
    ASSERT_TRUE(closeHost.WaitUntilHeld());
    StepHost executionHost("E:");
    executionHost.HoldAt(execution.m_started);
    BoundedCall executed = FollowedCall(executionHost, [statement, execution]() { return execution.m_execute(statement); });
    ASSERT_TRUE(executionHost.WaitUntilHeld());

    closeHost.Release();
    ASSERT_TRUE(close.WaitFor(HANG_LIMIT));
    ASSERT_EQ(SQL_ERROR, close.Result());
    std::string states;
    for (SQLSMALLINT record = 1; record <= 4; ++record)
    {
        const DiagRecord read = ReadDiagRec(SQL_HANDLE_STMT, m_statement, record);
        if (SQL_SUCCESS != read.m_result)
        {
            break;
        }
        states += read.m_state + " ";
    }
    EXPECT_NE(std::string::npos, states.find("24000")) << "the close's records: " << states;

    executionHost.Release();
    ASSERT_TRUE(executed.WaitFor(HANG_LIMIT));
    EXPECT_EQ(SQL_SUCCESS, executed.Result());
}

INSTANTIATE_TEST_SUITE_P(
    EachExecution, CallRecordsStepTest,
    ::testing::Values(
        ExecutionCase{"ExecDirect", "Starting_SQLExecDirect", [](SQLHSTMT) { return SQLRETURN(SQL_SUCCESS); },
                      [](SQLHSTMT in_statement)
                      { return Api().SQLExecDirect(in_statement, Text("COLUMNS n INTEGER ROWS 1"), SQL_NTS); }},
        ExecutionCase{"Execute", "Starting_SQLExecute",
                      [](SQLHSTMT in_statement)
                      { return Api().SQLPrepare(in_statement, Text("COLUMNS n INTEGER ROWS 1"), SQL_NTS); },
                      [](SQLHSTMT in_statement) { return Api().SQLExecute(in_statement); }}),
    [](const ::testing::TestParamInfo<ExecutionCase>& in_info) { return std::string(in_info.param.m_name); });
