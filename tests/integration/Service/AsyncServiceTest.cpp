// Asynchronous execution of the Divero driver through a driver manager: polling to the rows, a cancel of a
// query held RUNNING, sequence errors meanwhile.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

// Drives a statement with SQL_ATTR_ASYNC_ENABLE on, where a call may answer SQL_STILL_EXECUTING
// and is then made again, with the same arguments, until its real code comes. SetUp turns the mode
// on, and the tests wrap a repeated call in a lambda for Poll. For the cancel and sequence-error
// tests, HeldQuery first installs a script that keeps one query RUNNING, and ExpectStillExecuting
// shows that it stays so before the statement is disturbed. A held query has to be cancelled and
// polled to its SQL_ERROR before the statement can run another.
class AsyncServiceTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        // The mode is an attribute of the statement, so the base's set-up has to come first.
        ServiceTest::SetUp();
        SetAttr(SQL_ATTR_ASYNC_ENABLE, SQL_ASYNC_ENABLE_ON);
    }

    // A query the local service keeps RUNNING until it is stopped.
    std::string HeldQuery()
    {
        // The script picks its query by this text; a text shared with another test's query would
        // hold that one as well.
        const std::string sql = LocalDivero::UniqueSql("SELECT 1");
        m_script.reset(
            new LocalDivero::Script(LocalDivero::UniqueName("held"),
                                    R"({"match": ")" + sql + R"(", "states": [{"state": "RUNNING"}]})"));
        return sql;
    }

    // The call answers SQL_STILL_EXECUTING every time for a while.
    template <typename Call>
    void ExpectStillExecuting(Call in_call)
    {
        // The first round starts the query and the later ones poll it: 20 rounds with a pause of
        // 10 ms watch it for at least 200 ms.
        for (int i = 0; i < 20; ++i)
        {
            ASSERT_EQ(SQL_STILL_EXECUTING, in_call()) << Record().m_message;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Kept in the fixture because HeldQuery returns before the query is sent; a local script would
    // be destroyed by then.
    std::unique_ptr<LocalDivero::Script> m_script;
};

TEST_F(AsyncServiceTest, AQueryAndItsRowsetsArePolledToTheirResults)
{
    const std::string sql = "SELECT n FROM numbers WHERE n <= 15 ORDER BY n";
    SQLULEN fetched = 0;
    SQLBIGINT numbers[10];
    // Fifteen rows in rowsets of ten come as 10 and 5, the counts the loop below expects.
    SetAttr(SQL_ATTR_ROW_ARRAY_SIZE, 10);
    SetPointerAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    ASSERT_EQ(SQL_SUCCESS, Api().SQLBindCol(m_stmt, 1, SQL_C_SBIGINT, numbers, 0, nullptr));
    // The service keeps every query QUEUED, then RUNNING, for a while.
    ASSERT_EQ(SQL_STILL_EXECUTING, ExecDirect(sql));
    // Making the same call again polls the execution already under way; it does not start a second
    // one.
    ASSERT_EQ(SQL_SUCCESS, Poll([&]() { return ExecDirect(sql); })) << Record().m_message;
    // Runs on across the rowsets: 1 to 10 in the first, 11 to 15 in the second.
    SQLBIGINT next = 1;
    for (SQLULEN expected : {10u, 5u})
    {
        ASSERT_EQ(SQL_SUCCESS, Poll([&]() { return Api().SQLFetch(m_stmt); })) << Record().m_message;
        ASSERT_EQ(expected, fetched);
        for (SQLULEN i = 0; i < expected; ++i)
        {
            EXPECT_EQ(next++, numbers[i]);
        }
    }
    EXPECT_EQ(SQL_NO_DATA, Poll([&]() { return Api().SQLFetch(m_stmt); }));
}

TEST_F(AsyncServiceTest, AStatementFetchedToTheEndIsClosedAndRunsAgain)
{
    const std::string sql = "SELECT id FROM sample ORDER BY id";
    std::vector<SQLINTEGER> first;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(SQL_SUCCESS, Poll([&]() { return ExecDirect(sql); })) << Record().m_message;
        std::vector<SQLINTEGER> ids;
        SQLRETURN result = SQL_SUCCESS;
        // The code that ends the loop is kept, so that a failed fetch is told from the end of the
        // rows below.
        while (SQL_SUCCESS == (result = Poll([&]() { return Api().SQLFetch(m_stmt); })))
        {
            SQLINTEGER id = 0;
            ASSERT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &id, 0, nullptr));
            ids.push_back(id);
        }
        ASSERT_EQ(SQL_NO_DATA, result) << Record().m_message;
        // The cursor stays open after SQL_NO_DATA; without this close the next round's execution
        // would meet an open cursor.
        ASSERT_EQ(SQL_SUCCESS, Api().SQLFreeStmt(m_stmt, SQL_CLOSE)) << Record().m_state;
        if (0 == round)
        {
            // The first round sets the ids that the two later rounds have to repeat.
            first = ids;
            EXPECT_EQ(3u, first.size());
        }
        EXPECT_EQ(first, ids);
    }
}

