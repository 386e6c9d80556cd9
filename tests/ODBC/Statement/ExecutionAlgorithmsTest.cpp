// The root state's prepare, direct execution and row count, and the query managers they install.
#include "StatementTestSupport.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "ODBC/QueryManager/CatalogQueryManager.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/SQLQueryManager.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::ODBC::QueryManager;

// S1 with the root's shared algorithms opened to the test.
class AlgorithmState : public Orlek::ODBC::StatementState1
{
public:
    using StatementState1::StatementState1;

    // The converted text lives in a local vector, so the pointer is good only for the length of
    // the call. The length passed counts characters, not bytes: "UPDATE t" gives 8 though each
    // takes two or four bytes. Taking it from in_text holds for ASCII text only.
    SQLRETURN ExecDirect(const std::string& in_text)
    {
        std::vector<unsigned char> text = OdbcTest::ToSqlWChar(in_text);
        return DoExecDirect(reinterpret_cast<SQLWCHAR*>(text.data()),
                            static_cast<std::int32_t>(in_text.size()));
    }

    // The qualified call runs the root's algorithm itself, without virtual dispatch to an override
    // in a derived state. RowCount and NumParams do the same.
    Orlek::ODBC::StateResult Prepare(const std::string& in_text)
    {
        std::vector<unsigned char> text = OdbcTest::ToSqlWChar(in_text);
        return StatementState::SQLPrepareW(reinterpret_cast<SQLWCHAR*>(text.data()),
                                           static_cast<std::int32_t>(in_text.size()));
    }

    SQLRETURN Execute() { return DoExecute(); }
    void RowCount(std::int64_t* out_count) { StatementState::SQLRowCount(out_count); }
    void NumParams(std::int16_t* out_count) { StatementState::SQLNumParams(out_count); }
};

// Puts an AlgorithmState in place as the statement's current state, so that the algorithms work on
// a real statement and its query manager. m_state stays a plain pointer to that state; once a test
// has moved to another state it goes through Stmt().GetState() instead.
class ExecutionAlgorithmsTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        m_state = new AlgorithmState(Stmt());
        Stmt().TransitionState(Orlek::ODBC::NextState(m_state));
    }

    // The key of the refusal a call throws, or "none".
    template <typename Call>
    static std::string KeyOf(Call in_call)
    {
        // The result joins the state key and the message key with a space, so one comparison
        // checks both. Exceptions other than ErrorException pass through to the caller.
        try
        {
            in_call();
        }
        catch (Orlek::Support::ErrorException& e)
        {
            return std::to_string(e.GetStateKey()) + " " +
                   e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8);
        }
        return "none";
    }

    AlgorithmState* m_state = nullptr;
};

TEST_F(ExecutionAlgorithmsTest, ADirectExecutionKeepsItsManagerAndCountsItsRows)
{
    FakeDataSourceConfig::Get().m_results = {3};
    EXPECT_EQ(SQL_SUCCESS, m_state->ExecDirect("UPDATE t"));
    ASSERT_NE(nullptr, Stmt().GetQueryManager());
    EXPECT_FALSE(Stmt().GetPreparedBySQLPrepare());
    std::int64_t count = 0;
    m_state->RowCount(&count);
    EXPECT_EQ(3, count);
    // A null count pointer is allowed: nothing is written and no diagnostic record is added.
    m_state->RowCount(nullptr);
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount());
}

// The manager is gone after the failure, so a later row count cannot read from an execution that
// never finished. The exception itself reaches the caller unchanged.
TEST_F(ExecutionAlgorithmsTest, AFailingDirectExecutionDropsItsManager)
{
    FakeDataSourceConfig::Get().m_onExecute =
        [](const Orlek::Support::orlek_wstring&, Orlek::Support::IWarningListener*)
    { throw std::runtime_error("boom"); };
    EXPECT_THROW(m_state->ExecDirect("UPDATE t"), std::runtime_error);
    EXPECT_EQ(nullptr, Stmt().GetQueryManager());
}

// Both runs report 5 rows, and the manager's address is the same before and after them, which
// shows that executing again reuses what the prepare installed.
TEST_F(ExecutionAlgorithmsTest, APrepareRunsOnceAndExecutesAgainWithoutANewPrepare)
{
    FakeDataSourceConfig::Get().m_results = {5};
    const Orlek::ODBC::StateResult prepared = m_state->Prepare("UPDATE t");
    EXPECT_EQ(SQL_SUCCESS, prepared.m_result);
    EXPECT_FALSE(prepared.m_next) << "the families choose the next state";
    EXPECT_TRUE(Stmt().GetPreparedBySQLPrepare());
    QueryManager* manager = Stmt().GetQueryManager();
    ASSERT_NE(nullptr, manager);
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(SQL_SUCCESS, m_state->Execute());
        std::int64_t count = 0;
        m_state->RowCount(&count);
        EXPECT_EQ(5, count);
    }
    EXPECT_EQ(manager, Stmt().GetQueryManager());
}

