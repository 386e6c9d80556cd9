// Statement execution entries through S1 to S4 and the need-data states S8 to S10.
#include "StatementTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace
{

using Orlek::DSI::Fake::FakeDataSourceConfig;

// Drives a statement through direct and prepared execution against a fake data source, checking
// return codes, diagnostic records and the state the statement is left in. Tests script the fake
// through its shared configuration (row counts, number of parameters, a failing execute hook) and
// read back what it received. A parameter bound as at-execution makes an execution stop with
// SQL_NEED_DATA; SQLParamData then names the parameter, SQLPutData sends its pieces, and a last
// SQLParamData finishes the execution. Where the statement lands after a close, cancel or error
// depends on whether it had been prepared or executed directly.
class StatementExecutionTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        // The fake answers one result with a row count of 1 unless a test sets another list, which
        // is why SQLRowCount gives 1 after the insert below.
        FakeDataSourceConfig::Get().m_results = {1};
    }

    // The token is passed as the value pointer but is not the data: SQLParamData hands the same
    // address back, which lets a test tell which parameter is being asked for. A failed ASSERT
    // leaves this helper and not the calling test.
    void BindAtExecution(SQLUSMALLINT in_parameter, SQLSMALLINT in_cType, SQLSMALLINT in_sqlType,
                         void* in_token)
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(in_parameter, SQL_PARAM_INPUT, in_cType, in_sqlType, 0,
                                                       0, in_token, 0, &m_atExecution));
    }

    // Joins the pushes in the order they arrived, so piece boundaries are lost: "abc" and "def"
    // read back as "abcdef".
    std::string Pushed()
    {
        std::string bytes;
        for (const Orlek::DSI::Fake::FakePush& push : FakeDataSourceConfig::Get().m_pushes)
        {
            bytes += push.m_bytes;
        }
        return bytes;
    }

    // Bound by address and read when the statement executes, so it has to outlive BindAtExecution;
    // a local there would dangle. The macro turns length 0 into -100, a value that marks the
    // parameter as sent later.
    SQLLEN m_atExecution = SQL_LEN_DATA_AT_EXEC(0);
};

TEST_F(StatementExecutionTest, ATextLengthOfZeroOrANegativeOneIsRefusedBeforeTheState)
{
    // Neither value is SQL_NTS, which is -3, so -1 counts as a plain negative length.
    for (const SQLINTEGER length : {0, -1})
    {
        // Comparing addresses proves that the very same state object stays installed, where a type
        // check would miss a replacement of the same type.
        Orlek::ODBC::StatementState* before = &Stmt().GetState();
        EXPECT_EQ(SQL_ERROR, ExecDirect("UPDATE t", length));
        // Still one record in the second round, so the record of the first round was cleared by
        // the new call.
        EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount());
        ExpectStmtRecord(1, "HY090", "InvalidStrOrBuffLen");
        EXPECT_EQ(before, &Stmt().GetState());
    }
    // The same text with the helper's default length goes through, so the refusals above came from
    // the length alone.
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("UPDATE t"));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
}

// Walks S8, S9, S10 and S4 in turn, trying in S8 and S9 the calls that are out of order there.
TEST_F(StatementExecutionTest, TextSentInPiecesAtExecutionCompletesTheDirectExecution)
{
    FakeDataSourceConfig::Get().m_numParams = 1;
    char token[4] = {};
    BindAtExecution(1, SQL_C_CHAR, SQL_VARCHAR, token);
    EXPECT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?"));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState8>());
    // No parameter has been named by SQLParamData yet, so a piece has nowhere to go; the refusal
    // keeps S8 and the execution can go on.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLPutData(const_cast<char*>("ab"), 2));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState8>());
    OdbcTest::WideBuffer name(32);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetCursorNameW(name.Data(), 32, nullptr));

    SQLPOINTER value = nullptr;
    // The first SQLParamData moves S8 to S9 and answers the address bound for parameter 1.
    EXPECT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    EXPECT_EQ(static_cast<void*>(token), value);
    // In S9 a parameter is named but no piece has been sent, so asking for the next one is
    // refused, and so is closing. Neither error gives up the execution.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLParamData(&value));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFreeStmt(SQL_CLOSE));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState9>());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetCursorNameW(name.Data(), 32, nullptr));

    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("abc"), 3));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("def"), 3));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState10>());
    // With pieces sent and no further parameter waiting, this call completes the execution and
    // returns its result instead of SQL_NEED_DATA.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&value));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
    EXPECT_EQ("abcdef", Pushed());
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&count));
    EXPECT_EQ(1, count);
}

