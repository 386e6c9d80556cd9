// Output and input/output parameters: what a data source writes reaches the application's buffers, set by
// set.
#include "StatementTestSupport.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "Support/SqlData.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;

// Results of a data source that delivers one row count per parameter set
// while the results are read, writing that set's output (100 times the set
// number) and its status just before.
class PendingResults : public Orlek::DSI::IQueryExecutor::Results
{
public:
    // False tells the driver that the number of results is not known beforehand, so it has to call
    // Next until that returns null.
    bool GetResultsCount(std::uint64_t&) override { return false; }
    bool GetSourceParameterSet(std::uint64_t&) const override { return false; }
    // One call serves one parameter set. It advances the output iterator, fills that set's output
    // cells, sets its status and hands back a row count of 1.
    Orlek::DSI::IResult* Next(Orlek::Support::IWarningListener&, Orlek::DSI::IParameterSetIter& io_outputs,
                              Orlek::DSI::IParameterSetStatusSet& io_statuses) override
    {
        // The advance comes first because the iterator starts before the first set. With two sets
        // the third call finds nothing more, and the null result ends the results.
        if (!io_outputs.Next())
        {
            return nullptr;
        }
        // Set numbers start at 1, so the first set gets 100 and the second 200.
        const std::uint64_t set = io_outputs.GetParameterSetIndex();
        std::vector<Orlek::DSI::IParameterSource*> sources;
        io_outputs.GetParameterSet()->GetParamSources(sources);
        for (Orlek::DSI::IParameterSource* source : sources)
        {
            Orlek::Support::SqlData& value = *source->GetSqlDataForOutput();
            const std::int32_t number = static_cast<std::int32_t>(100 * set);
            // Four bytes are copied straight into the cell, so this class only suits parameters
            // whose SQL type is a 4-byte integer, as SQL_INTEGER is.
            std::memcpy(value.GetBuffer(), &number, sizeof(number));
            // The null flag is separate from the bytes. It is cleared here so that the copied
            // number counts as the value.
            value.SetNull(false);
        }
        io_statuses.SetStatus(set, Orlek::DSI::DSI_PARAM_SET_SUCCESS);
        // The list owns each result and the caller gets a bare pointer. Since the list holds
        // pointers, its growth does not move earlier results, which stay valid as long as this
        // object does.
        m_results.emplace_back(new Orlek::DSI::DSISimpleRowCountResult(1));
        return m_results.back().get();
    }

private:
    std::vector<std::unique_ptr<Orlek::DSI::IResult>> m_results;
};

// Stands in for a data source whose Execute leaves outputs and statuses alone, so that everything
// the application sees must come from reading the results afterwards.
class PendingOutputsExecutor : public Orlek::DSI::Fake::FakeQueryExecutor
{
public:
    PendingOutputsExecutor() : FakeQueryExecutor(Orlek::Support::orlek_wstring("CALL")) {}

    void Execute(Orlek::Support::IWarningListener*, Orlek::DSI::IParameterSetIter*,
                 Orlek::DSI::IParameterSetIter*, Orlek::DSI::IParameterSetStatusSet*) override
    {
    }
    // Reports that results are to come and gives the caller a new object that is not kept here.
    Results* GetResults(Result& out_result) override
    {
        out_result = RESULT_MORE_RESULTS;
        return new PendingResults();
    }
    using FakeQueryExecutor::GetResults;
};

class OutputParameterTest : public OdbcTest::StatementTest
{
protected:
    // Wraps SQLBindParameter for the tests below. The decimal digits are fixed at 0, and the
    // column size moves to the end so that integer parameters can leave it out, while the text
    // parameters give it.
    SQLRETURN Bind(SQLUSMALLINT in_parameter, SQLSMALLINT in_direction, SQLSMALLINT in_cType,
                   SQLSMALLINT in_sqlType, void* in_value, SQLLEN in_bufferLength, SQLLEN* io_indicator,
                   SQLULEN in_columnSize = 0)
    {
        return Stmt().SQLBindParameter(in_parameter, in_direction, in_cType, in_sqlType, in_columnSize, 0,
                                       in_value, in_bufferLength, io_indicator);
    }

    // The assertion sits in a void helper, so a failure marks the test as failed but returns only
    // from here, and the test body goes on.
    void SetStmtAttr(SQLINTEGER in_attribute, SQLPOINTER in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(in_attribute, in_value, 0));
    }
};