TEST_F(AsyncServiceTest, ACancelFromAnotherThreadStopsAQueryHeldRunning)
{
    const std::string sql = HeldQuery();
    ExpectStillExecuting([&]() { return ExecDirect(sql); });
    // The application keeps polling while another thread cancels.
    std::future<SQLRETURN> cancel = std::async(std::launch::async,
                                               [this]()
                                               {
                                                   // The pause lets the main thread get into its
                                                   // polling, so that the cancel meets a statement in
                                                   // use.
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                   return Api().SQLCancel(m_stmt);
                                               });
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return ExecDirect(sql); }));
    ASSERT_EQ(std::future_status::ready, cancel.wait_for(std::chrono::seconds(10)));
    // The cancel's own success only says that the request was taken; that the query ended shows in
    // the poll's SQL_ERROR.
    EXPECT_EQ(SQL_SUCCESS, cancel.get());
    ExpectState("HY008");
    // The statement runs the next query.
    const std::string next = "SELECT 2";
    EXPECT_EQ(SQL_SUCCESS, Poll([&]() { return ExecDirect(next); })) << Record().m_message;
    SQLINTEGER value = 0;
    ASSERT_EQ(SQL_SUCCESS, Poll([&]() { return Api().SQLFetch(m_stmt); }));
    // Data is read on the calling thread, never as a task.
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 1, SQL_C_SLONG, &value, 0, nullptr));
    // The held query selects 1, so a 2 can only be the new query's row.
    EXPECT_EQ(2, value);
}

TEST_F(AsyncServiceTest, AFailingQueryGivesItsRecordOnThePoll)
{
    const std::string sql = "SELECT * FROM no_such_table";
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return ExecDirect(sql); }));
    const DiagRecord record = Record();
    // This is the code of reading the record, not of the query: it says that a record was there.
    EXPECT_EQ(SQL_SUCCESS, record.m_result);
    EXPECT_NE(std::string::npos, record.m_message.find("no_such_table")) << record.m_message;
    // Repeated polls must not pile up records: one failure leaves one.
    EXPECT_EQ(1, DiagRecordCount(SQL_HANDLE_STMT, m_stmt));
}

TEST_F(AsyncServiceTest, TablesIsPolledToItsRows)
{
    const auto tables = [this]()
    { return Api().SQLTables(m_stmt, nullptr, 0, Text("sales"), SQL_NTS, Text("%"), SQL_NTS, nullptr, 0); };
    ASSERT_EQ(SQL_SUCCESS, Poll(tables)) << Record().m_message;
    ASSERT_EQ(SQL_SUCCESS, Poll([this]() { return Api().SQLFetch(m_stmt); }));
    SQLCHAR table[64] = {0};
    SQLLEN length = 0;
    EXPECT_EQ(SQL_SUCCESS, Api().SQLGetData(m_stmt, 3, SQL_C_CHAR, table, sizeof(table), &length));
    EXPECT_STREQ("orders", reinterpret_cast<char*>(table));
    // The schema sales holds one table, so the second fetch is already the end.
    EXPECT_EQ(SQL_NO_DATA, Poll([this]() { return Api().SQLFetch(m_stmt); }));
}

TEST_F(AsyncServiceTest, OtherFunctionsWhileAQueryRunsAreSequenceErrors)
{
    const std::string sql = HeldQuery();
    ExpectStillExecuting([&]() { return ExecDirect(sql); });
    EXPECT_EQ(SQL_ERROR, Api().SQLPrepare(m_stmt, Text("SELECT 3"), SQL_NTS));
    ExpectState("HY010");
    EXPECT_EQ(SQL_ERROR,
              Api().SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0));
    ExpectState("HY010");
    // The connection cannot close while one of its statements is executing; the record is on the
    // connection handle, not on the statement.
    EXPECT_EQ(SQL_ERROR, Api().SQLDisconnect(m_handles.m_dbc));
    const std::string state = ReadDiagRec(SQL_HANDLE_DBC, m_handles.m_dbc).m_state;
    // HY010 is the ODBC 3 state for a sequence error and S1010 its ODBC 2 form; either is
    // accepted.
    EXPECT_TRUE(("HY010" == state) || ("S1010" == state)) << state;
    if ("unixODBC" == ManagerName())
    {
        // iODBC lets its own statement handle go whatever the driver answers.
        EXPECT_EQ(SQL_ERROR, Api().SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
        ExpectState("HY010");
    }
    EXPECT_EQ(SQL_STILL_EXECUTING, ExecDirect(sql)) << "the refusals leave the query running";
    EXPECT_EQ(SQL_SUCCESS, Api().SQLCancel(m_stmt));
    // The cancel only asks for the end, so the call is polled until it reports it and the
    // statement is idle again.
    EXPECT_EQ(SQL_ERROR, Poll([&]() { return ExecDirect(sql); }));
}

}  // namespace
