// The query executor: parameter counts, zero-row results, failed parameter arrays and the executor kinds.
#include "StatementTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <stdexcept>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeQueryExecutor;
using Orlek::ODBC::QueryExecutor;

class QueryExecutorTest : public OdbcTest::StatementTest
{
protected:
    // Builds an executor for the fixture's statement over a fresh fake. Tests that need special
    // results, statuses or failures set the fake configuration before calling this.
    std::unique_ptr<QueryExecutor> Make(const char* in_query = "SELECT 1")
    {
        return std::unique_ptr<QueryExecutor>(QueryExecutor::CreateQueryExecutor(
            new FakeQueryExecutor(Orlek::Support::orlek_wstring(in_query)), Stmt()));
    }

    // Runs the three steps in the order an execution needs. Starting with Reset lets the same
    // executor run a second time, as the zero row count test does.
    SQLRETURN Run(QueryExecutor& io_executor)
    {
        io_executor.Reset();
        io_executor.CheckExecuteErrors();
        return io_executor.Execute();
    }

    void SetConnectionProperty(Orlek::DSI::DSIConnPropertyKey in_key, std::uint32_t in_value)
    {
        Conn().GetDSIConnection().SetProperty(
            in_key, Orlek::Support::AttributeData::MakeNewUInt32AttributeData(in_value));
    }
};

TEST_F(QueryExecutorTest, BoundParametersAreNotSentToAQueryWithoutParameters)
{
    SQLINTEGER value = 0;
    // Data at execution makes a mistake visible: if the bound parameter were sent, the execution
    // would stop and ask for its value.
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value,
                                                   0, &atExecution));
    std::unique_ptr<QueryExecutor> executor = Make();
    // One parameter is bound, but "SELECT 1" has no marker, so the count is 0.
    EXPECT_EQ(0, executor->GetNumParams());
    EXPECT_EQ(SQL_SUCCESS, Run(*executor)) << "never SQL_NEED_DATA";
    ASSERT_NE(nullptr, executor->GetCurrentResult());
    EXPECT_EQ(Orlek::DSI::RESULT_SET, executor->GetCurrentResult()->GetResultType());

    // The value 2 is bit 1, counting from 0. The executor already exists, so this also shows that
    // the property is consulted after creation.
    SetConnectionProperty(Orlek::DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT, 2);
    EXPECT_EQ(1, executor->GetNumParams()) << "bit 1 sends the bound count";
}

