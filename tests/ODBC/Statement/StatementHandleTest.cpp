// The statement handle: cursor names, the method frame's return codes, transitions, freeing and binding in
// S1.
#include "StatementTestSupport.h"

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "Support/ComponentId.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace
{

using OdbcTest::StatementTest;
using Orlek::ODBC::NextState;
using Orlek::ODBC::Statement;
using Orlek::ODBC::StateResult;

// A state whose cursor and need-data flags and SQLFetch outcome a test chooses.
class ScriptedState : public Orlek::ODBC::StatementStateAllocated
{
public:
    // Both flags are fixed at construction, so a test changes them by installing another state,
    // which also sends the change through TransitionState.
    ScriptedState(Statement& io_statement, bool in_hasCursor, bool in_isNeedData)
        : StatementStateAllocated(io_statement), m_hasCursor(in_hasCursor), m_isNeedData(in_isNeedData)
    {
    }

    bool HasCursor() const override { return m_hasCursor; }
    bool IsNeedDataState() const override { return m_isNeedData; }

    // A set m_fetch wins over m_fetchResult. The plain path returns an empty NextState, so this
    // state stays installed after the call. Whatever m_fetch throws passes on to the statement,
    // which the failure test relies on.
    StateResult SQLFetch() override
    {
        if (m_fetch)
        {
            return m_fetch(m_statement);
        }
        return StateResult{NextState(), m_fetchResult};
    }

    SQLRETURN m_fetchResult = SQL_SUCCESS;
    // Receives the statement so that a script can post diagnostics on it before answering.
    std::function<StateResult(Statement&)> m_fetch;

private:
    bool m_hasCursor;
    bool m_isNeedData;
};

// Tests the handle itself rather than execution: names, return codes, records, bindings and
// lifetime. Where a test needs an outcome or flag that a real state would give only after an
// execution, it installs a ScriptedState.
class StatementHandleTest : public StatementTest
{
protected:
    // The statement takes over the new state, so the returned reference holds only until the next
    // transition; a second Script call ends the first one's state.
    ScriptedState& Script(bool in_hasCursor = false, bool in_isNeedData = false)
    {
        ScriptedState* state = new ScriptedState(Stmt(), in_hasCursor, in_isNeedData);
        Stmt().TransitionState(NextState(state));
        return *state;
    }
};

TEST_F(StatementHandleTest, TheDefaultCursorNameIsTheHandleNumberAndTheDataSourceIsToldIt)
{
    // The handle's address is written in decimal. At most 20 digits follow the 7 characters of the
    // prefix, so 27 characters and a terminator fit the buffer of 32.
    const std::string expected = "SQL_CUR" + std::to_string(reinterpret_cast<std::uintptr_t>(m_stmt));
    OdbcTest::WideBuffer name(32);
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLGetCursorNameW(name.Data(), 32, &length));
    EXPECT_EQ(expected, name.Text());
    // The length counts characters, not bytes, and leaves out the terminator.
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    EXPECT_EQ(expected, FakeStmt().GetCursorNameSeen().GetAsAnsiString(Orlek::Support::ENC_UTF8));
}

TEST_F(StatementHandleTest, CursorNamesAreUniqueOnAConnectionAndTheReservedPrefixIsRefused)
{
    SQLHANDLE other = AllocStatement();
    std::vector<unsigned char> orders = OdbcTest::ToSqlWChar("orders");
    // The length argument is in characters: 6 for "orders", though the buffer holds wide
    // characters.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(orders.data()), 6));
    EXPECT_EQ("orders", FakeStmt().GetCursorNameSeen().GetAsAnsiString(Orlek::Support::ENC_UTF8));
    // The clash is found across two statements of one connection, and the record goes to the
    // statement that asked, not to the owner of the name.
    EXPECT_EQ(SQL_ERROR, Stmt(other).SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(orders.data()), 6));
    ExpectRecordOn(Stmt(other).GetDiagManager(), 1, "3C000", "DuplicateCursorName");
    // The prefix is refused without the underscore too; the default names start with "SQL_CUR".
    std::vector<unsigned char> reserved = OdbcTest::ToSqlWChar("SQLCUR9");
    EXPECT_EQ(SQL_ERROR, Stmt(other).SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(reserved.data()), 7));
    ExpectRecordOn(Stmt(other).GetDiagManager(), 1, "34000", "CursorNameBeginWithReservedPrefix");
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLSetCursorNameW(reinterpret_cast<SQLWCHAR*>(orders.data()), 6))
        << "a statement may take its own name again";
}

