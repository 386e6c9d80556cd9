// Data at execution: values found in row order, text pieces pushed in chunks, refused pieces.
#include "StatementTestSupport.h"

#include "DSI/DSIException.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::DSI::Fake::FakeQueryExecutor;
using Orlek::ODBC::QueryExecutor;

// Runs a QueryExecutor against a fake data source with parameter values that are mostly handed
// over after execution has started, and checks what the data source receives. A test binds
// parameter 1 with SQL_DATA_AT_EXEC, starts the execution, then alternates GetNextNeedDataPtr,
// which moves to the next value and finishes the one before it, with PutData, which delivers a
// piece. The shared FakeDataSourceConfig is both the script and the record: tests set its modes
// and requests first, then read m_pushes for values sent in pieces and m_inputs for what the
// execution itself saw. CompleteExecution comes only after GetNextNeedDataPtr has returned null.
class DataAtExecutionTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        // The tests bind parameter 1 and no other, so the fake query has to report exactly one
        // parameter.
        FakeDataSourceConfig::Get().m_numParams = 1;
    }

    // Brings an executor to the point where it waits for data. The parameter has to be bound
    // before this is called, with a length that asks for data at execution, or Execute would not
    // return SQL_NEED_DATA.
    std::unique_ptr<QueryExecutor> Start()
    {
        std::unique_ptr<QueryExecutor> executor(QueryExecutor::CreateQueryExecutor(
            new FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")), Stmt()));
        executor->Reset();
        executor->CheckExecuteErrors();
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void; after a
        // failure here the test goes on with the executor.
        EXPECT_EQ(SQL_NEED_DATA, executor->Execute());
        return executor;
    }

    // A size of 0 sets no limit, so 120000 characters pass in the chunk test, while a size of 10
    // refuses the eleventh character. A failing ASSERT in here leaves only this helper, not the
    // calling test.
    void BindText(SQLULEN in_columnSize)
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                                       in_columnSize, 0, m_token, 0, &m_atExecution));
    }

    // The SQLSTATE of a refused piece.
    static std::string StateOf(QueryExecutor& io_executor, const void* in_data, SQLLEN in_length)
    {
        // The state key comes back as decimal text so that it can be compared with std::to_string
        // of a DIAG_ constant. Only ErrorException is turned into text; another exception type
        // escapes and fails the test.
        try
        {
            io_executor.PutData(const_cast<void*>(in_data), in_length);
        }
        catch (Orlek::Support::ErrorException& e)
        {
            return std::to_string(e.GetStateKey());
        }
        return "accepted";
    }

    const std::vector<Orlek::DSI::Fake::FakePush>& Pushes() { return FakeDataSourceConfig::Get().m_pushes; }

    // The binding stores the addresses of these two, not their values, and the length is read at
    // execution. They are members so that they outlive BindText. The address of m_token is also
    // what GetNextNeedDataPtr hands back to identify the parameter.
    char m_token[8] = {};
    SQLLEN m_atExecution = SQL_DATA_AT_EXEC;
};

// Three pieces of 40000 make 120000 bytes. After the second, 80000 are waiting, so one chunk of
// 65532 goes out and 14468 stay; the third raises that to 54468, still less than a chunk, and the
// next GetNextNeedDataPtr sends it.
TEST_F(DataAtExecutionTest, LongTextIsPushedInChunksAndTheRestAtTheNextParamData)
{
    BindText(0);
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    EXPECT_EQ(static_cast<void*>(m_token), executor->GetNextNeedDataPtr(hasValue));
    EXPECT_TRUE(hasValue);
    const std::string piece(40000, 'x');
    executor->PutData(const_cast<char*>(piece.data()), 40000);
    EXPECT_TRUE(Pushes().empty()) << "the first piece does not fill a chunk";
    executor->PutData(const_cast<char*>(piece.data()), 40000);
    ASSERT_EQ(1u, Pushes().size());
    EXPECT_EQ(65532u, Pushes()[0].m_bytes.size());
    executor->PutData(const_cast<char*>(piece.data()), 40000);
    EXPECT_EQ(1u, Pushes().size());
    // No parameter is left, so the pointer is null and hasValue false, but the call still has to
    // flush the remainder of the value just finished.
    EXPECT_EQ(nullptr, executor->GetNextNeedDataPtr(hasValue));
    EXPECT_FALSE(hasValue);
    ASSERT_EQ(2u, Pushes().size());
    EXPECT_EQ(54468u, Pushes()[1].m_bytes.size());
    EXPECT_EQ(1u, Pushes()[1].m_parameterSet);
}

// The null is accepted and pushed at once as the whole value. The integer that follows would be a
// second piece for the same parameter, which only character and binary data may have.
TEST_F(DataAtExecutionTest, PiecesThatCannotFollowAreRefused)
{
    SQLINTEGER number = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &number,
                                                   0, &m_atExecution));
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    // Moves to the first value, as SQLParamData must come before SQLPutData; PutData needs a
    // current parameter.
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_EQ("accepted", StateOf(*executor, nullptr, SQL_NULL_DATA));
    EXPECT_TRUE(Pushes().at(0).m_isNull);
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_NON_CHAR_BINARY_DATA_IN_PIECES),
              StateOf(*executor, &number, sizeof(number)))
        << "HY019: an integer comes in one piece";
}

