// Parameters through the exported interface: outputs, data at execution over arrays, executions that throw.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace InterfaceTest;

namespace
{

// A statement on a connection of the test data source, whose query texts
// "PARAMS …" declare and answer parameters and "THROW …" fail an execution.
class ParameterInterfaceTest : public ConnectedStatementTest
{
protected:
    SQLRETURN ExecDirect(const char* in_text) { return Api().SQLExecDirect(m_stmt, Text(in_text), SQL_NTS); }

    // Decimal digits are fixed at 0. The value and indicator pointers are deferred: they are read
    // and written at execution, not here, so the variables behind them must outlive the last
    // execution that uses the binding.
    SQLRETURN Bind(SQLUSMALLINT in_parameter, SQLSMALLINT in_direction, SQLSMALLINT in_cType,
                   SQLSMALLINT in_sqlType, SQLULEN in_size, void* in_value, SQLLEN in_bufferLength,
                   SQLLEN* io_indicator)
    {
        return Api().SQLBindParameter(m_stmt, in_parameter, in_direction, in_cType, in_sqlType, in_size, 0,
                                      in_value, in_bufferLength, io_indicator);
    }

    // The value is passed in the pointer itself for integer attributes and as an address for the
    // array ones. A failed ASSERT leaves only this helper, so the calling test is marked failed
    // but runs on.
    void SetAttr(SQLINTEGER in_attribute, SQLPOINTER in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, in_attribute, in_value, 0));
    }
};

TEST_F(ParameterInterfaceTest, AnExecutionEndedByAThrowGivesOneRecordAndTheStatementRunsOn)
{
    struct Case
    {
        const char* m_query;
        const char* m_state;
        // A part the message must contain. The empty text matches any message, since find("")
        // answers 0, so the BAD_ALLOC case checks only the state, the prefix and the record count.
        const char* m_text;
    };
    const Case cases[] = {
        {"THROW BAD_ALLOC", "HY001", ""},
        {"THROW boom", "HY000", "boom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_query);
        EXPECT_EQ(SQL_ERROR, ExecDirect(c.m_query));
        const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_stmt);
        EXPECT_EQ(c.m_state, record.m_state);
        EXPECT_NE(std::string::npos, record.m_message.find(c.m_text)) << record.m_message;
        // Position 0 means that the message begins with the prefix; a message without it gives
        // npos and fails too.
        EXPECT_EQ(0u, record.m_message.find("[Orlek]")) << "the driver's record: " << record.m_message;
        EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
        // Prepared, the same failure comes from SQLExecute.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text(c.m_query), SQL_NTS));
        EXPECT_EQ(SQL_ERROR, Api().SQLExecute(m_stmt));
        EXPECT_EQ(c.m_state, ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
        EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
        // A direct execution also replaces the prepared query, so the next case starts from a
        // statement that has just worked.
        EXPECT_EQ(SQL_NO_DATA, ExecDirect("UPDATE")) << "the statement is usable again";
    }
}

TEST_F(ParameterInterfaceTest, OutputAndInputOutputValuesComeBackFromTheExecution)
{
    SQLINTEGER number = -1;
    SQLLEN numberIndicator = 0;
    char text[16] = "abc";
    // On input SQL_NTS tells the driver to measure "abc" by its terminator. The execution
    // overwrites the same variable with the output length, so it must be set again before another
    // run.
    SQLLEN textLength = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS,
              Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, &number, 0, &numberIndicator));
    ASSERT_EQ(SQL_SUCCESS,
              Bind(2, SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 15, text, sizeof(text), &textLength));
    // {2} stands for the input value of the second parameter: "abc" goes in, "[abc]" comes back
    // into the same buffer, and its length becomes 5. The integer's indicator becomes 4, the size
    // of an SQLINTEGER.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("PARAMS OUT INTEGER 42; INOUT VARCHAR(15) [{2}]"));
    EXPECT_EQ(42, number);
    EXPECT_EQ(4, numberIndicator);
    EXPECT_STREQ("[abc]", text);
    EXPECT_EQ(5, textLength);
}

TEST_F(ParameterInterfaceTest, ACutOutputTextWarnsWithItsFullLength)
{
    // Four bytes hold three characters and the NUL, so "abcdefgh" arrives as "abc" while the
    // length still tells all 8.
    char text[4] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Bind(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 20, text, sizeof(text), &length));
    const SQLRETURN result = ExecDirect("PARAMS OUT VARCHAR(20) abcdefgh");
    // Text and length are checked before the managers part ways, because they hold with or without
    // the driver's warning.
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(8, length);
    if (!IsAnsiReachingTheDriver())
    {
        // iODBC gives the driver a wide buffer of its own for a character
        // parameter and narrows the text itself: its cut comes without the
        // driver's warning.
        EXPECT_EQ(SQL_SUCCESS, result);
        return;
    }
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result);
    EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
}