// With two at-execution parameters, one SQLParamData both ends the pieces of the first and names
// the second; the last one executes.
TEST_F(StatementExecutionTest, TheSecondParametersTokenFollowsTheFirstsPieces)
{
    FakeDataSourceConfig::Get().m_numParams = 2;
    char first[4] = {};
    char second[4] = {};
    BindAtExecution(1, SQL_C_CHAR, SQL_VARCHAR, first);
    BindAtExecution(2, SQL_C_CHAR, SQL_VARCHAR, second);
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?, ?"));
    SQLPOINTER value = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    EXPECT_EQ(static_cast<void*>(first), value);
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("x"), 1));
    EXPECT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    EXPECT_EQ(static_cast<void*>(second), value);
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(const_cast<char*>("y"), 1));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLParamData(&value));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
}

// An integer has a fixed size and cannot be sent in parts, so the second SQLPutData fails and
// abandons the whole execution, not just that piece.
TEST_F(StatementExecutionTest, ASecondIntegerPieceCancelsTheExecutionAndThePreparedStatementRunsAgain)
{
    FakeDataSourceConfig::Get().m_numParams = 1;
    SQLINTEGER token = 0;
    ASSERT_EQ(SQL_SUCCESS, Prepare("INSERT ?"));
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState2>());
    BindAtExecution(1, SQL_C_SLONG, SQL_INTEGER, &token);
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLExecute());
    SQLPOINTER value = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    SQLINTEGER piece = 4;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLPutData(&piece, sizeof(piece)));
    EXPECT_EQ(SQL_ERROR, Stmt().SQLPutData(&piece, sizeof(piece)));
    ExpectStmtRecord(1, "HY019", "SendNonCharBinaryConcatData");
    // The execution came from SQLExecute, so the failure falls back to S2 and keeps the prepared
    // text. The parameter is still bound as at-execution, hence SQL_NEED_DATA on the next run.
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState2>());
    EXPECT_EQ(SQL_NEED_DATA, Stmt().SQLExecute()) << "the prepared statement survives";
}

// Cancels twice from S9: after a direct execution the statement falls back to S1 with no query
// manager, after a prepared one to S2, ready to execute again.
TEST_F(StatementExecutionTest, CancelInNeedDataReturnsToWhereTheExecutionCameFrom)
{
    FakeDataSourceConfig::Get().m_numParams = 1;
    char token[4] = {};
    BindAtExecution(1, SQL_C_CHAR, SQL_VARCHAR, token);
    SQLPOINTER value = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?"));
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState1>());
    EXPECT_EQ(nullptr, Stmt().GetQueryManager());

    ASSERT_EQ(SQL_SUCCESS, Prepare("INSERT ?"));
    BindAtExecution(1, SQL_C_CHAR, SQL_VARCHAR, token);
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLExecute());
    // Asked in S8 of a prepared execution the cursor attribute gives HY011; the next test makes
    // the same call after a direct execution and gets HY010.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0));
    ExpectStmtRecord(1, "HY011", "AttrCantBeSetNow");
    ASSERT_EQ(SQL_NEED_DATA, Stmt().SQLParamData(&value));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState2>());
    EXPECT_EQ(SQL_NEED_DATA, Stmt().SQLExecute());
}

