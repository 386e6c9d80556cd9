// The cursor states S5 to S7: opening, fetching, reading, closing, and what may run while a cursor is open.
#include "StatementTestSupport.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AttributeData.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace
{

using Orlek::DSI::Fake::FakeCell;
using Orlek::DSI::Fake::FakeDataSourceConfig;
using Orlek::ODBC::StatementState1;
using Orlek::ODBC::StatementState3;
using Orlek::ODBC::StatementState4;
using Orlek::ODBC::StatementState5;
using Orlek::ODBC::StatementState6;
using Orlek::ODBC::StatementState7;

// Drives one statement through its cursor states over the fake data source and checks the state
// object after the calls that matter. SetUp puts two typed columns and two rows into the shared
// FakeDataSourceConfig; a test that needs another result changes that configuration before it
// executes. An execution that returns rows opens the cursor in S5, SQLFetch moves it to S6 and
// SQLExtendedFetch to S7. Closing leads back to S1 after a direct execution and to S3 after a
// prepared one, a difference that most tests here come back to.
class CursorStatesTest : public OdbcTest::StatementTest
{
protected:
    void SetUp() override
    {
        OdbcTest::StatementTest::SetUp();
        FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
        // The lambda holds the fixture's pointer inside a shared configuration, so it must not be
        // called once the test object is gone.
        config.m_makeTypedColumns = [this]() {
            return MakeColumns({{"id", SQL_INTEGER, 10, 0}, {"name", SQL_VARCHAR, 100, 0}});
        };
        // The first name has 14 characters, two full pieces for an eight-byte buffer, and the
        // second name is null; the reading tests depend on both.
        config.m_typedRows = {{FakeCell::Of(std::int32_t(7)), FakeCell("seven-and-more")},
                              {FakeCell::Of(std::int32_t(8)), FakeCell()}};
    }

    void AllowExecuteInCursorState()
    {
        Conn().GetDSIConnection().SetProperty(Orlek::DSI::DSI_CONN_ALLOW_EXECUTE_IN_CURSOR_STATE,
                                              Orlek::Support::AttributeData::MakeNewUInt32AttributeData(1));
    }

    // Binds both columns, fetches one row and answers its id.
    SQLINTEGER FetchId(SQLRETURN in_expected = SQL_SUCCESS)
    {
        // Only column 1 is bound, which leaves column 2 to SQLGetData. The bound variable is
        // local, so any later fetch must bind column 1 again first, as another FetchId does. -1
        // comes back when no row was written.
        SQLINTEGER id = -1;
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_SLONG, &id, 0, nullptr));
        EXPECT_EQ(in_expected, Stmt().SQLFetch());
        return id;
    }
};

TEST_F(CursorStatesTest, ADirectSelectOpensACursorFetchesRowsAndClosesToS1)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    ASSERT_TRUE(IsIn<StatementState5>());
    EXPECT_TRUE(Stmt().HasCursor());
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&count));
    EXPECT_EQ(2, count);
    char text[8] = {};
    SQLLEN indicator = 0;
    // The cursor is open but stands on no row yet, so reading data, asking the row number and
    // positioning all give 24000.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLGetData(2, SQL_C_CHAR, text, sizeof(text), &indicator));
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    ReadUIntAttr(SQL_ATTR_ROW_NUMBER, SQL_ERROR);
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    ExpectStmtRecord(1, "24000", "InvalidCursorState");

    EXPECT_EQ(7, FetchId());
    ASSERT_TRUE(IsIn<StatementState6>());
    EXPECT_EQ(1u, ReadUIntAttr(SQL_ATTR_ROW_NUMBER));
    // Eight bytes take seven characters and the NUL. The first read gives "seven-a" with a
    // truncation warning, the second gives the last seven characters with plain success, and the
    // third finds nothing left.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Stmt().SQLGetData(2, SQL_C_CHAR, text, sizeof(text), &indicator));
    EXPECT_EQ("seven-a", std::string(text));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_CHAR, text, sizeof(text), &indicator));
    EXPECT_EQ("nd-more", std::string(text));
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLGetData(2, SQL_C_CHAR, text, sizeof(text), &indicator));
    // Positioning fails even on a valid row, because the cursor is forward-only. The same call
    // past the end, further down, has the same SQLSTATE but another message.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    ExpectStmtRecord(1, "HY109", "InvalidForwardSetPosOper");
    SQLULEN rows = 0;
    SQLUSMALLINT status = 0;
    // S6 belongs to SQLFetch; the extended fetch is a sequence error there.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, &status));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");

    EXPECT_EQ(8, FetchId());
    // A null value is a successful read that reports itself through the indicator alone.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_CHAR, text, sizeof(text), &indicator));
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    // Running off the end does not close the cursor. The statement stays in S6 until it is closed
    // explicitly.
    FetchId(SQL_NO_DATA);
    EXPECT_TRUE(IsIn<StatementState6>());
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    ExpectStmtRecord(1, "HY109", "InvalidCursorPos");

    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());
    EXPECT_TRUE(IsIn<StatementState1>()) << "a direct execution closes to S1";
    EXPECT_FALSE(Stmt().HasCursor());
    EXPECT_EQ(nullptr, Stmt().GetQueryManager());
    // A direct execution leaves nothing prepared, so SQLExecute is out of sequence in S1.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLCloseCursor());
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
}