TEST_F(ParameterInterfaceTest, APreparedQueryDescribesItsParametersAndAnswersEachExecution)
{
    // Nothing is bound yet, so the count, type and size read below can come only from the query's
    // own declarations.
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLPrepare(m_stmt, Text("PARAMS IN INTEGER; OUT VARCHAR(12) got {1}"), SQL_NTS));
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLNumParams(m_stmt, &count));
    EXPECT_EQ(2, count);
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT nullable = -1;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLDescribeParam(m_stmt, 2, &sqlType, &size, nullptr, &nullable));
    EXPECT_EQ(SQL_VARCHAR, sqlType);
    EXPECT_EQ(12u, size);
    EXPECT_EQ(SQL_NULLABLE, nullable);
    SQLHDESC ipd = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
    SQLSMALLINT direction = 0;
    // The direction has to be read before the binding calls, because SQLBindParameter writes this
    // same field and would hide what the data source described.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetDescField(ipd, 2, SQL_DESC_PARAMETER_TYPE, &direction, 0, nullptr));
    EXPECT_EQ(SQL_PARAM_OUTPUT, direction) << "as the data source described it";

    SQLINTEGER input = 0;
    SQLLEN inputIndicator = 0;
    char output[16] = {};
    SQLLEN outputLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, &input, 0, &inputIndicator));
    ASSERT_EQ(SQL_SUCCESS,
              Bind(2, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 12, output, sizeof(output), &outputLength));
    // The parameters are bound once and only the variable changes: each execution reads the bound
    // address anew, giving "got 42" and then "got -6".
    for (const SQLINTEGER value : {42, -6})
    {
        input = value;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt));
        EXPECT_EQ("got " + std::to_string(value), std::string(output)) << "the value the data source read";
    }
    // The indicator alone makes the value null; input still holds -6 and is not looked at.
    inputIndicator = SQL_NULL_DATA;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLExecute(m_stmt));
    EXPECT_STREQ("got NULL", output);
}

// Three rows of which the second is ignored: the values of rows 1 and 3 come
// at execution time in row order, and each executed row gets its output.
TEST_F(ParameterInterfaceTest, DataAtExecutionOverAParameterArrayFillsTheStatusArray)
{
    // The arrays are bound by column, so the buffer lengths given to Bind, 8 here and 16 for the
    // outputs, are also the distances between rows and must match the inner array sizes. The texts
    // themselves are never sent; only the address serves as token.
    char tokens[3][8] = {"row1", "row2", "row3"};
    SQLLEN atExecution[3] = {SQL_LEN_DATA_AT_EXEC(0), SQL_LEN_DATA_AT_EXEC(0), SQL_LEN_DATA_AT_EXEC(0)};
    char outputs[3][16] = {"", "untouched", ""};
    SQLLEN outputLengths[3] = {0, 0, 0};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    // 99 is no parameter status, so a row whose status was never written shows up, the ignored one
    // included.
    SQLUSMALLINT statuses[3] = {99, 99, 99};
    SQLULEN processed = 0;
    // The set size is the number 3 itself cast to a pointer, while the three attributes after it
    // take addresses that must stay valid until the execution has ended.
    SetAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3));
    SetAttr(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    SetAttr(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    SetAttr(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, tokens, 8, atExecution));
    ASSERT_EQ(SQL_SUCCESS,
              Bind(2, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 15, outputs, 16, outputLengths));

    // {set} gives the number of the set as the data source counts it, and {1} the value sent for
    // the first parameter.
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("PARAMS IN VARCHAR(10); OUT VARCHAR(15) {set}:{1}"));
    SQLPOINTER token = nullptr;
    // The token is the bound pointer as given; the processed count tells the row.
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &token));
    EXPECT_EQ(static_cast<SQLPOINTER>(tokens), token);
    EXPECT_EQ(1u, processed) << "the row whose value is asked for";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("ab"), 2));
    // Pieces of a character value are joined in the order they are put: "ab" and "cd" make "abcd",
    // seen as "1:abcd" in the first output.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("cd"), 2));
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &token));
    EXPECT_EQ(static_cast<SQLPOINTER>(tokens), token);
    EXPECT_EQ(3u, processed) << "the ignored row is skipped";
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("xyz"), SQL_NTS));
    // With no value left to ask for, this call runs the statement and answers the result of the
    // execution instead of SQL_NEED_DATA.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(m_stmt, &token));

    EXPECT_STREQ("1:abcd", outputs[0]);
    EXPECT_STREQ("untouched", outputs[1]);
    EXPECT_STREQ("2:xyz", outputs[2]) << "the third row is the data source's second set";
    EXPECT_EQ(5, outputLengths[2]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
    // The count covers the ignored row as well, so it is 3 although only two sets were executed.
    EXPECT_EQ(3u, processed);
    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLRowCount(m_stmt, &rows));
    EXPECT_EQ(2, rows) << "one count for the two sets executed";
}

