// Every call on a statement while its asynchronous execution is pending, through the exported interface: each
// but the execution's own polls answers HY010 at once and changes nothing, and the run goes on to its end.
#include "fakes/DSI/FakeExecutionLatch.h"
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <vector>

using namespace InterfaceTest;
using Orlek::DSI::Fake::FakeExecutionLatch;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A refused call answers within this: a hang check with room for a loaded machine. The latched run ends by
// itself only after RUN_SECONDS, so that a call that waits for the run fails the check.
constexpr milliseconds HANG_LIMIT(10000);
constexpr int RUN_SECONDS = 120;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// Where the calls write: never read.
struct Outputs
{
    SQLULEN number = 0;
    SQLLEN length = 0;
    SQLSMALLINT small = 0;
    SQLINTEGER integer = 0;
    SQLULEN size = 0;
    SQLUSMALLINT rowStatus[1] = {};
    SQLCHAR text[64] = {};
    SQLPOINTER pointer = nullptr;
};

Outputs g_out;
SQLINTEGER g_boundValue = 0;

struct StatementCall
{
    const char* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

// Every export that takes a statement handle, but the polls, SQLCancel, the diagnostics and the free (below).
// Each argument is one the call would take on an idle statement.
const std::vector<StatementCall>& StatementCalls()
{
    static WideText s_wideName("pending_cursor");
    static WideText s_wideTable("t");
    static const std::vector<StatementCall> s_calls = {
        {"SQLGetStmtAttr",
         [](SQLHSTMT s) { return Api().SQLGetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, &g_out.number, 0, nullptr); }},
        {"SQLGetStmtAttrW",
         [](SQLHSTMT s) { return Api().SQLGetStmtAttrW(s, SQL_ATTR_MAX_ROWS, &g_out.number, 0, nullptr); }},
        {"SQLSetStmtAttr",
         [](SQLHSTMT s)
         { return Api().SQLSetStmtAttr(s, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0); }},
        {"SQLSetStmtAttrW",
         [](SQLHSTMT s) { return Api().SQLSetStmtAttrW(s, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(7), 0); }},
        {"SQLRowCount", [](SQLHSTMT s) { return Api().SQLRowCount(s, &g_out.length); }},
        {"SQLNumResultCols", [](SQLHSTMT s) { return Api().SQLNumResultCols(s, &g_out.small); }},
        {"SQLDescribeCol",
         [](SQLHSTMT s)
         {
             return Api().SQLDescribeCol(s, 1, g_out.text, sizeof(g_out.text), &g_out.small, &g_out.small,
                                         &g_out.size, &g_out.small, &g_out.small);
         }},
        {"SQLColAttribute",
         [](SQLHSTMT s) { return Api().SQLColAttribute(s, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &g_out.length); }},
        {"SQLBindCol", [](SQLHSTMT s) { return Api().SQLBindCol(s, 1, SQL_C_SLONG, &g_boundValue, 0, nullptr); }},
        {"SQLBindParameter",
         [](SQLHSTMT s)
         {
             return Api().SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &g_boundValue, 0,
                                           nullptr);
         }},
        {"SQLGetData",
         [](SQLHSTMT s) { return Api().SQLGetData(s, 1, SQL_C_SLONG, &g_out.integer, 0, &g_out.length); }},
        {"SQLFetch", [](SQLHSTMT s) { return Api().SQLFetch(s); }},
        {"SQLFetchScroll", [](SQLHSTMT s) { return Api().SQLFetchScroll(s, SQL_FETCH_NEXT, 0); }},
        {"SQLExtendedFetch",
         [](SQLHSTMT s) { return Api().SQLExtendedFetch(s, SQL_FETCH_NEXT, 0, &g_out.size, g_out.rowStatus); }},
        {"SQLSetPos", [](SQLHSTMT s) { return Api().SQLSetPos(s, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }},
        {"SQLMoreResults", [](SQLHSTMT s) { return Api().SQLMoreResults(s); }},
        {"SQLPrepare", [](SQLHSTMT s) { return Api().SQLPrepare(s, Text("UPDATE"), SQL_NTS); }},
        {"SQLExecute", [](SQLHSTMT s) { return Api().SQLExecute(s); }},
        {"SQLNumParams", [](SQLHSTMT s) { return Api().SQLNumParams(s, &g_out.small); }},
        {"SQLDescribeParam",
         [](SQLHSTMT s)
         { return Api().SQLDescribeParam(s, 1, &g_out.small, &g_out.size, &g_out.small, &g_out.small); }},
        {"SQLParamData", [](SQLHSTMT s) { return Api().SQLParamData(s, &g_out.pointer); }},
        {"SQLPutData", [](SQLHSTMT s) { return Api().SQLPutData(s, &g_boundValue, sizeof(g_boundValue)); }},
        {"SQLTables",
         [](SQLHSTMT s) { return Api().SQLTables(s, nullptr, 0, nullptr, 0, Text("%"), SQL_NTS, nullptr, 0); }},
        {"SQLColumns",
         [](SQLHSTMT s) { return Api().SQLColumns(s, nullptr, 0, nullptr, 0, Text("t"), SQL_NTS, nullptr, 0); }},
        {"SQLForeignKeys",
         [](SQLHSTMT s)
         {
             return Api().SQLForeignKeys(s, nullptr, 0, nullptr, 0, Text("t"), SQL_NTS, nullptr, 0, nullptr, 0,
                                         nullptr, 0);
         }},
        {"SQLSpecialColumnsW",
         [](SQLHSTMT s)
         {
             return Api().SQLSpecialColumnsW(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, s_wideTable.Data(), SQL_NTS,
                                             SQL_SCOPE_CURROW, SQL_NULLABLE);
         }},
        {"SQLStatistics",
         [](SQLHSTMT s)
         {
             return Api().SQLStatistics(s, nullptr, 0, nullptr, 0, Text("t"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
         }},
        {"SQLGetTypeInfo", [](SQLHSTMT s) { return Api().SQLGetTypeInfo(s, SQL_ALL_TYPES); }},
        {"SQLGetCursorName",
         [](SQLHSTMT s) { return Api().SQLGetCursorName(s, g_out.text, sizeof(g_out.text), &g_out.small); }},
        {"SQLGetCursorNameW",
         [](SQLHSTMT s)
         {
             static WideText s_read(64);
             return Api().SQLGetCursorNameW(s, s_read.Data(), 64, &g_out.small);
         }},
        {"SQLSetCursorName", [](SQLHSTMT s) { return Api().SQLSetCursorName(s, Text("pending_cursor"), SQL_NTS); }},
        {"SQLSetCursorNameW", [](SQLHSTMT s) { return Api().SQLSetCursorNameW(s, s_wideName.Data(), SQL_NTS); }},
        {"SQLCloseCursor", [](SQLHSTMT s) { return Api().SQLCloseCursor(s); }},
        {"SQLFreeStmt(SQL_UNBIND)", [](SQLHSTMT s) { return Api().SQLFreeStmt(s, SQL_UNBIND); }},
        {"SQLFreeStmt(SQL_RESET_PARAMS)", [](SQLHSTMT s) { return Api().SQLFreeStmt(s, SQL_RESET_PARAMS); }},
        {"SQLFreeStmt(SQL_CLOSE)", [](SQLHSTMT s) { return Api().SQLFreeStmt(s, SQL_CLOSE); }},
    };
    return s_calls;
}

// A call on another handle beside the statement's pending run: one of the statement's descriptors, or its
// connection. in_handleType and in_handle: where the call posts its records.
struct SiblingCall
{
    std::string name;
    SQLSMALLINT handleType;
    SQLHANDLE handle;
    std::function<SQLRETURN()> call;
};

// The descriptor functions on in_descriptor (named in_role), as target and as source of a copy with in_spare,
// a descriptor no statement uses.
void AddDescriptorCalls(std::vector<SiblingCall>& io_calls, const std::string& in_role, SQLHDESC in_descriptor,
                        SQLHDESC in_spare)
{
    static WideText s_wideName(64);
    const SQLHDESC d = in_descriptor;
    const auto add = [&](const char* in_name, SQLHDESC in_recordsOn, std::function<SQLRETURN()> in_call)
    { io_calls.push_back({in_role + " " + in_name, SQL_HANDLE_DESC, in_recordsOn, std::move(in_call)}); };
    add("SQLGetDescField", d,
        [d]() { return Api().SQLGetDescField(d, 0, SQL_DESC_COUNT, &g_out.small, 0, nullptr); });
    add("SQLGetDescFieldW", d,
        [d]() { return Api().SQLGetDescFieldW(d, 0, SQL_DESC_COUNT, &g_out.small, 0, nullptr); });
    add("SQLSetDescField", d,
        [d]() { return Api().SQLSetDescField(d, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(3), 0); });
    add("SQLSetDescFieldW", d,
        [d]() { return Api().SQLSetDescFieldW(d, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(4), 0); });
    add("SQLGetDescRec", d,
        [d]()
        {
            return Api().SQLGetDescRec(d, 1, g_out.text, sizeof(g_out.text), &g_out.small, &g_out.small,
                                       &g_out.small, &g_out.length, &g_out.small, &g_out.small, &g_out.small);
        });
    add("SQLGetDescRecW", d,
        [d]()
        {
            return Api().SQLGetDescRecW(d, 1, s_wideName.Data(), 64, &g_out.small, &g_out.small, &g_out.small,
                                        &g_out.length, &g_out.small, &g_out.small, &g_out.small);
        });
    add("SQLSetDescRec", d,
        [d]()
        {
            return Api().SQLSetDescRec(d, 2, SQL_INTEGER, 0, sizeof(g_boundValue), 0, 0, &g_boundValue, nullptr,
                                       nullptr);
        });
    add("SQLCopyDesc to it", d, [d, in_spare]() { return Api().SQLCopyDesc(in_spare, d); });
    add("SQLCopyDesc from it", in_spare, [d, in_spare]() { return Api().SQLCopyDesc(d, in_spare); });
}

SQLSMALLINT DescriptorCount(SQLHDESC in_descriptor)
{
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetDescField(in_descriptor, 0, SQL_DESC_COUNT, &count, 0, nullptr));
    return count;
}

// A statement whose asynchronous execution is held on a latch of its own until the test opens it.
class AsyncPendingCallsTest : public ConnectedStatementTest
{
protected:
    void SetUp() override
    {
        ConnectedStatementTest::SetUp();
        m_latch = FilesFolder() + "async_pending.latch";
        FakeExecutionLatch::Close(m_latch);
        m_query = FakeExecutionLatch::QueryFor(m_latch, RUN_SECONDS);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttrW(m_stmt, SQL_ATTR_ASYNC_ENABLE,
                                                     reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    }

    void TearDown() override
    {
        FakeExecutionLatch::Open(m_latch);
        Poll([this]() { return ExecDirect(); });
        ConnectedStatementTest::TearDown();
        FakeExecutionLatch::Close(m_latch);
    }

    SQLRETURN ExecDirect() { return Api().SQLExecDirect(m_stmt, Text(m_query.c_str()), SQL_NTS); }

    // in_call's answer, on a thread of its own so that one that waits for the run fails in HANG_LIMIT: then
    // the run is let go, and the call's answer waited for.
    SQLRETURN CallWithinHangLimit(const char* in_name, const std::function<SQLRETURN()>& in_call,
                                  milliseconds& out_took)
    {
        const Clock::time_point started = Clock::now();
        std::future<SQLRETURN> answer = std::async(std::launch::async, in_call);
        const bool isInTime = std::future_status::ready == answer.wait_for(HANG_LIMIT);
        out_took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        EXPECT_TRUE(isInTime) << in_name << " waited for the pending run";
        if (!isInTime)
        {
            FakeExecutionLatch::Open(m_latch);
        }
        return answer.get();
    }

    SQLRETURN CallWithinHangLimit(const StatementCall& in_call, milliseconds& out_took)
    {
        const SQLHSTMT statement = m_stmt;
        return CallWithinHangLimit(in_call.name, [&in_call, statement]() { return in_call.call(statement); },
                                   out_took);
    }

    std::string m_latch;
    std::string m_query;
};

}  // namespace

TEST_F(AsyncPendingCallsTest, EveryCallButThePollAnswersHY010AtOnceAndTheRunGoesOnToItsEnd)
{
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    std::vector<StatementCall> calls = StatementCalls();
    // iODBC lets its own statement handle go whatever the driver answers.
    if ("iODBC" != ManagerName())
    {
        calls.push_back(
            {"SQLFreeHandle", [](SQLHSTMT s) { return Api().SQLFreeHandle(SQL_HANDLE_STMT, s); }});
    }
    milliseconds slowest(0);
    const char* slowestName = "";
    for (const StatementCall& call : calls)
    {
        SCOPED_TRACE(call.name);
        milliseconds took(0);
        EXPECT_EQ(SQL_ERROR, CallWithinHangLimit(call, took));
        // This call's record is the last: the run's own records, and the refusals before, stay ahead of it.
        const DiagRecord last = ReadDiagRec(SQL_HANDLE_STMT, m_stmt, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
        EXPECT_TRUE(("HY010" == last.m_state) || ("S1010" == last.m_state)) << last.m_state;
        if (took > slowest)
        {
            slowest = took;
            slowestName = call.name;
        }
        ASSERT_FALSE(FakeExecutionLatch::HasEnded(m_latch)) << "the run ended under the calls";
    }
    std::printf("%s: %zu calls beside the pending run; the slowest, %s, answered in %lld ms\n",
                ManagerName().c_str(), calls.size(), slowestName, static_cast<long long>(slowest.count()));
    // The run is still pending: the execution's polls, in either form, find it so.
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    WideText wideQuery(m_query);
    EXPECT_EQ(SQL_STILL_EXECUTING, Api().SQLExecDirectW(m_stmt, wideQuery.Data(), SQL_NTS));
    FakeExecutionLatch::Open(m_latch);
    // The latched query changes no row, as it would have without the calls.
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return ExecDirect(); }));
    // None of the refused calls changed the statement.
    SQLULEN value = 99;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr));
    EXPECT_EQ(0u, value);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_MAX_ROWS, &value, 0, nullptr));
    EXPECT_EQ(0u, value);
    if ("iODBC" == ManagerName())
    {
        // iODBC keeps a statement whose asynchronous execution answered SQL_NO_DATA in a state of its own,
        // where it answers SQLRowCount and SQLGetCursorName itself.
        return;
    }
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetCursorName(m_stmt, name, sizeof(name), &length));
    EXPECT_STRNE("pending_cursor", reinterpret_cast<char*>(name));
    SQLLEN rows = 99;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLRowCount(m_stmt, &rows));
    EXPECT_EQ(0, rows);
}