// No call here may replace the state, which the address comparison at the end confirms for the
// whole sequence.
TEST_F(StatementHandleTest, OutOfSequenceCallsInS1AreRefusedAndKeepTheState)
{
    Orlek::ODBC::StatementState* before = &Stmt().GetState();
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    SQLSMALLINT count = 0;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLNumResultCols(&count));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    EXPECT_EQ(SQL_ERROR, Stmt().SQLColAttributeW(1, SQL_DESC_TYPE, nullptr, 0, nullptr, nullptr));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    // Closing without a cursor is a cursor error, 24000, and not the sequence error of its
    // neighbours.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLCloseCursor());
    ExpectStmtRecord(1, "24000", "InvalidCursorState");
    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLParamData(&token));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
    // Having no further results is not an error in S1: the call answers SQL_NO_DATA and clears the
    // record left by the call before it.
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount());
    // A cursor attribute can be set here because nothing is prepared yet; after a prepare the same
    // attribute is refused.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_CURSOR_TYPE,
                                                  reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0));
    EXPECT_EQ(before, &Stmt().GetState());
}

TEST_F(StatementHandleTest, FreeStmtUnbindsResetsAndRefusesUnknownOptions)
{
    SQLINTEGER value = 0;
    // Binds column 2 alone, yet the ARD count below is 2: a descriptor's count is its highest
    // bound record number, not how many records are bound.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(2, SQL_C_LONG, &value, 4, nullptr));
    ASSERT_EQ(SQL_SUCCESS,
              Stmt().SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, 0, nullptr));
    EXPECT_EQ(2, Stmt().GetARD()->GetHeader().GetCount());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_UNBIND));
    EXPECT_EQ(0, Stmt().GetARD()->GetHeader().GetCount());
    // Unbinding columns leaves the parameters alone; they need SQL_RESET_PARAMS.
    EXPECT_EQ(1, Stmt().GetAPD()->GetHeader().GetCount());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLFreeStmt(SQL_RESET_PARAMS));
    EXPECT_EQ(0, Stmt().GetAPD()->GetHeader().GetCount());
    // The defined options run from SQL_CLOSE (0) to SQL_RESET_PARAMS (3), so 4 is the first
    // unknown value.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFreeStmt(4));
    ExpectStmtRecord(1, "HY092", "InvalidFreeStmtOptionIdent");
}

TEST_F(StatementHandleTest, ColumnBindingRefusesTheBookmarkAndUnbindsWithoutATarget)
{
    SQLINTEGER value = 0;
    EXPECT_EQ(SQL_ERROR, Stmt().SQLBindCol(0, SQL_C_LONG, &value, 4, nullptr));
    ExpectStmtRecord(1, "HYC00", "BookmarkColumnNotSupported");
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, SQL_C_LONG, &value, 4, nullptr));
    EXPECT_TRUE(Stmt().GetARD()->DynamicHasRecord(1));
    // A null target means unbind, which removes the record; the invalid type 12345 would otherwise
    // be refused, as the last call shows.
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindCol(1, 12345, nullptr, 0, nullptr)) << "no target, no type check";
    EXPECT_FALSE(Stmt().GetARD()->DynamicHasRecord(1));
    EXPECT_EQ(SQL_ERROR, Stmt().SQLBindCol(1, 12345, &value, 4, nullptr));
    ExpectStmtRecord(1, "HYC00", "SqlCTypeNotSupported");
}