TEST_F(ParameterInterfaceTest, ADefaultValueTheDataSourceCannotUseIsRefusedWith07S01)
{
    SQLINTEGER values[2] = {1, 2};
    // The first set is an ordinary value and only the second asks for the default, so the record
    // has to point at set 2 and not merely at the parameter.
    SQLLEN indicators[2] = {0, SQL_DEFAULT_PARAM};
    SetAttr(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2));
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, values, 0, indicators));
    EXPECT_EQ(SQL_ERROR, ExecDirect("PARAMS IN INTEGER"));
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("07S01", record.m_state);
    EXPECT_EQ(0u, record.m_message.find("[Orlek]")) << record.m_message;
    // The two fields differ in type, SQLLEN for the row and SQLINTEGER for the column. The driver
    // writes through the untyped pointer, so each variable must have exactly its field's type.
    SQLLEN row = 0;
    SQLINTEGER column = 0;
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLGetDiagField(SQL_HANDLE_STMT, m_stmt, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLGetDiagField(SQL_HANDLE_STMT, m_stmt, 1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    // Both numbers count from 1: the second set and its first parameter.
    EXPECT_EQ(2, row);
    EXPECT_EQ(1, column);
}

TEST_F(ParameterInterfaceTest, TwoValuesAtExecutionTimeAreAskedForInParameterOrder)
{
    // These texts are there for their distinct addresses, which tell the parameters apart as
    // tokens. Were the contents sent, the output would read "first+second" instead of "one+two".
    char first[] = "first";
    char second[] = "second";
    SQLLEN atExecution[2] = {SQL_LEN_DATA_AT_EXEC(0), SQL_LEN_DATA_AT_EXEC(0)};
    char output[32] = {};
    SQLLEN outputLength = 0;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, first, 0, &atExecution[0]));
    ASSERT_EQ(SQL_SUCCESS, Bind(2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, second, 0, &atExecution[1]));
    ASSERT_EQ(SQL_SUCCESS,
              Bind(3, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 30, output, sizeof(output), &outputLength));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("PARAMS IN VARCHAR(10); IN VARCHAR(10); OUT VARCHAR(30) {1}+{2}"));
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &token));
    EXPECT_EQ(static_cast<SQLPOINTER>(first), token);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("one"), SQL_NTS));
    // Asking for the next token also ends the value before it, so all pieces of "one" must be put
    // before this call.
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &token));
    EXPECT_EQ(static_cast<SQLPOINTER>(second), token);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("tw"), 2));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("o"), 1));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(m_stmt, &token));
    EXPECT_STREQ("one+two", output);
}

TEST_F(ParameterInterfaceTest, ASecondPieceOfAnIntegerEndsTheExecutionAndTheStatementRunsAgain)
{
    SQLINTEGER token = 0;
    SQLLEN atExecution = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, &token, 0, &atExecution));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text("PARAMS IN INTEGER"), SQL_NTS));
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLExecute(m_stmt));
    SQLPOINTER given = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &given));
    SQLINTEGER value = 7;
    // The length of 0 does not make the value empty: for a fixed-size C type such as SQL_C_SLONG
    // the length is ignored and the whole integer is read.
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, &value, 0));
    // Only character and binary data may come in pieces, so a second put for the same integer is
    // refused with HY019.
    EXPECT_EQ(SQL_ERROR, Api().SQLPutData(m_stmt, &value, 0));
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, m_stmt);
    EXPECT_EQ("HY019", record.m_state);
    EXPECT_EQ(0u, record.m_message.find("[Orlek]")) << record.m_message;
    // The execution is over: the prepared statement starts a new one.
    EXPECT_EQ(SQL_NEED_DATA, Api().SQLExecute(m_stmt));
    // The new execution asks for its value from the start; given one piece only, it runs to its
    // end.
    ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &given));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, &value, 0));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(m_stmt, &given));
}

