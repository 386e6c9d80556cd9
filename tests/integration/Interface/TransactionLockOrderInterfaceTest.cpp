// The end of a transaction meets the calls on the connection's statements: every path takes the
// connection's locks in one order, so no two calls wait for each other (ThreadSanitizer reports an
// order that two paths take the other way round even when the threads did not meet this time).
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

SQLPOINTER Autocommit(SQLULEN in_value)
{
    return reinterpret_cast<SQLPOINTER>(in_value);
}

// The ways an application ends the transaction that an execute opened with autocommit off: both
// close what the commit or rollback ends on every statement of the connection.
struct TransactionEnd
{
    const char* m_name;
    std::function<SQLRETURN(SQLHDBC)> m_end;
};

const std::vector<TransactionEnd>& TransactionEnds()
{
    static const std::vector<TransactionEnd> s_ends = {
        {"SQLEndTran(COMMIT)", [](SQLHDBC in_dbc) { return Api().SQLEndTran(SQL_HANDLE_DBC, in_dbc, SQL_COMMIT); }},
        {"SQLEndTran(ROLLBACK)",
         [](SQLHDBC in_dbc) { return Api().SQLEndTran(SQL_HANDLE_DBC, in_dbc, SQL_ROLLBACK); }},
        {"SQLSetConnectAttr(AUTOCOMMIT on)",
         [](SQLHDBC in_dbc)
         {
             const SQLRETURN on = Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, Autocommit(SQL_AUTOCOMMIT_ON), 0);
             const SQLRETURN off =
                 Api().SQLSetConnectAttr(in_dbc, SQL_ATTR_AUTOCOMMIT, Autocommit(SQL_AUTOCOMMIT_OFF), 0);
             return (SQL_SUCCESS == on) ? off : on;
         }},
    };
    return s_ends;
}

class TransactionLockOrderConcurrencyTest : public ::testing::Test
{
protected:
    // The rows and transactions are the process's: the next test finds none again.
    void TearDown() override
    {
        Handles reset;
        reset.Connect("FakeRows=;FakeTransactions=N;");
    }
};

}  // namespace