// The calls on the statement's descriptors (an implicit ARD, an explicit APD, its IRD and IPD) and the calls on
// its connection that a pending run forbids answer HY010 at once, and change nothing.
TEST_F(AsyncPendingCallsTest, CallsOnItsDescriptorsAndConnectionAnswerHY010AtOnce)
{
    SQLHDESC explicitApd = SQL_NULL_HDESC;
    SQLHDESC spare = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &explicitApd));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &spare));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetDescField(spare, 0, SQL_DESC_COUNT, reinterpret_cast<SQLPOINTER>(5), 0));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, explicitApd, 0));
    struct Role
    {
        const char* name;
        SQLINTEGER attribute;
        SQLHDESC handle;
    };
    Role roles[] = {{"ARD", SQL_ATTR_APP_ROW_DESC, SQL_NULL_HDESC},
                    {"explicit APD", SQL_ATTR_APP_PARAM_DESC, SQL_NULL_HDESC},
                    {"IRD", SQL_ATTR_IMP_ROW_DESC, SQL_NULL_HDESC},
                    {"IPD", SQL_ATTR_IMP_PARAM_DESC, SQL_NULL_HDESC}};
    std::vector<SiblingCall> calls;
    for (Role& role : roles)
    {
        ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, role.attribute, &role.handle, 0, nullptr));
        AddDescriptorCalls(calls, role.name, role.handle, spare);
    }
    ASSERT_EQ(explicitApd, roles[1].handle);
    // Those the run changes not: the IRD's count is the run's result.
    const std::vector<SQLHDESC> unchanged = {roles[0].handle, explicitApd, roles[3].handle, spare};
    std::vector<SQLSMALLINT> countsBefore;
    for (SQLHDESC descriptor : unchanged)
    {
        countsBefore.push_back(DescriptorCount(descriptor));
    }
    const SQLHDBC dbc = m_handles.m_dbc;
    SQLUINTEGER loginTimeoutBefore = 99;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, &loginTimeoutBefore, 0, nullptr));
    calls.push_back({"SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)", SQL_HANDLE_DBC, dbc,
                     [dbc]()
                     {
                         return Api().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                                        reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
                     }});
    calls.push_back({"SQLSetConnectAttrW(SQL_ATTR_LOGIN_TIMEOUT)", SQL_HANDLE_DBC, dbc,
                     [dbc, loginTimeoutBefore]()
                     {
                         return Api().SQLSetConnectAttrW(
                             dbc, SQL_ATTR_LOGIN_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutBefore + 7)), 0);
                     }});
    calls.push_back({"SQLEndTran", SQL_HANDLE_DBC, dbc,
                     [dbc]() { return Api().SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT); }});
    calls.push_back({"SQLDisconnect", SQL_HANDLE_DBC, dbc, [dbc]() { return Api().SQLDisconnect(dbc); }});

    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    milliseconds slowest(0);
    std::string slowestName;
    for (const SiblingCall& call : calls)
    {
        SCOPED_TRACE(call.name);
        milliseconds took(0);
        EXPECT_EQ(SQL_ERROR, CallWithinHangLimit(call.name.c_str(), call.call, took));
        const SQLINTEGER records = DiagRecordCount(call.handleType, call.handle);
        // unixODBC answers a copy from a descriptor of the pending statement itself, with no record on the target.
        if ((0 != records) || ("unixODBC" != ManagerName()))
        {
            const DiagRecord last = ReadDiagRec(call.handleType, call.handle, records);
            EXPECT_TRUE(("HY010" == last.m_state) || ("S1010" == last.m_state)) << last.m_state;
        }
        if (took > slowest)
        {
            slowest = took;
            slowestName = call.name;
        }
        ASSERT_FALSE(FakeExecutionLatch::HasEnded(m_latch)) << "the run ended under the calls";
    }
    std::printf("%s: %zu calls on the descriptors and the connection beside the pending run; the slowest, %s, "
                "answered in %lld ms\n",
                ManagerName().c_str(), calls.size(), slowestName.c_str(), static_cast<long long>(slowest.count()));
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return ExecDirect(); }));
    // Nothing the refused calls would have changed did change, and the connection is still connected.
    for (std::size_t i = 0; i < unchanged.size(); ++i)
    {
        EXPECT_EQ(countsBefore[i], DescriptorCount(unchanged[i])) << "descriptor " << i;
    }
    SQLUINTEGER value = 99;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_ON), value);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, &value, 0, nullptr));
    EXPECT_EQ(loginTimeoutBefore, value);
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetInfo(dbc, SQL_DBMS_NAME, g_out.text, sizeof(g_out.text), &g_out.small));
    EXPECT_EQ(explicitApd, roles[1].handle);
    SQLHDESC apdAfter = SQL_NULL_HDESC;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLGetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, &apdAfter, 0, nullptr));
    EXPECT_EQ(explicitApd, apdAfter);
    // A manager keeps its own handle of an explicit descriptor until the application frees it.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, spare));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitApd));
}