TEST_F(StatementExecutionTest, CursorAttributesInNeedDataAfterADirectExecutionAreASequenceError)
{
    FakeDataSourceConfig::Get().m_numParams = 1;
    char token[4] = {};
    BindAtExecution(1, SQL_C_CHAR, SQL_VARCHAR, token);
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT ?"));
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
}

TEST_F(StatementExecutionTest, APreparedStatementExecutesClosesAndExecutesAgain)
{
    SQLINTEGER number = 0;
    // Starts at -1 so that the 0 checked after the prepare shows the call really wrote it.
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLNumParams(&count));
    ASSERT_EQ(SQL_SUCCESS, Prepare("UPDATE t"));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumParams(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0));
    ExpectStmtRecord(1, "HY011", "AttrCantBeSetNow");
    // An update yields no columns, so a column question on the prepared statement is answered with
    // 07005 and not with the sequence error that an unprepared statement gives.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, SQL_DESC_TYPE, nullptr, 0, nullptr, nullptr));
    ExpectStmtRecord(1, "07005", "PreparedStmtNotCursorSpec");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    // The second round shows that SQL_CLOSE leads back to S2, from where SQLExecute works without
    // a new prepare. Within a round the errors change with the state: SQLFetch gives HY010 in S2
    // but 24000 in S4, where the statement has run without opening a cursor.
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
        EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
        EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
        ExpectStmtRecord(1, "24000", "InvalidCursorState");
        EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0));
        ExpectStmtRecord(1, "24000", "InvalidCursorState");
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_CLOSE));
        EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState2>());
    }
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                   &number, 0, nullptr));
}

TEST_F(StatementExecutionTest, MoreResultsWalksRowCountsToTheEnd)
{
    // Two results with row counts 1 and 2: the first SQLMoreResults steps to the count of 2, the
    // second finds the end.
    FakeDataSourceConfig::Get().m_results = {1, 2};
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("UPDATE t"));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLMoreResults());
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState1>()) << "a direct execution ends in S1";
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
}

TEST_F(StatementExecutionTest, AFailingDirectExecutionAfterAPrepareEndsInS1)
{
    // Prepared first to show that a failing direct execution does not fall back to the earlier
    // prepared text: it ends in S1, and SQLExecute is then out of sequence.
    ASSERT_EQ(SQL_SUCCESS, Prepare("UPDATE t"));
    // The exception leaves the fake during the execution; the statement turns it into a single
    // HY000 record carrying the message as its parameter.
    FakeDataSourceConfig::Get().m_onExecute =
        [](const Orlek::Support::orlek_wstring&, Orlek::Support::IWarningListener*)
    { throw std::runtime_error("boom"); };
    EXPECT_EQ(SQL_ERROR, ExecDirect("UPDATE t"));
    EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount());
    ExpectStmtRecord(1, "HY000", "GenErr1", {"boom"});
    EXPECT_TRUE(IsIn<Orlek::ODBC::StatementState1>());
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
}

}  // namespace

namespace
{

// The text "UPDATE t" has no parameters, so the answers can come only from what SQLBindParameter
// wrote: 10 and 2 for the decimal, and a precision of 3 for the timestamp.
TEST_F(StatementExecutionTest, APreparedParameterIsDescribedFromTheIpd)
{
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = -1;
    SQLSMALLINT nullable = -1;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLDescribeParam(1, &type, &size, &digits, &nullable));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    ASSERT_EQ(SQL_SUCCESS, Prepare("UPDATE t"));
    char value[16] = "12.50";
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 10, 2, value,
                                                   sizeof(value), nullptr));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_DECIMAL, type);
    EXPECT_EQ(10u, size);
    EXPECT_EQ(2, digits);
    SQL_TIMESTAMP_STRUCT stamp = {};
    // Column size 23 is the length of a timestamp with three fraction digits: 19 characters up to
    // the seconds, a point and 3 digits.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                                   SQL_TYPE_TIMESTAMP, 23, 3, &stamp, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(2, &type, nullptr, &digits, nullptr));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, type);
    EXPECT_EQ(3, digits) << "a time type answers its fraction precision";
}