TEST_F(ExecutionAlgorithmsTest, OutOfMemoryInPrepareIsAGeneralErrorAndLeavesNoManager)
{
    // The direct execution installs a manager first; without it, the null check after the failed
    // prepare would prove nothing.
    FakeDataSourceConfig::Get().m_results = {1};
    ASSERT_EQ(SQL_SUCCESS, m_state->ExecDirect("UPDATE t"));
    FakeDataSourceConfig::Get().m_onPrepare = [](const Orlek::Support::orlek_wstring&)
    { throw std::bad_alloc(); };
    // Only bad_alloc is translated, into a general error with its own message key. The
    // runtime_error further down has to come out as it was thrown.
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_GENERAL_ERROR) + " MemAllocErr",
              KeyOf([this]() { m_state->Prepare("SELECT 1"); }));
    EXPECT_EQ(nullptr, Stmt().GetQueryManager()) << "the old manager went before the prepare";
    FakeDataSourceConfig::Get().m_onPrepare = [](const Orlek::Support::orlek_wstring&)
    { throw std::runtime_error("boom"); };
    EXPECT_THROW(m_state->Prepare("SELECT 1"), std::runtime_error) << "other failures pass unchanged";
}

TEST_F(ExecutionAlgorithmsTest, ARowCountBeyondSixtyThreeBitsIsUnknownWithAWarning)
{
    // 2^63 is 9223372036854775808, one more than a signed 64-bit count can hold. The caller gets
    // -1 for unknown, and the warning carries the real number.
    Stmt().ReplaceQueryManager(std::unique_ptr<QueryManager>(new Orlek::ODBC::CatalogQueryManager(
        new Orlek::DSI::DSISimpleRowCountResult(std::uint64_t(1) << 63), Stmt())));
    std::int64_t count = 0;
    m_state->RowCount(&count);
    EXPECT_EQ(-1, count);
    ExpectStmtRecord(1, "01000", "SQLRowcountTruncation", {"9223372036854775808"});
}

// Three refusals in turn: no manager at all, a manager without a result, and a catalog manager
// asked for a query executor. The count starts at 7 so that the last check shows that a refused
// call writes nothing to it.
TEST_F(ExecutionAlgorithmsTest, RowCountsNeedAManagerWithAResult)
{
    std::int64_t count = 7;
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_GENERAL_ERROR) + " InvalidQueryMgr",
              KeyOf([&]() { m_state->RowCount(&count); }));
    Stmt().ReplaceQueryManager(
        std::unique_ptr<QueryManager>(new Orlek::ODBC::CatalogQueryManager(nullptr, Stmt())));
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_GENERAL_ERROR) + " InvalidExecResults",
              KeyOf([&]() { m_state->RowCount(&count); }));
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_GENERAL_ERROR) + " NoQueryExecutor",
              KeyOf([this]() { Stmt().GetQueryManager()->GetQueryExecutor(); }));
    EXPECT_EQ(7, count);
}

// Three parameters are bound but the query has two markers, so the answer must be 2: it comes from
// the prepared query and not from the bindings.
TEST_F(ExecutionAlgorithmsTest, TheParameterCountIsTheQuerysOwn)
{
    FakeDataSourceConfig::Get().m_numParamsFromMarkers = true;
    SQLINTEGER values[3] = {};
    for (SQLUSMALLINT parameter = 1; parameter <= 3; ++parameter)
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(parameter, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER,
                                                       0, 0, &values[parameter - 1], 0, nullptr));
    }
    ASSERT_EQ(SQL_SUCCESS, m_state->Prepare("UPDATE t SET a = ? WHERE b = ?").m_result);
    std::int16_t count = 0;
    m_state->NumParams(&count);
    EXPECT_EQ(2, count);
}

TEST_F(ExecutionAlgorithmsTest, EnteringS1DropsTheManager)
{
    FakeDataSourceConfig::Get().m_results = {1};
    ASSERT_EQ(SQL_SUCCESS, m_state->ExecDirect("UPDATE t"));
    // A fresh StatementState1 takes over, and entering it discards the manager of the direct
    // execution.
    Stmt().TransitionState(Orlek::ODBC::NextState(new Orlek::ODBC::StatementState1(Stmt())));
    EXPECT_EQ(nullptr, Stmt().GetQueryManager());
    std::int64_t count = 0;
    // Called through the statement's current state, so the state's own rule answers with a
    // function sequence error, where the root's algorithm would have reported InvalidQueryMgr.
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_FUNC_SQNCE_ERR) + " FuncSeqErr",
              KeyOf([&]() { Stmt().GetState().SQLRowCount(&count); }));
}

}  // namespace