// A data source that cannot take a default value refuses it when it is pushed.
class DefaultRefusingExecutor : public FakeQueryExecutor
{
public:
    DefaultRefusingExecutor() : FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")) {}

    // Throws before anything is forwarded, so a refused default leaves no push behind. The
    // parameter set and column 1 travel in the exception and are checked again as row and column
    // by the test below.
    void PushParamData(std::uint64_t in_parameterSet, Orlek::DSI::IParameterSource* in_source) override
    {
        if (in_source->IsInputDefaultValue())
        {
            throw Orlek::DSI::BadDefaultParamException(MSG_KEY("DefaultParamNotSupported"),
                                                       static_cast<std::int64_t>(in_parameterSet), 1);
        }
        FakeQueryExecutor::PushParamData(in_parameterSet, in_source);
    }
};

TEST_F(DataAtExecutionTest, ADefaultValueTheDataSourceRefusesIsTheApplicationsError)
{
    BindText(0);
    // Start() always builds a plain FakeQueryExecutor, so its steps are repeated here with the
    // refusing one.
    std::unique_ptr<QueryExecutor> executor(
        QueryExecutor::CreateQueryExecutor(new DefaultRefusingExecutor(), Stmt()));
    executor->Reset();
    executor->CheckExecuteErrors();
    ASSERT_EQ(SQL_NEED_DATA, executor->Execute());
    bool hasValue = false;
    executor->GetNextNeedDataPtr(hasValue);
    // StateOf would give the state key alone; this test also checks the message key, component,
    // row and column.
    try
    {
        executor->PutData(nullptr, SQL_DEFAULT_PARAM);
        ADD_FAILURE() << "the refusal was swallowed";
    }
    catch (Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(Orlek::Support::DIAG_INVALID_USE_OF_DEFAULT_PARAM, e.GetStateKey()) << "07S01";
        EXPECT_EQ(std::string("DefaultParamNotSupported"),
                  e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
        EXPECT_EQ(Orlek::Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(1, e.GetRowNumber());
        EXPECT_EQ(1, e.GetColumnNumber());
    }
}

// The null is pushed immediately and closes the value. "abc" must be neither sent nor kept in a
// buffer, so the count of pushes is still 1 after the call that would otherwise flush.
TEST_F(DataAtExecutionTest, TextAfterANullPieceIsRefused)
{
    BindText(0);
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_EQ("accepted", StateOf(*executor, nullptr, SQL_NULL_DATA));
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_ATTEMPT_TO_CONCAT_NULL), StateOf(*executor, "abc", 3))
        << "HY020";
    EXPECT_EQ(nullptr, executor->GetNextNeedDataPtr(hasValue)) << "no flush after a null piece";
    EXPECT_EQ(1u, Pushes().size());
}

TEST_F(DataAtExecutionTest, TextLongerThanTheParameterIsTruncationError)
{
    BindText(10);
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    executor->GetNextNeedDataPtr(hasValue);
    // One character over the limit: 11 sent against a size of 10. The test below covers the other
    // side of the boundary with exactly 10.
    EXPECT_EQ(std::to_string(Orlek::Support::DIAG_STR_RIGHT_TRUNC), StateOf(*executor, "0123456789A", 11))
        << "22001";
}

TEST_F(DataAtExecutionTest, ExactlyTheParameterLengthInOnePieceIsAccepted)
{
    BindText(10);
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_EQ("accepted", StateOf(*executor, "0123456789", 10));
    // Ten bytes do not fill a chunk, so they are sent only when this call finishes the value.
    executor->GetNextNeedDataPtr(hasValue);
    std::string sent;
    // The pushes are joined so that the check holds however many the value was split into.
    for (const Orlek::DSI::Fake::FakePush& push : Pushes())
    {
        sent += push.m_bytes;
    }
    EXPECT_EQ("0123456789", sent);
}

TEST_F(DataAtExecutionTest, ValuesComeInRowOrderSkippingIgnoredRows)
{
    char values[3][4] = {};
    SQLLEN lengths[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    SQLULEN processed = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_OPERATION_PTR, operations, 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    // The buffer length of 4 is also the step from one row's value to the next, and lengths holds
    // one entry per row.
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, values, 4, lengths));
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    EXPECT_EQ(static_cast<void*>(values), executor->GetNextNeedDataPtr(hasValue));
    EXPECT_EQ(1u, processed);
    executor->PutData(const_cast<char*>("a"), 1);
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_TRUE(hasValue);
    // The processed count jumps from 1 to 3 because it follows the row's position in the array,
    // ignored rows included.
    EXPECT_EQ(3u, processed);
    executor->PutData(const_cast<char*>("c"), 1);
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_FALSE(hasValue);
    ASSERT_EQ(2u, Pushes().size());
    EXPECT_EQ(1u, Pushes()[0].m_parameterSet);
    EXPECT_EQ("a", Pushes()[0].m_bytes);
    // Parameter sets are numbered for the data source without the ignored rows: row 3 of the
    // application arrives as set 2.
    EXPECT_EQ(2u, Pushes()[1].m_parameterSet);
    EXPECT_EQ("c", Pushes()[1].m_bytes);
}

}  // namespace