// What the run's polls read once a call was refused beside the run: the refusal's HY010 stays on the statement,
// after the run's own records, for every poll until the run's end is taken, and for the application that reads
// the records of the poll that took it.
TEST_F(AsyncPendingCallsTest, ThePollsReadARefusalPostedBesideTheRunAfterTheRunsOwnRecords)
{
    if ("direct" != ManagerName())
    {
        // unixODBC refuses the free of a statement with a pending run itself, and iODBC lets its handle go:
        // neither free reaches the driver, nor does any other call on the statement beside its pending run.
        GTEST_SKIP() << "the manager answers a call beside the pending run itself";
    }
    struct RunEnd
    {
        const char* name;
        bool isCancelled;
        SQLRETURN pollAnswer;
        const char* states;
    };
    const RunEnd ends[] = {{"cancelled", true, SQL_ERROR, "HY008,HY010"},
                           {"run to its end", false, SQL_NO_DATA, "HY010"}};
    for (const RunEnd& end : ends)
    {
        SCOPED_TRACE(end.name);
        FakeExecutionLatch::Close(m_latch);
        ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
        ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
        EXPECT_EQ(SQL_ERROR, Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
        EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect());
        EXPECT_EQ("HY010", RecordStates(SQL_HANDLE_STMT, m_stmt)) << "the records of a poll that finds the run going";
        if (end.isCancelled)
        {
            ASSERT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
        }
        else
        {
            FakeExecutionLatch::Open(m_latch);
        }
        EXPECT_EQ(end.pollAnswer, Poll([this]() { return ExecDirect(); }));
        EXPECT_EQ(end.states, RecordStates(SQL_HANDLE_STMT, m_stmt));
        Api().SQLFreeStmt(m_stmt, SQL_CLOSE);
    }
}