TEST_F(StatementHandleTest, ParameterBindingChecksOutputBuffersAndSetsTheSqlSide)
{
    SQLLEN indicator = 0;
    // An output parameter without a buffer but with a length of 10 contradicts itself and is
    // refused before the APD gets a record. With length 0 the same bind is accepted, leaving the
    // indicator as the sole target.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, nullptr,
                                                 10, &indicator));
    ExpectStmtRecord(1, "HY009", "InvalidArgumentValue");
    EXPECT_EQ(0, Stmt().GetAPD()->GetHeader().GetCount());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                   nullptr, 0, &indicator));

    SQL_NUMERIC_STRUCT number = {};
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 10, 2,
                                                   &number, sizeof(number), nullptr));
    // The column size and digits given to the bind, 10 and 2, end up as precision and scale in the
    // IPD record, beside the application's side in the APD.
    Orlek::Support::SqlTypeMetadata& metadata = *Stmt().GetIPD()->FindRecord(2)->GetMetadata();
    EXPECT_EQ(10, metadata.GetPrecision());
    EXPECT_EQ(2, metadata.GetScale());
    // Parameter 3 fails on its SQL type, so the count of 2 afterwards shows that no half-made
    // record is left behind.
    EXPECT_EQ(SQL_ERROR,
              Stmt().SQLBindParameter(3, SQL_PARAM_INPUT, SQL_C_LONG, 12345, 0, 0, &number, 0, nullptr));
    ExpectStmtRecord(1, "HY004", "SqlTypeNotSupported");
    EXPECT_EQ(2, Stmt().GetIPD()->GetHeader().GetCount()) << "a refused bind adds no record";
}