TEST_F(CursorStatesTest, APreparedSelectClosesToS3AndRunsAgainWithTheSameRows)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("SELECT id, name FROM t"));
    ASSERT_TRUE(IsIn<StatementState3>());
    // Round 0 closes with SQLCloseCursor and round 1 with SQLFreeStmt(SQL_CLOSE); both must end in
    // S3. The id 7 in each round shows that a new execution starts at the first row.
    for (const SQLUSMALLINT closing : {SQLUSMALLINT(0), SQLUSMALLINT(1)})
    {
        ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
        ASSERT_TRUE(IsIn<StatementState5>());
        EXPECT_EQ(7, FetchId());
        EXPECT_EQ(SQL_SUCCESS, (0 == closing) ? Stmt().SQLCloseCursor() : Stmt().SQLFreeStmt(SQL_CLOSE));
        EXPECT_TRUE(IsIn<StatementState3>());
        // Starts at -1 so that a call which succeeds without writing the count is noticed.
        SQLSMALLINT count = -1;
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&count));
        EXPECT_EQ(2, count) << "S3 still describes the prepared statement";
    }
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_UNBIND));
    EXPECT_TRUE(IsIn<StatementState5>()) << "options other than SQL_CLOSE keep the cursor";
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute());
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    // The cursor type cannot change under an open cursor; the value passed plays no part in the
    // refusal expected here.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE, nullptr, 0));
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    EXPECT_TRUE(IsIn<StatementState5>());
}

TEST_F(CursorStatesTest, TheDataSourceHearsOfANewRowsetSizeOnlyWhenItChanges)
{
    // Rows 3 to 5 become copies of the first, which makes five rows: one for the first fetch,
    // three for the second and one for the third.
    FakeDataSourceConfig::Get().m_typedRows.resize(5, FakeDataSourceConfig::Get().m_typedRows[0]);
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    // Room for the largest rowset used, as the binding stays in force when the array size grows to
    // 3.
    SQLINTEGER ids[3] = {};
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_SLONG, ids, 0, nullptr));
    // Reads the property on the data source's side, not the statement attribute the application
    // set.
    const auto rowsetSize = [this]()
    { return Stmt().GetDSIStatement().GetProperty(Orlek::DSI::DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue(); };
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(1u, rowsetSize());
    // Set with the cursor already open: the new size applies from the next fetch.
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLSetStmtAttrW(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    SQLULEN fetched = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(3u, rowsetSize());
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFetch());
    EXPECT_EQ(1u, fetched) << "the fifth row is the last";
    // The short last rowset lowers the fetched count to 1 but leaves the rowset size at 3.
    EXPECT_EQ(3u, Stmt().GetQueryManager()->GetRowsetSize());
}

TEST_F(CursorStatesTest, EmptyResultAndRefusedOrientationKeepTheRulesOfTheTable)
{
    FakeDataSourceConfig::Get().m_typedRows.clear();
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    // A refused orientation is not a fetch: the cursor keeps its place before the first row and
    // the statement stays in S5.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetchScroll(SQL_FETCH_PRIOR, 0));
    ExpectStmtRecord(1, "HY106", "FetchTypeNotSupported");
    EXPECT_TRUE(IsIn<StatementState5>());
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLFetch());
    EXPECT_TRUE(IsIn<StatementState6>()) << "SQL_NO_DATA still positions the cursor";
}