// One thread opens a transaction and a cursor on its statement and ends the transaction, each way in
// turn; another allocates a statement, executes a query on it (which opens a cursor, and a transaction
// when none is open), asks the connection's autocommit and state, and frees the statement; a third
// fetches from a statement of its own and closes its cursor. Every call answers, none waits past its
// bound, and the transaction and cursor bookkeeping ends where it began: a disconnect goes through.
TEST_F(TransactionLockOrderConcurrencyTest, EndingTransactionsMeetsAllocationsAndStatementCallsInOneLockOrder)
{
    if ("iODBC" == ManagerName())
    {
        // iODBC refuses a call on a connection itself (S1010) while a call on one of its statements runs:
        // the calls do not meet in the driver.
        GTEST_SKIP() << "iODBC keeps a connection's calls apart itself";
    }
    const int ROUNDS = 300;
    const auto BOUND = std::chrono::seconds(60);
    Handles handles;
    handles.Connect("FakeRows=a,1|b,2|c,3;FakeTransactions=Y;");
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetConnectAttr(handles.m_dbc, SQL_ATTR_AUTOCOMMIT, Autocommit(SQL_AUTOCOMMIT_OFF), 0));
    SQLHSTMT ender = SQL_NULL_HSTMT;
    SQLHSTMT fetcher = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &ender));
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &fetcher));

    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    std::vector<std::string> firstFailure(3);
    auto expect = [&](int in_thread, const char* in_call, SQLRETURN in_result, bool in_isNoDataAnswer)
    {
        if (SQL_SUCCEEDED(in_result) || (in_isNoDataAnswer && (SQL_NO_DATA == in_result)))
        {
            return;
        }
        if (0 == failures++)
        {
            firstFailure[in_thread] = std::string(in_call) + " answered " + std::to_string(in_result);
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(
        [&]()
        {
            for (int round = 0; round < ROUNDS; ++round)
            {
                expect(0, "SQLExecDirect", Api().SQLExecDirect(ender, Text("SELECT rows"), SQL_NTS), false);
                const TransactionEnd& end = TransactionEnds()[round % TransactionEnds().size()];
                const SQLRETURN ended = end.m_end(handles.m_dbc);
                const std::string state = (SQL_ERROR == ended) ? ReadDiagRec(SQL_HANDLE_DBC, handles.m_dbc).m_state : "";
                expect(0, (std::string(end.m_name) + " " + state).c_str(), ended, false);
                expect(0, "SQLFreeStmt(CLOSE)", Api().SQLFreeStmt(ender, SQL_CLOSE), false);
            }
            ++done;
        });
    threads.emplace_back(
        [&]()
        {
            for (int round = 0; round < ROUNDS; ++round)
            {
                SQLHSTMT stmt = SQL_NULL_HSTMT;
                const SQLRETURN allocated = Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt);
                expect(1, "SQLAllocHandle(STMT)", allocated, false);
                if (!SQL_SUCCEEDED(allocated))
                {
                    break;
                }
                expect(1, "SQLExecDirect", Api().SQLExecDirect(stmt, Text("SELECT rows"), SQL_NTS), false);
                SQLUINTEGER autocommit = 0;
                expect(1, "SQLGetConnectAttr(AUTOCOMMIT)",
                       Api().SQLGetConnectAttr(handles.m_dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), false);
                expect(1, "SQLFreeHandle(STMT)", Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt), false);
            }
            ++done;
        });
    threads.emplace_back(
        [&]()
        {
            for (int round = 0; round < ROUNDS; ++round)
            {
                expect(2, "SQLExecDirect", Api().SQLExecDirect(fetcher, Text("SELECT rows"), SQL_NTS), false);
                SQLRETURN fetched = SQL_SUCCESS;
                for (int row = 0; SQL_SUCCEEDED(fetched) && (row < 5); ++row)
                {
                    fetched = Api().SQLFetch(fetcher);
                }
                // A commit on the other thread may have closed the cursor meanwhile (24000).
                (void)fetched;
                expect(2, "SQLFreeStmt(CLOSE)", Api().SQLFreeStmt(fetcher, SQL_CLOSE), false);
            }
            ++done;
        });

    const auto start = std::chrono::steady_clock::now();
    while ((done.load() < static_cast<int>(threads.size())) && (std::chrono::steady_clock::now() - start < BOUND))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (done.load() < static_cast<int>(threads.size()))
    {
        // The threads wait for each other inside the driver: nothing could join them.
        ADD_FAILURE() << "the threads were still inside the driver after " << elapsed << " ms";
        std::_Exit(1);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::printf("transaction lock order: %d rounds on 3 threads in %lld ms\n", ROUNDS, elapsed);
    EXPECT_EQ(0, failures.load()) << firstFailure[0] << firstFailure[1] << firstFailure[2];
    EXPECT_EQ(SQL_SUCCESS, Api().SQLEndTran(SQL_HANDLE_DBC, handles.m_dbc, SQL_COMMIT));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, ender));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, fetcher));
    EXPECT_EQ(SQL_SUCCESS, Api().SQLDisconnect(handles.m_dbc));
    handles.m_isConnected = false;
}

// A statement in the middle of need data refuses the end of its connection's transaction (HY010) and
// goes on to its execution afterwards, whichever way the application tries to end the transaction.
TEST_F(TransactionLockOrderConcurrencyTest, AStatementThatNeedsDataRefusesTheEndOfItsTransaction)
{
    Handles handles;
    handles.Connect("FakeTransactions=Y;");
    ASSERT_EQ(SQL_SUCCESS,
              Api().SQLSetConnectAttr(handles.m_dbc, SQL_ATTR_AUTOCOMMIT, Autocommit(SQL_AUTOCOMMIT_OFF), 0));
    for (const TransactionEnd& end : TransactionEnds())
    {
        SCOPED_TRACE(end.m_name);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        char value[20] = "abc";
        SQLLEN indicator = SQL_DATA_AT_EXEC;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, value,
                                                      sizeof(value), &indicator));
        ASSERT_EQ(SQL_NEED_DATA, Api().SQLExecDirect(stmt, Text("PARAMS IN VARCHAR(20)"), SQL_NTS));
        EXPECT_EQ(SQL_ERROR, end.m_end(handles.m_dbc));
        const std::string state = ReadDiagRec(SQL_HANDLE_DBC, handles.m_dbc).m_state;
        // iODBC may answer its own in the ODBC 2 form.
        EXPECT_TRUE(("HY010" == state) || ("S1010" == state)) << state;
        SQLPOINTER token = nullptr;
        EXPECT_EQ(SQL_NEED_DATA, Api().SQLParamData(stmt, &token));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLPutData(stmt, value, 3));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLParamData(stmt, &token));
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    }
    EXPECT_EQ(SQL_SUCCESS, Api().SQLEndTran(SQL_HANDLE_DBC, handles.m_dbc, SQL_COMMIT));
}
