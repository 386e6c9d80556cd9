// An ODBC 2 application's cancel with nothing running closes the cursor the statement had when the
// cancel came. An execution that enters after that cancel, while the cancel has yet to take the statement
// (held past its count), runs on the closed statement and keeps the cursor it opens: the close is never
// done on the state that later call made, nor reported in its records. A call that holds the statement
// when the cancel comes, out of its section and past the cancel's return, closes the cursor as it
// returns: the close is owed to it, never dropped.
#include "integration/Step/FollowedCall.h"
#include "integration/Step/StepHost.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace InterfaceTest;
using StepTest::FollowedCall;
using StepTest::StepHost;

namespace
{

// A hang check with room for a loaded machine.
const milliseconds HANG_LIMIT(30000);

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

struct OwedCancelCase
{
    const char* m_name;
    // The statement has a cursor open when the cancel comes, the one the cancel closes.
    bool m_isCursorOpen;
};

// An ODBC 2 environment, its connection and a statement.
class Odbc2Statement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc));
        const std::string text = "DSN=" + DataSourceName() + ";";
        SQLCHAR out[512] = {0};
        SQLSMALLINT length = 0;
        ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLDriverConnect(m_dbc, nullptr, Text(text.c_str()), SQL_NTS, out,
                                                         sizeof(out), &length, SQL_DRIVER_NOPROMPT)))
            << ReadDiagRec(SQL_HANDLE_DBC, m_dbc).m_message;
        m_isConnected = true;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
    }

    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_stmt)
        {
            Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
        if (m_isConnected)
        {
            Api().SQLDisconnect(m_dbc);
        }
        Api().SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        Api().SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_isConnected = false;
};

class OwedCancelStepTest : public Odbc2Statement, public ::testing::WithParamInterface<OwedCancelCase>
{
};

class OwedCancelOnReturnStepTest : public Odbc2Statement
{
};

void PrintTo(const OwedCancelCase& in_case, std::ostream* out_stream)
{
    *out_stream << in_case.m_name;
}

}  // namespace

// The cancel is held once it has counted and found nothing running, before it takes the statement; the
// execution, which entered after it, is held in its cancelable section, holding the statement, until the
// cancel has returned (having given up its try for the statement, or found its work done).
TEST_P(OwedCancelStepTest, AnExecutionThatEnteredAfterTheCancelKeepsItsCursor)
{
    const OwedCancelCase& owed = GetParam();
    if (owed.m_isCursorOpen && !IsDirect())
    {
        GTEST_SKIP() << "the manager answers an execution on a statement whose cursor is open itself (24000) "
                        "until the cancel has returned";
    }
    if (owed.m_isCursorOpen)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("COLUMNS id INTEGER ROWS 7"), SQL_NTS));
    }
    const SQLHSTMT statement = m_stmt;
    StepHost cancelHost("C:");
    cancelHost.HoldAt("Counted_SQLCancel");
    BoundedCall cancel = FollowedCall(cancelHost, [statement]() { return Api().SQLCancel(statement); });
    ASSERT_TRUE(cancelHost.WaitUntilHeld());

    StepHost executionHost("E:");
    executionHost.HoldAt("SetCancelable_SQLExecDirect");
    BoundedCall execution = FollowedCall(
        executionHost,
        [statement]() { return Api().SQLExecDirect(statement, Text("COLUMNS id INTEGER ROWS 8|9"), SQL_NTS); });
    const bool isExecutionHeld = executionHost.WaitUntilHeld();
    cancelHost.Release();
    const bool isCancelDone = cancel.WaitFor(HANG_LIMIT);
    executionHost.Release();
    ASSERT_TRUE(isExecutionHeld) << "the execution waited for the cancel";
    ASSERT_TRUE(isCancelDone) << "the cancel waited for the execution";
    EXPECT_TRUE(SQL_SUCCEEDED(cancel.Result())) << cancel.Result();
    ASSERT_TRUE(execution.WaitFor(HANG_LIMIT));

    std::string records;
    for (SQLSMALLINT record = 1; record <= DiagRecordCount(SQL_HANDLE_STMT, m_stmt); ++record)
    {
        records += " " + ReadDiagRec(SQL_HANDLE_STMT, m_stmt, record).m_state;
    }
    EXPECT_EQ(SQL_SUCCESS, execution.Result()) << "records:" << records;
    EXPECT_EQ("", records) << "the execution reports a cancel that came before it";
    SQLINTEGER id = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SLONG, &id, 0, &indicator));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt))
        << "the cursor the execution opened is closed: " << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    EXPECT_EQ(8, id) << "the execution's own rows";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
}

// The holding call is held once its section has ended, before it lets the statement go, from before the
// cancel until the cancel has returned (having given up its try for the statement): the close is left to
// that call alone, and a later call that finds nothing owed would fetch from the cursor.
TEST_F(OwedCancelOnReturnStepTest, ACallHoldingTheStatementClosesTheCursorAsItReturns)
{
    ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(m_stmt, Text("COLUMNS id INTEGER ROWS 7"), SQL_NTS));
    const SQLHSTMT statement = m_stmt;
    SQLLEN rows = 0;
    StepHost holderHost("H:");
    holderHost.HoldAt("LeftSection_SQLRowCount");
    BoundedCall holder =
        FollowedCall(holderHost, [statement, &rows]() { return Api().SQLRowCount(statement, &rows); });
    ASSERT_TRUE(holderHost.WaitUntilHeld());

    BoundedCall cancel([statement]() { return Api().SQLCancel(statement); });
    const bool isCancelDone = cancel.WaitFor(HANG_LIMIT);
    holderHost.Release();
    ASSERT_TRUE(isCancelDone) << "the cancel waited for the call that holds the statement";
    EXPECT_TRUE(SQL_SUCCEEDED(cancel.Result())) << cancel.Result();
    ASSERT_TRUE(holder.WaitFor(HANG_LIMIT));
    EXPECT_TRUE(SQL_SUCCEEDED(holder.Result())) << holder.Result();

    // A manager may answer a fetch itself once the cancel has returned; a new execution reaches the
    // driver, which refuses it (24000) over a cursor still open.
    const SQLRETURN executed = Api().SQLExecDirect(m_stmt, Text("COLUMNS id INTEGER ROWS 8"), SQL_NTS);
    ASSERT_EQ(SQL_SUCCESS, executed) << "the cursor the cancel found is still open: "
                                     << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    SQLINTEGER id = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SLONG, &id, 0, &indicator));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLFetch(m_stmt));
    EXPECT_EQ(8, id) << "the new execution's own rows";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE));
}

INSTANTIATE_TEST_SUITE_P(Odbc2, OwedCancelStepTest,
                         ::testing::Values(OwedCancelCase{"NothingOpen", false}, OwedCancelCase{"CursorOpen", true}),
                         [](const ::testing::TestParamInfo<OwedCancelCase>& in_info)
                         { return std::string(in_info.param.m_name); });