namespace
{

TEST_F(DataAtExecutionTest, AnArrayOfTextParametersReachesTheDataSourceRowByRow)
{
    char values[3][8] = {"one", "", "three"};
    // Three ways to give a length: up to the terminator, null, and an explicit 5 bytes. None asks
    // for data at execution, so Execute runs to the end at once and the values show up in
    // m_inputs, not in m_pushes.
    SQLLEN lengths[3] = {SQL_NTS, SQL_NULL_DATA, 5};
    SQLUSMALLINT statuses[3] = {};
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, values, 8, lengths));
    std::unique_ptr<QueryExecutor> executor(QueryExecutor::CreateQueryExecutor(
        new FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")), Stmt()));
    executor->Reset();
    executor->CheckExecuteErrors();
    EXPECT_EQ(SQL_SUCCESS, executor->Execute());
    const std::vector<Orlek::DSI::Fake::FakePush>& inputs = FakeDataSourceConfig::Get().m_inputs;
    ASSERT_EQ(3u, inputs.size());
    EXPECT_EQ("one", inputs[0].m_bytes);
    EXPECT_TRUE(inputs[1].m_isNull);
    EXPECT_EQ("three", inputs[2].m_bytes);
    EXPECT_EQ(3u, inputs[2].m_parameterSet);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
}

// A value sent in pieces must reach the data source once. After CompleteExecution the parameter is
// still listed in m_inputs, but with empty bytes, since its content is already in m_pushes.
TEST_F(DataAtExecutionTest, PushedValuesAreMarkedNotReadAgain)
{
    BindText(0);
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    executor->GetNextNeedDataPtr(hasValue);
    executor->PutData(const_cast<char*>("pushed"), 6);
    EXPECT_EQ(nullptr, executor->GetNextNeedDataPtr(hasValue));
    EXPECT_EQ(SQL_SUCCESS, executor->CompleteExecution());
    const std::vector<Orlek::DSI::Fake::FakePush>& inputs = FakeDataSourceConfig::Get().m_inputs;
    ASSERT_EQ(1u, inputs.size());
    EXPECT_TRUE(inputs[0].m_bytes.empty()) << "the value arrived as pushed data";
    EXPECT_EQ("pushed", Pushes().at(0).m_bytes);
}

}  // namespace

namespace
{

TEST_F(DataAtExecutionTest, AStreamingDataSourceAsksForTheValuesWhileItRuns)
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    config.m_pushedParamMode = 1;
    // Each pair is a parameter set and a parameter: the data source asks for parameter 1 of set 1,
    // then of set 2. These requests, made while it runs, lead the executor through the values.
    config.m_pushRequests = {{1, 1}, {2, 1}};
    char values[2][4] = {};
    SQLLEN lengths[2] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2), 0));
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, 0, values, 4, lengths));
    std::unique_ptr<QueryExecutor> executor = Start();
    bool hasValue = false;
    EXPECT_EQ(static_cast<void*>(values), executor->GetNextNeedDataPtr(hasValue));
    executor->PutData(const_cast<char*>("a"), 1);
    executor->GetNextNeedDataPtr(hasValue);
    EXPECT_TRUE(hasValue);
    executor->PutData(const_cast<char*>("b"), 1);
    EXPECT_EQ(nullptr, executor->GetNextNeedDataPtr(hasValue));
    EXPECT_FALSE(hasValue);
    EXPECT_EQ(SQL_SUCCESS, executor->CompleteExecution());
    ASSERT_EQ(2u, Pushes().size());
    EXPECT_EQ(1u, Pushes()[0].m_parameterSet) << "as the data source asked";
    EXPECT_EQ("a", Pushes()[0].m_bytes);
    EXPECT_EQ(2u, Pushes()[1].m_parameterSet);
    EXPECT_EQ("b", Pushes()[1].m_bytes);
}

// Only one parameter set is bound, so a request for set 3 cannot be met and Execute itself throws.
// Start() is no use here, as it expects SQL_NEED_DATA.
TEST_F(DataAtExecutionTest, AStreamingRequestOutOfOrderStopsTheExecution)
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    config.m_pushedParamMode = 1;
    config.m_pushRequests = {{3, 1}};  // set 3 does not exist
    BindText(0);
    std::unique_ptr<QueryExecutor> executor(QueryExecutor::CreateQueryExecutor(
        new FakeQueryExecutor(Orlek::Support::orlek_wstring("INSERT ?")), Stmt()));
    executor->Reset();
    EXPECT_THROW(executor->Execute(), Orlek::Support::ErrorException);
}

}  // namespace