TEST_F(ParameterInterfaceTest, AnOutputWithoutBufferOrNullIndicatorFailsItsSet)
{
    SQLUSMALLINT status = 99;
    SetAttr(SQL_ATTR_PARAM_STATUS_PTR, &status);
    SQLLEN indicator = 0;
    // The indicator is bound but the value pointer is null, so the 1 answered has nowhere to go.
    // The binding itself succeeds, and the error appears only at the execution.
    ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, nullptr, 0, &indicator));
    EXPECT_EQ(SQL_ERROR, ExecDirect("PARAMS OUT INTEGER 1"));
    EXPECT_EQ("HY090", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    EXPECT_EQ(SQL_PARAM_ERROR, status);
}

}  // namespace

// SQLParamData and SQLPutData read the APD until need data ends: changing it meanwhile (a field, a copy
// into it, the free of an explicit one, another statement's binding calls on the explicit one it shares)
// is refused, and the data goes on to the end.
TEST_F(ParameterInterfaceTest, TheParameterDescriptorOfAStatementWaitingForDataRefusesChanges)
{
    for (const bool isExplicit : {false, true})
    {
        SCOPED_TRACE(isExplicit ? "an explicit APD" : "the implicit APD");
        SQLHDESC explicitApd = SQL_NULL_HDESC;
        if (isExplicit)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &explicitApd));
            // The explicit descriptor must be in place before Bind, which writes to the APD the
            // statement has at that moment.
            SetAttr(SQL_ATTR_APP_PARAM_DESC, explicitApd);
        }
        SQLHDESC ard = SQL_NULL_HDESC;
        SQLHDESC apd = SQL_NULL_HDESC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
        // This is whichever APD the statement uses now, so the checks below serve both rounds.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr));
        char token[8] = "tok";
        SQLLEN atExecution = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, token, 8, &atExecution));
        ASSERT_EQ(SQL_NEED_DATA, ExecDirect("PARAMS IN VARCHAR(20)"));

        // The ARD is only the source here; the refusal is about the target, which the waiting
        // execution still reads.
        EXPECT_EQ(SQL_ERROR, Api().SQLCopyDesc(ard, apd));
        // A count of 0 would remove every binding, and with it the token and the C type of the
        // value still to be sent.
        EXPECT_EQ(SQL_ERROR, Api().SQLSetDescField(apd, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(0), 0));
        // unixODBC refuses these itself.
        EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_DESC, apd).m_state);
        // iODBC lets its own descriptor go even when the driver refuses the free.
        if (isExplicit && ("iODBC" != ManagerName()))
        {
            EXPECT_EQ(SQL_ERROR, Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitApd));
        }

        if (isExplicit)
        {
            // Another statement whose APD it is too changes it through its own calls.
            SQLHSTMT other = SQL_NULL_HSTMT;
            ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &other));
            // This statement is not executing anything itself, so the refusals that follow can
            // come only from the descriptor it shares with m_stmt.
            ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(other, SQL_ATTR_APP_PARAM_DESC, explicitApd, 0));
            SQLINTEGER number = 0;
            EXPECT_EQ(SQL_ERROR, Api().SQLBindParameter(other, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                        &number, 0, nullptr));
            EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, other).m_state);
            // Resetting the parameters sets the count of the APD to 0, so it would take the
            // binding away from the waiting statement too.
            EXPECT_EQ(SQL_ERROR, Api().SQLFreeStmt(other, SQL_RESET_PARAMS));
            EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, other).m_state);
            // The set size is kept in the APD as its array size, which makes this statement
            // attribute a change of the shared descriptor.
            EXPECT_EQ(SQL_ERROR, Api().SQLSetStmtAttr(other, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2), 0));
            EXPECT_EQ("HY010", ReadDiagRec(SQL_HANDLE_STMT, other).m_state);
            // Freeing the statement is allowed meanwhile, because an explicitly allocated
            // descriptor outlives the statements that use it.
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, other));
        }

        // The token is still the address bound before the refused calls, which shows that none of
        // them changed the binding.
        SQLPOINTER asked = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, Api().SQLParamData(m_stmt, &asked));
        EXPECT_EQ(static_cast<SQLPOINTER>(token), asked);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLPutData(m_stmt, Text("abc"), 3));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(m_stmt, &asked));

        // The same call as the one refused above, now accepted, so it was the wait for data and
        // not its arguments that stood in the way.
        EXPECT_EQ(SQL_SUCCESS, Api().SQLSetDescField(apd, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(0), 0))
            << "need data has ended";
        if (isExplicit)
        {
            // The free comes last because the APD handle used just above is the explicit one in
            // this round; the statement then falls back to its implicit APD.
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitApd));
        }
    }
}