TEST_F(CursorStatesTest, ExtendedFetchPositionsInS7AndTheStylesDoNotMix)
{
    // One result that is a cursor; the test of SQLMoreResults below shows how -1 differs from a
    // row count.
    FakeDataSourceConfig::Get().m_results = {-1};
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    SQLINTEGER id = -1;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_SLONG, &id, 0, nullptr));
    // 9 and 99 are values the call must overwrite, so an output left alone would be seen.
    SQLULEN rows = 9;
    SQLUSMALLINT status = 99;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, &status));
    EXPECT_TRUE(IsIn<StatementState7>());
    EXPECT_EQ(1u, rows);
    EXPECT_EQ(SQL_ROW_SUCCESS, status);
    EXPECT_EQ(7, id);
    // The counterpart of the refusal in S6: once SQLExtendedFetch has positioned the cursor,
    // SQLFetch is out of sequence.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, &status));
    // Id 8 is the second row, so the refused SQLFetch did not move the cursor.
    EXPECT_EQ(8, id);
    // At the end the row count is written as 0, and the state stays S7 just as SQLFetch stays in
    // S6.
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLExtendedFetch(SQL_FETCH_NEXT, 0, &rows, &status));
    EXPECT_EQ(0u, rows);
    EXPECT_TRUE(IsIn<StatementState7>());
}

TEST_F(CursorStatesTest, MoreResultsClosesTheCursorAndWalksToTheEnd)
{
    // Each entry is one result: -1 opens a cursor over the configured rows, and a number from 0
    // up, here 3, is the count SQLRowCount reports in S4.
    FakeDataSourceConfig::Get().m_results = {-1, 3, -1};
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    EXPECT_EQ(7, FetchId());
    // Row 8 is still unread; moving on drops it along with its cursor.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLMoreResults());
    EXPECT_TRUE(IsIn<StatementState4>());
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLRowCount(&count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLMoreResults());
    ASSERT_TRUE(IsIn<StatementState5>());
    EXPECT_EQ(7, FetchId()) << "the last result has its own cursor from its first row";
    // With no result left the statement goes where closing would take it, which is S1 because it
    // was executed directly.
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_TRUE(IsIn<StatementState1>());
}

TEST_F(CursorStatesTest, CancelWithoutARunningCallClosesOnlyForAnOdbc2Application)
{
    ASSERT_EQ(SQL_SUCCESS, Prepare("SELECT id, name FROM t"));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
    EXPECT_EQ(7, FetchId());
    // With no call running there is nothing to cancel, so under ODBC 3 the cursor and its current
    // row survive.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    EXPECT_TRUE(IsIn<StatementState6>());
    char name[32] = {};
    SQLLEN indicator = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLGetData(2, SQL_C_CHAR, name, sizeof(name), &indicator))
        << "the fetched row stays readable";
    EXPECT_EQ("seven-and-more", std::string(name));
    EXPECT_EQ(SQL_ERROR, Stmt().SQLExecute()) << "the cursor stays open";
    ExpectStmtRecord(1, "24000", "InvalidCursorState");

    // Changing the version on the statement's own diagnostics is enough to make SQLCancel act as a
    // close, with a warning. The statement lands in S3 because it was prepared.
    Stmt().GetDiagManager().SetODBCVersion(SQL_OV_ODBC2);
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Stmt().SQLCancel());
    ExpectStmtRecord(1, "01S05", "CancelTreatedAsCloseWarn");
    EXPECT_TRUE(IsIn<StatementState3>());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
    EXPECT_EQ(7, FetchId());
    // The end of the results leads to S3 here, not to S1 as after a direct execution.
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_TRUE(IsIn<StatementState3>());
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&count));
    EXPECT_EQ(2, count) << "the end of the results describes the prepared statement again";
}