// The data source hears of a parameter described with size 0, when the size was asked for.
TEST_F(StatementExecutionTest, AZeroParameterSizeIsReportedToTheDataSource)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("PARAMS IN VARCHAR(0); IN VARCHAR(5)"));
    struct Case
    {
        const char* name;
        SQLUSMALLINT parameter;
        bool isSizeAsked;
        std::size_t reports;
    };
    // A report takes both conditions: a described size of 0 and a size pointer from the caller.
    // The second and third rows each drop one of them and expect no report.
    const Case cases[] = {
        {"size 0", 1, true, 1},
        {"size 0 not asked", 1, false, 0},
        {"size 5", 2, true, 0},
    };
    std::vector<Orlek::DSI::IStatement*>& reports = FakeDataSourceConfig::Get().m_zeroSizeParameterReports;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        reports.clear();
        // Preset to 99 so that a size of 0 proves that the call wrote it.
        SQLULEN size = 99;
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLDescribeParam(c.parameter, nullptr, c.isSizeAsked ? &size : nullptr,
                                                       nullptr, nullptr));
        // An ASSERT, because reports[0] is read below and must exist.
        ASSERT_EQ(c.reports, reports.size());
        if (0 != c.reports)
        {
            EXPECT_EQ(0u, size);
            EXPECT_EQ(&Stmt().GetDSIStatement(), reports[0]);
        }
    }
}

}  // namespace

namespace
{

TEST_F(StatementExecutionTest, TheEndOfATransactionMovesPreparedAndExecutedStatementsByTheCursorBehaviour)
{
    // The two expectations exclude each other; with both false the statement is expected to stay
    // in S4.
    struct Case
    {
        SQLUSMALLINT m_behaviour;
        bool m_isCursorClosing;
        bool m_expectS1;
        bool m_expectS2;
    };
    // On rollback, delete drops the prepared text and leads to S1, close leads to S2, and preserve
    // changes nothing. Close with m_isCursorClosing set also leaves the statement in S4.
    for (const Case& c : {Case{SQL_CB_DELETE, false, true, false}, Case{SQL_CB_CLOSE, false, false, true},
                          Case{SQL_CB_CLOSE, true, false, false}, Case{SQL_CB_PRESERVE, false, false, false}})
    {
        // Sets the rollback behaviour, so the transaction below has to end with SQL_ROLLBACK for
        // the case to take effect.
        Conn().GetDSIConnection().SetProperty(
            Orlek::DSI::DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR,
            Orlek::Support::AttributeData::MakeNewUInt16AttributeData(c.m_behaviour));
        // Each round prepares from wherever the last one ended: S1 for the first two, then S2,
        // then S4. No reset is needed between them.
        ASSERT_EQ(SQL_SUCCESS, Prepare("UPDATE t"));
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
        ASSERT_TRUE(IsIn<Orlek::ODBC::StatementState4>());
        EXPECT_EQ(SQL_SUCCESS, Stmt().EndTransaction(SQL_ROLLBACK, c.m_isCursorClosing));
        EXPECT_EQ(c.m_expectS1, IsIn<Orlek::ODBC::StatementState1>()) << c.m_behaviour;
        EXPECT_EQ(c.m_expectS2, IsIn<Orlek::ODBC::StatementState2>()) << c.m_behaviour;
        EXPECT_EQ(!c.m_expectS1 && !c.m_expectS2, IsIn<Orlek::ODBC::StatementState4>()) << c.m_behaviour;
    }
    // 7 is neither SQL_COMMIT (0) nor SQL_ROLLBACK (1).
    EXPECT_EQ(SQL_ERROR, Stmt().EndTransaction(7, false));
    ExpectStmtRecord(1, "HY000", "InvalidTransType");
}

}  // namespace