// The value starts at -1 and the indicator at 0, so 42 and 4 can only be there if the driver wrote
// both. The buffer length of 0 does no harm because a fixed-length C type has its own size.
TEST_F(OutputParameterTest, AnIntegerOutputReachesTheBufferWithItsLength)
{
    SQLINTEGER value = -1;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, &value, 0, &indicator));
    // The statement text scripts the fake data source: it names each parameter's direction and
    // type, followed by the output to deliver.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS OUT INTEGER 42"));
    EXPECT_EQ(42, value);
    EXPECT_EQ(4, indicator);
}

// The script's {1} is replaced by the value received for parameter 1, so "abc" comes back as
// "[abc]", which proves that the input was read before the buffer was overwritten.
TEST_F(OutputParameterTest, AnInputOutputParameterIsReadAndThenOverwritten)
{
    char text[20] = "abc";
    // One variable serves both ways: going in it says that the text ends at its zero byte, coming
    // out it holds the output's length, 5 for "[abc]".
    SQLLEN length = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS,
              Bind(1, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, text, sizeof(text), &length, 19));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS INOUT VARCHAR(19) [{1}]"));
    EXPECT_STREQ("[abc]", text);
    EXPECT_EQ(5, length);
}

// Of the 5 bytes one goes to the terminator, so "abcd" is kept. The length still reports all 10
// characters, from which an application can tell how large a buffer it needs.
TEST_F(OutputParameterTest, ALongTextIsCutWithAWarningAndItsFullLength)
{
    char text[5] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Bind(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, text, sizeof(text), &length, 20));
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ExecDirect("PARAMS OUT VARCHAR(20) abcdefghij"));
    ExpectStmtRecord(1, "01004", "StrRightTruncWarn");
    EXPECT_STREQ("abcd", text);
    EXPECT_EQ(10, length);
}

// A NULL can be reported only through the indicator. With one, execution succeeds and the
// indicator becomes SQL_NULL_DATA; without one there is no place to report it and execution fails
// with 22002.
TEST_F(OutputParameterTest, ANullOutputNeedsAnIndicator)
{
    SQLINTEGER value = 7;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, &value, 0, &indicator));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS OUT INTEGER NULL"));
    EXPECT_EQ(SQL_NULL_DATA, indicator);

    // Binding parameter 1 again replaces the earlier binding, so the only difference from the
    // first half is the absent indicator.
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, &value, 0, nullptr));
    EXPECT_EQ(SQL_ERROR, ExecDirect("PARAMS OUT INTEGER NULL"));
    ExpectStmtRecord(1, "22002", "NullIndPtrNotSupplied");
}

// The same binding is executed twice and only the indicator's content changes, which shows that it
// is read at execution and not when the parameter is bound.
TEST_F(OutputParameterTest, ANullBufferTakesNothingWhenItsIndicatorSaysNullAndIsRefusedOtherwise)
{
    // The start value 99 is neither of the statuses expected below, so the first check proves that
    // the driver wrote it.
    SQLUSMALLINT status = 99;
    SetStmtAttr(SQL_ATTR_PARAM_STATUS_PTR, &status);
    SQLLEN indicator = SQL_NULL_DATA;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, nullptr, 0, &indicator));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS OUT INTEGER 42"));
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    EXPECT_EQ(SQL_PARAM_SUCCESS, status);

    // An indicator of 0 no longer declares the value NULL, so the missing buffer is an error. The
    // status array must show the failure as well as the return code.
    indicator = 0;
    EXPECT_EQ(SQL_ERROR, ExecDirect("PARAMS OUT INTEGER 42"));
    ExpectStmtRecord(1, "HY090", "InvalidStrOrBuffLen");
    EXPECT_EQ(SQL_PARAM_ERROR, status);
}

// Without an indicator the value cannot be NULL, so the driver must leave the input alone when the
// script has no output. In the second script the digit 1 follows the value 17, which makes 171.
TEST_F(OutputParameterTest, AnInputOutputValueWithoutIndicatorStaysWhenTheDataSourceGivesNoOutput)
{
    SQLINTEGER value = 17;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, &value, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS INOUT INTEGER"));
    EXPECT_EQ(17, value);
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS INOUT INTEGER {1}1"));
    EXPECT_EQ(171, value);
}