TEST_F(CursorStatesTest, PrepareAndExecuteWithACursorOpenNeedTheDataSourcesPermission)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
    // Both refusals come before anything is changed: the statement is still in S5 with the cursor
    // it had.
    EXPECT_EQ(SQL_ERROR, Prepare("SELECT id FROM t"));
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT id FROM t"));
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    EXPECT_TRUE(IsIn<StatementState5>());

    // The property takes effect with the cursor already open; neither a close nor a new connection
    // is needed.
    AllowExecuteInCursorState();
    // Preparing gives up the open cursor, hence S3 and not S5.
    EXPECT_EQ(SQL_SUCCESS, Prepare("SELECT id FROM t"));
    EXPECT_TRUE(IsIn<StatementState3>());
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
    EXPECT_EQ(7, FetchId());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLExecute()) << "executing again reopens the cursor on the new result";
    EXPECT_TRUE(IsIn<StatementState5>());
    // Id 7 and not 8 shows that this is a new cursor, not the old one continued.
    EXPECT_EQ(7, FetchId());
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("SELECT id FROM t"));
    EXPECT_TRUE(IsIn<StatementState5>());
    EXPECT_EQ(7, FetchId());

    FakeDataSourceConfig::Get().m_onExecute =
        [](const Orlek::Support::orlek_wstring&, Orlek::Support::IWarningListener*)
    { throw std::runtime_error("the engine failed"); };
    // The old cursor is given up before the data source executes, so a failure cannot return to
    // it: the statement ends in S1, and the exception becomes a single diagnostic record.
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT id FROM t"));
    EXPECT_TRUE(IsIn<StatementState1>()) << "the old result is gone";
    EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount());
}

TEST_F(CursorStatesTest, TheEndOfATransactionClosesTheCursorByTheCursorBehaviour)
{
    struct Case
    {
        SQLUSMALLINT m_behaviour;
        bool m_isPrepared;
        bool m_expectS1;
        bool m_expectS3;
    };
    // SQL_CB_DELETE discards the prepared statement as well and ends in S1. SQL_CB_CLOSE acts like
    // a close, giving S3 when prepared and S1 when direct. SQL_CB_PRESERVE expects neither, which
    // the checks below read as staying in S6.
    for (const Case& c : {Case{SQL_CB_DELETE, true, true, false}, Case{SQL_CB_CLOSE, true, false, true},
                          Case{SQL_CB_CLOSE, false, true, false}, Case{SQL_CB_PRESERVE, true, false, false}})
    {
        // This is the rollback property, so the transaction below has to end with SQL_ROLLBACK for
        // it to count.
        Conn().GetDSIConnection().SetProperty(
            Orlek::DSI::DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR,
            Orlek::Support::AttributeData::MakeNewUInt16AttributeData(c.m_behaviour));
        if (c.m_isPrepared)
        {
            ASSERT_EQ(SQL_SUCCESS, Prepare("SELECT id, name FROM t"));
            ASSERT_EQ(SQL_SUCCESS, Stmt().SQLExecute());
        }
        else
        {
            ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT id, name FROM t"));
        }
        // Moves the cursor from S5 to S6 on row 7, so that a preserved cursor can prove its place
        // by giving 8 next.
        EXPECT_EQ(7, FetchId());
        EXPECT_EQ(SQL_SUCCESS, Stmt().EndTransaction(SQL_ROLLBACK, false));
        EXPECT_EQ(c.m_expectS1, IsIn<StatementState1>()) << c.m_behaviour;
        EXPECT_EQ(c.m_expectS3, IsIn<StatementState3>()) << c.m_behaviour;
        EXPECT_EQ(!c.m_expectS1 && !c.m_expectS3, IsIn<StatementState6>()) << c.m_behaviour;
        if (IsIn<StatementState6>())
        {
            EXPECT_EQ(8, FetchId()) << "a preserved cursor goes on";
            EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());
        }
    }
}

}  // namespace

TEST_F(CursorStatesTest, AResultThatCountsColumnsItDoesNotDescribeFailsTheStatementOnly)
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    // Removes the typed columns that SetUp installed, so the result claims two columns without
    // describing them. The mismatch must surface as an error of the execution itself, before any
    // fetch.
    config.m_makeTypedColumns = nullptr;
    config.m_hasUndescribedColumns = true;
    config.m_columnCount = 2;
    config.m_rows = {{Orlek::Support::orlek_wstring(L"1"), Orlek::Support::orlek_wstring(L"one")}};
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT id, name FROM t"));
    ExpectStmtRecord(1, "HY000", "InvalidSrcData");
}