TEST_F(StatementHandleTest, ReturnCodesFollowTheWarningFlagExceptNoDataAndNeedData)
{
    // stateResult is what the state answers, expected what the caller of the handle sees; warn
    // posts a warning in between.
    struct Case
    {
        const char* name;
        SQLRETURN stateResult;
        bool warn;
        SQLRETURN expected;
    };
    const Case cases[] = {
        {"success", SQL_SUCCESS, false, SQL_SUCCESS},
        {"success after a warning", SQL_SUCCESS, true, SQL_SUCCESS_WITH_INFO},
        {"no data after a warning", SQL_NO_DATA, true, SQL_NO_DATA},
        {"need data after a warning", SQL_NEED_DATA, true, SQL_NEED_DATA},
        {"error", SQL_ERROR, false, SQL_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, so no script carries over from the row before.
        ScriptedState& state = Script();
        const bool warn = c.warn;
        const SQLRETURN result = c.stateResult;
        state.m_fetch = [warn, result](Statement& io_statement)
        {
            if (warn)
            {
                // Posting a warning is what turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO; the
                // script itself still returns plain success.
                io_statement.GetDiagManager().PostWarning(Orlek::Support::DIAG_GENERAL_WARNING,
                                                          Orlek::Support::ODBC_ERROR, "OptAttrValChangedWarn",
                                                          -1, -1);
            }
            return StateResult{NextState(), result};
        };
        EXPECT_EQ(c.expected, Stmt().SQLFetch());
    }
}

TEST_F(StatementHandleTest, EveryFailureBecomesExactlyOneRecord)
{
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        const char* state;
        const char* key;
        std::vector<std::string> params;
    };
    // Memory failure has its own state and takes no parameters; another standard exception falls
    // under the general HY000 with its message as the parameter.
    const Case cases[] = {
        {"out of memory", []() { throw std::bad_alloc(); }, "HY001", "MemAllocErr", {}},
        {"anything else", []() { throw std::runtime_error("boom"); }, "HY000", "GenErr1", {"boom"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedState& state = Script();
        std::function<void()> fail = c.fail;
        state.m_fetch = [fail](Statement&) -> StateResult
        {
            fail();
            // Not reached, since fail throws in both rows; it gives the lambda a value to return.
            return StateResult{NextState(), SQL_SUCCESS};
        };
        EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
        // One record in the second round as well, so the first round's failure has been cleared.
        EXPECT_EQ(1, Stmt().GetDiagManager().GetRecordCount());
        ExpectStmtRecord(1, c.state, c.key, c.params);
    }
}

TEST_F(StatementHandleTest, EndTransactionKeepsTheRecordsAlreadyPosted)
{
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    // Unlike the ordinary entries, ending a transaction does not start by clearing the records, so
    // the failed fetch can still be read afterwards.
    EXPECT_EQ(SQL_SUCCESS, Stmt().EndTransaction(SQL_COMMIT, false));
    ExpectStmtRecord(1, "HY010", "FuncSeqErr");
}

TEST_F(StatementHandleTest, TransitionsTellTheConnectionAboutCursorsAndNeedData)
{
    Orlek::ODBC::ConnectionStateManager& states = Conn().GetStateManager();
    // The sequence goes from no cursor to one, from cursor to cursor, then back to none. Were the
    // middle step counted as another opening, the single close would leave the connection
    // believing that a cursor is open.
    Script(true, false);
    EXPECT_TRUE(states.HasOpenCursors()) << "one opened cursor";
    Script(true, false);
    EXPECT_TRUE(states.HasOpenCursors()) << "cursor to cursor tells nothing";
    Script(false, false);
    EXPECT_FALSE(states.HasOpenCursors()) << "one closed cursor";
    // Need data is observed from outside: while a statement waits for data the connection refuses
    // to set an attribute, and it accepts the same call once the state is replaced.
    Script(false, true);
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    ExpectRecord(1, "HY010", "FuncSeqErr");
    Script(false, false);
    EXPECT_EQ(SQL_SUCCESS,
              Conn().SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
}

TEST_F(StatementHandleTest, DestroyingAStatementInNeedDataLowersTheConnectionsCount)
{
    SQLHANDLE other = AllocStatement();
    // Installed on a second statement, so that freeing it leaves the fixture's own statement in
    // place.
    Stmt(other).TransitionState(NextState(new ScriptedState(Stmt(other), false, true)));
    EXPECT_EQ(SQL_ERROR,
              Conn().SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    // Freed while still in need data, with no transition out of it. The destruction itself has to
    // lower the count, or the connection would go on refusing the attribute.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLFreeHandle(SQL_HANDLE_STMT, other));
    EXPECT_EQ(SQL_SUCCESS,
              Conn().SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
}

TEST_F(StatementHandleTest, CancelWithNothingRunningClearsAndTheNextEntryWithdrawsItOnce)
{
    // Leaves one record behind, so the count of 0 after the cancel shows that SQLCancel clears it.
    EXPECT_EQ(SQL_ERROR, Stmt().SQLFetch());
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLCancel());
    EXPECT_EQ(0, Stmt().GetDiagManager().GetRecordCount());
    // The cancel is still pending here. The next entry withdraws it, raising the count to 1, and
    // the entry after that finds nothing to withdraw.
    EXPECT_EQ(0, FakeStmt().GetClearCancelCalls());
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_EQ(1, FakeStmt().GetClearCancelCalls());
    EXPECT_EQ(SQL_NO_DATA, Stmt().SQLMoreResults());
    EXPECT_EQ(1, FakeStmt().GetClearCancelCalls());
    EXPECT_EQ(0, FakeStmt().GetCancelCalls()) << "nothing ran to be told";
}

TEST_F(StatementHandleTest, DisconnectingDeletesTheStatements)
{
    // A second statement, so the disconnect has more than one to delete; its handle is not needed.
    AllocStatement();
    // Saved beforehand, because the statement that owns the descriptor is gone after the
    // disconnect.
    void* implicitARD = Stmt().GetARD()->GetHandle();
    ASSERT_NE(nullptr, Orlek::ODBC::Driver::GetAppDescriptor(implicitARD, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    // From here on both handles serve purely as lookup keys; a null answer shows that the
    // statement and its implicit descriptor are no longer registered.
    EXPECT_EQ(nullptr, Orlek::ODBC::StatementHandleMap::MapStatementHandle(m_stmt, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
    EXPECT_EQ(nullptr, Orlek::ODBC::Driver::GetAppDescriptor(implicitARD, Orlek::ODBC::HoldKind::ADMITTED_CALL).Get());
}

}  // namespace
