// Preparing, executing and counting rows, and cursor names, through the exported interface.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

// A statement on a connected connection of the test data source, whose
// query "UPDATE" answers a row count of 0.
class ExecutionInterfaceTest : public ConnectedStatementTest
{
protected:
    // iODBC keeps a statement whose execution answered SQL_NO_DATA from SQLRowCount itself.
    void ExpectZeroRows()
    {
        if ("iODBC" == ManagerName())
        {
            return;
        }
        // The count starts at 99, so a call that answers success without writing the count fails
        // the check for 0.
        SQLLEN count = 99;
        EXPECT_EQ(SQL_SUCCESS, Api().SQLRowCount(m_stmt, &count));
        EXPECT_EQ(0, count);
    }
};

TEST_F(ExecutionInterfaceTest, ADirectExecutionCountsItsRows)
{
    EXPECT_EQ(SQL_NO_DATA, Api().SQLExecDirect(m_stmt, Text("UPDATE"), SQL_NTS)) << "no row changed";
    ExpectZeroRows();
}

TEST_F(ExecutionInterfaceTest, APreparedStatementExecutesTwiceWithoutANewPrepare)
{
    // This has to come before the first SQLPrepare of the statement: with nothing prepared,
    // SQLExecute is a function sequence error (HY010), and after the prepare the same call would
    // be allowed.
    EXPECT_EQ(SQL_ERROR, Api().SQLExecute(m_stmt));
    ExpectState("HY010");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, Text("UPDATE"), SQL_NTS));
    SQLSMALLINT parameters = -1;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLNumParams(m_stmt, &parameters));
    EXPECT_EQ(0, parameters);
    // Neither a new prepare nor a closed cursor is needed between the runs, as an update opens no
    // cursor.
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EQ(SQL_NO_DATA, Api().SQLExecute(m_stmt));
        ExpectZeroRows();
    }
}

TEST_F(ExecutionInterfaceTest, AFourCharacterBufferGetsACutCursorNameAndItsFullLength)
{
    WideText name("Cursor123");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorNameW(m_stmt, name.Data(), SQL_NTS));
    // The W function counts characters, not bytes: a length of 4 leaves room for "Cur" and its
    // terminator, while the length answered is that of all nine characters of "Cursor123".
    WideText read(4);
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLGetCursorNameW(m_stmt, read.Data(), 4, &length));
    EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    EXPECT_EQ("Cur", read.Utf8());
    EXPECT_EQ(9, length);
}

TEST_F(ExecutionInterfaceTest, ANarrowCursorNameIsCutOnACharacterBoundary)
{
    if (!IsAnsiReachingTheDriver())
    {
        GTEST_SKIP() << "iODBC narrows the wide name itself";
    }
    // Two characters that take three bytes in UTF-8, one for "a" and two for the other, which is
    // the 3 expected as full length below.
    WideText name("a\xC3\xA9");
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetCursorNameW(m_stmt, name.Data(), SQL_NTS));
    // The filler holds no early NUL, so "a" is read back only if the call itself wrote the
    // terminator at the second byte.
    SQLCHAR read[8] = "xxxxxxx";
    SQLSMALLINT length = 0;
    // Three bytes hold "a" and the NUL, not half of the two-byte "\xC3\xA9".
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Api().SQLGetCursorName(m_stmt, read, 3, &length));
    EXPECT_EQ("01004", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state);
    EXPECT_STREQ("a", reinterpret_cast<char*>(read));
    EXPECT_EQ(3, length);
}

TEST_F(ExecutionInterfaceTest, AnAsynchronousExecutionAnswersStillExecutingUntilItsRunEnds)
{
    const std::string latch = FilesFolder() + "interface.latch";
    FakeExecutionLatch::Close(latch);
    const std::string query = FakeExecutionLatch::QueryFor(latch);
    // The polls below pass this same pointer again, so query has to stay alive and unchanged until
    // the last of them.
    SQLCHAR* text = Text(query.c_str());
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                 reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    // Preparing never runs on the pool.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLPrepare(m_stmt, text, SQL_NTS));
    ASSERT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_stmt, text, SQL_NTS));
    // Once the run is known to have reached the latch, the next SQL_STILL_EXECUTING is the answer
    // for a run in progress, whatever the timing of the threads.
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(latch));
    EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirect(m_stmt, text, SQL_NTS));
    FakeExecutionLatch::Open(latch);
    // Opening the latch does not end the run at once, so the call is repeated; the last answer is
    // the result of the execution itself, here SQL_NO_DATA.
    EXPECT_EQ(SQL_NO_DATA, Poll([&]() { return Api().SQLExecDirect(m_stmt, text, SQL_NTS); }));
    FakeExecutionLatch::Close(latch);
}

TEST_F(ExecutionInterfaceTest, TheConnectionsAsynchronousModeReachesItsStatementsAndLeavesTheirRecords)
{
    for (const SQLULEN mode : {SQL_ASYNC_ENABLE_ON, SQL_ASYNC_ENABLE_OFF})
    {
        // A refused value is set on purpose, to leave an HY024 record on the statement. That
        // record must be read before SQLGetStmtAttr below, because a further call on the statement
        // replaces its records.
        ASSERT_EQ(SQL_ERROR, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_CONCURRENCY,
                                                  reinterpret_cast<SQLPOINTER>(SQL_CONCUR_LOCK), 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetConnectAttr(m_handles.m_dbc, SQL_ATTR_ASYNC_ENABLE,
                                                       reinterpret_cast<SQLPOINTER>(mode), 0));
        EXPECT_EQ("HY024", ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state)
            << "the connection's call took the statement's record";
        SQLULEN taken = 99;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_ASYNC_ENABLE, &taken, 0, nullptr));
        EXPECT_EQ(mode, taken);
    }
}

}  // namespace