// The output text is the input, a 0 and the set number. Row 1 gives 7, 0, 1 or 701. Row 3 gives 9,
// 0, 2 or 902, because the ignored row 2 takes no set number.
TEST_F(OutputParameterTest, EachSetOfAnArrayGetsItsOwnOutputAndIgnoredRowsStayUntouched)
{
    SQLINTEGER inputs[3] = {7, 8, 9};
    SQLINTEGER outputs[3] = {-1, -1, -1};
    SQLLEN indicators[3] = {0, 0, 0};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    SQLUSMALLINT statuses[3] = {};
    SQLULEN processed = 0;
    // Integer attributes travel in the pointer argument itself, whereas the operation, status and
    // processed attributes below pass real addresses that must stay valid through execution.
    SetStmtAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3));
    SetStmtAttr(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    SetStmtAttr(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    SetStmtAttr(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, inputs, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, outputs, 0, indicators));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS IN INTEGER; OUT INTEGER {1}0{set}"));
    EXPECT_EQ(701, outputs[0]);
    EXPECT_EQ(-1, outputs[1]) << "an ignored row is no set of the data source";
    EXPECT_EQ(902, outputs[2]) << "the third row is the second set";
    EXPECT_EQ(4, indicators[0]);
    // The ignored row's indicator keeps its start value too, so neither of its two buffers was
    // written.
    EXPECT_EQ(0, indicators[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
    // The processed count is in application rows, so it includes the ignored one: two sets ran,
    // but 3 rows are done with.
    EXPECT_EQ(3u, processed);
}

// With row-wise binding a value's address is the bound address plus the bind offset plus the row
// index times the row size. The offset here is two rows, so set 1 uses rows[2] and set 2 uses
// rows[3].
TEST_F(OutputParameterTest, RowWiseBindingWritesEachRowAtItsOffsetPastTheBindOffset)
{
    struct Row
    {
        SQLINTEGER m_input;
        SQLLEN m_inputLength;
        char m_output[8];
        SQLLEN m_outputLength;
    };
    const SQLLEN bindOffset = 2 * sizeof(Row);
    Row rows[4] = {};
    rows[2].m_input = 5;
    rows[3].m_input = 6;
    SetStmtAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2));
    // The bind type is the distance from one row to the next. It must be the whole structure's
    // size, padding included, since values and lengths are both stepped by it.
    SetStmtAttr(SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row)));
    // The driver gets the address of this variable and not its value, so it has to live until the
    // execution is over.
    SQLLEN offset = bindOffset;
    SetStmtAttr(SQL_ATTR_PARAM_BIND_OFFSET_PTR, &offset);
    // All bound addresses name row 0, including those of the lengths. The offset alone moves them
    // to the rows that are used.
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, &rows[0].m_input, 0,
                                &rows[0].m_inputLength));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, rows[0].m_output,
                                sizeof(rows[0].m_output), &rows[0].m_outputLength, 7));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS IN INTEGER; OUT VARCHAR(7) r{set}={1}"));
    EXPECT_STREQ("r1=5", rows[2].m_output);
    EXPECT_STREQ("r2=6", rows[3].m_output);
    // "r2=6" has 4 characters, so the output length is stepped and offset together with its text.
    EXPECT_EQ(4, rows[3].m_outputLength);
    EXPECT_STREQ("", rows[0].m_output) << "nothing before the bind offset";
}

// Walks through the data-at-execution calls in their required order: execute, ask which parameter
// wants data, send the pieces, then ask again to finish.
TEST_F(OutputParameterTest, AValueSentAtExecutionTimeReachesTheDataSourceAndItsOutput)
{
    char token[] = "token";
    // The length is read at execution and announces that the value comes later. The bound pointer
    // is then no buffer but a token that SQLParamData hands back to identify the parameter.
    SQLLEN atExecution = SQL_LEN_DATA_AT_EXEC(0);
    char output[16] = {};
    SQLLEN outputLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, token, 0, &atExecution, 10));
    ASSERT_EQ(SQL_SUCCESS,
              Bind(2, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, output, sizeof(output), &outputLength, 15));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("PARAMS IN VARCHAR(10); OUT VARCHAR(15) <{1}>"));
    SQLPOINTER given = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&given));
    EXPECT_EQ(static_cast<SQLPOINTER>(token), given);
    // The two pieces are joined in the order they are sent, so the data source gets "abcd" as one
    // value.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("ab"), 2));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("cd"), 2));
    // This second call ends the value. As no other parameter waits for data, it also completes the
    // execution, and only then is the output buffer filled.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&given));
    EXPECT_STREQ("<abcd>", output);
    EXPECT_EQ(6, outputLength);
}