// An idle sibling statement that shares the pending run's explicit APD binds a parameter into it: the binding
// is the sibling's own call, not one on the running statement, and it changes the run's descriptor, so it
// waits for the run to end (it is not refused); once the run ended it goes through.
TEST_F(AsyncPendingCallsTest, AnIdleSiblingsBindingIntoTheRunsExplicitApdWaitsForTheRun)
{
    SQLHDESC explicitApd = SQL_NULL_HDESC;
    SQLHSTMT sibling = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DESC, m_handles.m_dbc, &explicitApd));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, m_handles.m_dbc, &sibling));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_APP_PARAM_DESC, explicitApd, 0));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLSetStmtAttr(sibling, SQL_ATTR_APP_PARAM_DESC, explicitApd, 0));
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect()) << ReadDiagRec(SQL_HANDLE_STMT, m_stmt).m_state;
    ASSERT_TRUE(FakeExecutionLatch::WaitUntilEntered(m_latch));
    static SQLINTEGER value = 7;
    static SQLLEN indicator = 0;
    std::future<SQLRETURN> bound = std::async(std::launch::async,
                                              [sibling]()
                                              {
                                                  return Api().SQLBindParameter(sibling, 1, SQL_PARAM_INPUT,
                                                                                SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                                                &value, 0, &indicator);
                                              });
    EXPECT_EQ(std::future_status::timeout, bound.wait_for(milliseconds(300))) << "the binding went through beside the run";
    EXPECT_FALSE(FakeExecutionLatch::HasEnded(m_latch));
    FakeExecutionLatch::Open(m_latch);
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return ExecDirect(); }));
    ASSERT_EQ(std::future_status::ready, bound.wait_for(HANG_LIMIT)) << "the binding outlived the run";
    EXPECT_EQ(SQL_SUCCESS, bound.get());
    EXPECT_EQ(1, DescriptorCount(explicitApd));
    Api().SQLFreeHandle(SQL_HANDLE_STMT, sibling);
    Api().SQLFreeHandle(SQL_HANDLE_DESC, explicitApd);
}