TEST_F(QueryExecutorTest, ZeroRowCountsAreNoDataUnderOdbc3AndSuccessUnderOdbc2)
{
    // An entry of zero or more is a row count, and -1 stands for a result set.
    FakeDataSourceConfig::Get().m_results = {0};
    std::unique_ptr<QueryExecutor> executor = Make("UPDATE");
    EXPECT_EQ(SQL_NO_DATA, Run(*executor));
    // The marker 99 proves that GetRowCount really writes the zero.
    std::uint64_t rows = 99;
    ASSERT_NE(nullptr, executor->GetCurrentResult()) << "the executor stands for the zero count";
    EXPECT_TRUE(executor->GetCurrentResult()->GetRowCount(rows));
    EXPECT_EQ(0u, rows);
    EXPECT_FALSE(executor->MoveToNextResult());

    // The version changes under an existing executor, and the next run follows it: the same zero
    // count becomes SQL_SUCCESS.
    Conn().GetParentEnvironment()->GetAttributes()->SetAttribute(
        SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    EXPECT_EQ(SQL_SUCCESS, Run(*executor));
}

TEST_F(QueryExecutorTest, LeadingZeroCountsStandBeforeTheFirstRealResult)
{
    FakeDataSourceConfig::Get().m_results = {0, 0, 5, -1};
    std::unique_ptr<QueryExecutor> executor = Make("UPDATE");
    // Zero counts alone would give SQL_NO_DATA, but here a real result follows them. The results
    // are then walked in order: 0, 0, 5, the result set, the end.
    EXPECT_EQ(SQL_SUCCESS, Run(*executor));
    std::uint64_t rows = 99;
    ASSERT_TRUE(executor->GetCurrentResult()->GetRowCount(rows));
    EXPECT_EQ(0u, rows);
    ASSERT_TRUE(executor->MoveToNextResult());
    ASSERT_TRUE(executor->GetCurrentResult()->GetRowCount(rows));
    EXPECT_EQ(0u, rows);
    ASSERT_TRUE(executor->MoveToNextResult());
    ASSERT_TRUE(executor->GetCurrentResult()->GetRowCount(rows));
    EXPECT_EQ(5u, rows);
    ASSERT_TRUE(executor->MoveToNextResult());
    EXPECT_EQ(Orlek::DSI::RESULT_SET, executor->GetCurrentResult()->GetResultType());
    EXPECT_FALSE(executor->MoveToNextResult());
    // Moving past the last result leaves no current one, so callers must check for null.
    EXPECT_EQ(nullptr, executor->GetCurrentResult());
}

TEST_F(QueryExecutorTest, AnArrayInWhichEverySetFailedIsAnErrorUnlessTheDataSourceSaysOtherwise)
{
    struct Case
    {
        const char* name;
        // A bit mask: 2 sets bit 1 and 4 sets bit 2. With three failed sets, bit 1 alone turns the
        // error into success.
        std::uint32_t behaviour;
        SQLRETURN expected;
    };
    const Case cases[] = {
        {"default", 0, SQL_ERROR},
        {"bit 1: multi-set failures are no error", 2, SQL_SUCCESS},
        {"bit 2 alone does not cover several sets", 4, SQL_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both buffers last for one pass of the loop, so their addresses are registered again each
        // time; otherwise the next execution would write through dangling pointers.
        SQLUSMALLINT statuses[3] = {};
        SQLULEN processed = 99;
        ASSERT_EQ(SQL_SUCCESS,
                  Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
        FakeDataSourceConfig::Get().m_setStatuses = {Orlek::DSI::DSI_PARAM_SET_ERROR,
                                                     Orlek::DSI::DSI_PARAM_SET_ERROR,
                                                     Orlek::DSI::DSI_PARAM_SET_ERROR};
        SetConnectionProperty(Orlek::DSI::DSI_CONN_PARAM_SET_FAILURE_BEHAVIOUR, c.behaviour);
        std::unique_ptr<QueryExecutor> executor = Make();
        EXPECT_EQ(c.expected, Run(*executor));
        // The sets are counted and marked whatever the return code: a failed first set does not
        // stop the other two, and success does not hide the error statuses.
        EXPECT_EQ(3u, processed);
        EXPECT_EQ(SQL_PARAM_ERROR, statuses[2]);
    }
}

TEST_F(QueryExecutorTest, AnExecutionWhoseOnlySetFailedInSilenceAnswersAnErrorWithARecord)
{
    // A single status is enough, since the parameter set size is left at its default of 1.
    FakeDataSourceConfig::Get().m_setStatuses = {Orlek::DSI::DSI_PARAM_SET_ERROR};
    std::unique_ptr<QueryExecutor> executor = Make();
    ASSERT_EQ(SQL_ERROR, Run(*executor));
    // An application that gets SQL_ERROR looks for a record to explain it, so exactly one must be
    // there even though the failed set brought no message.
    ASSERT_TRUE(Stmt().GetDiagManager().HasOwnError()) << "an error without a record";
    EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount());
}

TEST_F(QueryExecutorTest, APushedParameterModeOtherThanClassicOrStreamingIsRefused)
{
    FakeDataSourceConfig::Get().m_pushedParamMode = 2;
    // The refusal comes at creation, so no executor exists to be run in an unknown mode.
    EXPECT_THROW(Make(), Orlek::Support::ErrorException);
    try
    {
        // A second attempt is needed because EXPECT_THROW discards the exception, and the message
        // key is checked on it.
        Make();
    }
    catch (Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(std::string("InvalidQueryMgr"),
                  e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
    }
}

TEST_F(QueryExecutorTest, AFailingStopRequestReachesTheCallerWithoutEndingTheProcess)
{
    FakeDataSourceConfig::Get().m_failCancelExecute = true;
    std::unique_ptr<QueryExecutor> executor = Make();
    // An exception leaving a noexcept function would call std::terminate, so each function between
    // the data source and this caller must let it pass.
    EXPECT_THROW(executor->CancelExecute(true), std::runtime_error);
}

}  // namespace