// Same check as for a plain integer output, with only the fake's parameter mode changed. The value
// starts at 0, so 12 must have been written.
TEST_F(OutputParameterTest, AStreamingDataSourceWritesOutputsToo)
{
    FakeDataSourceConfig::Get().m_pushedParamMode = 1;
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, &value, 0, &indicator));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS OUT INTEGER 12"));
    EXPECT_EQ(12, value);
}

// Outputs and statuses that come with later results go to the buffers and the
// status array in place when those results are asked for. An application that
// swaps its status array in between never makes the driver read what it left
// in the new one.
TEST_F(OutputParameterTest, OutputsDeliveredWithLaterResultsReachTheBuffersThen)
{
    // The executor is built by hand below and its text lists no parameters, so the fake is told
    // that there is one.
    FakeDataSourceConfig::Get().m_numParams = 1;
    SQLINTEGER outputs[2] = {-1, -1};
    SQLLEN indicators[2] = {0, 0};
    SQLUSMALLINT statuses[2] = {99, 99};
    SQLUSMALLINT laterStatuses[2] = {99, 99};
    SQLULEN processed = 99;
    SetStmtAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2));
    SetStmtAttr(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    SetStmtAttr(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, outputs, 0, indicators));
    // The executor is created directly so that the test can step through the results itself and
    // look at the buffers between two steps.
    std::unique_ptr<Orlek::ODBC::QueryExecutor> executor(
        Orlek::ODBC::QueryExecutor::CreateQueryExecutor(new PendingOutputsExecutor(), Stmt()));
    executor->Reset();
    executor->CheckExecuteErrors();
    EXPECT_EQ(SQL_SUCCESS, executor->Execute());
    // Execute has already fetched the first result: set 1 has its status and 100 sits in its cell.
    // The application's buffer still holds -1 because the iterator has not left that set.
    EXPECT_EQ(-1, outputs[0]) << "a set's outputs are written when the data source moves past it";
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    EXPECT_EQ(0u, processed) << "the count waits for the last result";

    // The new array is filled with 99, which is no status the driver could have stored. If it were
    // read as earlier statuses, the checks below would fail.
    SetStmtAttr(SQL_ATTR_PARAM_STATUS_PTR, laterStatuses);
    // Fetching the second result moves the iterator to set 2. That releases the output of set 1
    // and records the status of set 2.
    ASSERT_TRUE(executor->MoveToNextResult());
    EXPECT_EQ(100, outputs[0]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, laterStatuses[1]) << "the status array in place now";
    EXPECT_EQ(SQL_PARAM_SUCCESS, laterStatuses[0]) << "a new array takes over the statuses so far";
    // The first array is left as it was at the swap, although set 2 has succeeded since.
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    // The third fetch finds no set, which ends the results. Leaving set 2 writes its 200, and the
    // processed count can now become 2.
    EXPECT_FALSE(executor->MoveToNextResult());
    EXPECT_EQ(200, outputs[1]);
    EXPECT_EQ(4, indicators[1]);
    EXPECT_EQ(2u, processed);
}

// Nothing is bound or executed here, so the directions, type and size can only come from what the
// prepare stored in the implementation parameter descriptor.
TEST_F(OutputParameterTest, APreparedQueryDescribesItsOutputParameters)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("PARAMS IN INTEGER; OUT VARCHAR(12) x; INOUT INTEGER"));
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLNumParams(&count));
    EXPECT_EQ(3, count);
    const SQLSMALLINT expected[] = {SQL_PARAM_INPUT, SQL_PARAM_OUTPUT, SQL_PARAM_INPUT_OUTPUT};
    for (SQLSMALLINT record = 1; record <= 3; ++record)
    {
        SQLSMALLINT direction = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  Stmt().GetIPD()->SQLGetDescFieldW(record, SQL_DESC_PARAMETER_TYPE, &direction, 0, nullptr));
        // Descriptor records count from 1 and the array from 0, hence the subtraction.
        EXPECT_EQ(expected[record - 1], direction) << "record " << record;
    }
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    // Null is passed for the two answers that are not wanted, decimal digits and nullability.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(2, &sqlType, &size, nullptr, nullptr));
    EXPECT_EQ(SQL_VARCHAR, sqlType);
    EXPECT_EQ(12u, size);
}

}  // namespace
