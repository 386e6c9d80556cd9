// Calls that wait their turn for a connection's or statement's lock or run, racing the cancels, frees and
// disconnects of other threads: every call answers, and no wait outlives the hang check.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;
using Clock = std::chrono::steady_clock;

namespace
{

const auto RACE = std::chrono::milliseconds(2500);
// A hang check, with room for a loaded machine.
const auto BOUND = std::chrono::seconds(120);

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// The handles the threads share: replaced by the thread that frees them (the driver loaded alone only).
struct Shared
{
    std::atomic<SQLHDBC> m_dbc{SQL_NULL_HDBC};
    std::atomic<SQLHSTMT> m_stmt{SQL_NULL_HSTMT};
};

struct Racer
{
    const char* m_name;
    // One round of the racer's calls; each answer goes to in_answer.
    std::function<void(Shared&, const std::function<void(SQLRETURN)>&)> m_round;
    // Calls on a statement another thread calls on (other than SQLCancel), or frees or disconnects of handles
    // that the others use: only the driver loaded alone takes them. A manager reads its own record of a
    // handle another thread frees, and unixODBC frees a statement's records outside its locks as two calls
    // on the statement post theirs (it crashes in its own code).
    bool m_isDirectOnly;
    // A manager also handles a statement's records in its own code as a SQLCancel races the statement's call,
    // outside its lock: unixODBC frees them (it crashes), iODBC frees and allocates them (ThreadSanitizer
    // reports the race inside libiodbc).
    bool m_isBesideManager;
};

void RunAndFetch(Shared& io_shared, const std::function<void(SQLRETURN)>& in_answer)
{
    const SQLHSTMT stmt = io_shared.m_stmt.load();
    in_answer(Api().SQLExecDirect(stmt, Text("UPDATE"), SQL_NTS));
    in_answer(Api().SQLExecDirect(stmt, Text("COLUMNS n INTEGER ROWS 1|2|3|4"), SQL_NTS));
    for (int row = 0; row < 5; ++row)
    {
        const SQLRETURN fetched = Api().SQLFetch(stmt);
        in_answer(fetched);
        if (!SQL_SUCCEEDED(fetched))
        {
            break;
        }
    }
    in_answer(Api().SQLFreeStmt(stmt, SQL_CLOSE));
}

void ConnectionCalls(Shared& io_shared, const std::function<void(SQLRETURN)>& in_answer)
{
    const SQLHDBC dbc = io_shared.m_dbc.load();
    SQLCHAR name[64] = {0};
    in_answer(Api().SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof(name), nullptr));
    in_answer(Api().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                                      SQL_IS_UINTEGER));
    SQLUINTEGER autocommit = 0;
    in_answer(Api().SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, SQL_IS_UINTEGER, nullptr));
}

void StatementCalls(Shared& io_shared, const std::function<void(SQLRETURN)>& in_answer)
{
    const SQLHSTMT stmt = io_shared.m_stmt.load();
    SQLULEN rowNumber = 0;
    in_answer(Api().SQLGetStmtAttr(stmt, SQL_ATTR_ROW_NUMBER, &rowNumber, SQL_IS_UINTEGER, nullptr));
    SQLSMALLINT columns = 0;
    in_answer(Api().SQLNumResultCols(stmt, &columns));
    SQLLEN rows = 0;
    in_answer(Api().SQLRowCount(stmt, &rows));
}

void Cancels(Shared& io_shared, const std::function<void(SQLRETURN)>& in_answer)
{
    in_answer(Api().SQLCancel(io_shared.m_stmt.load()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Frees the statement and allocates the next; now and then disconnects (freeing the statement with it) and
// connects again. A refused teardown (HY010: a call runs) leaves the handles as they were.
void Teardowns(Shared& io_shared, const std::function<void(SQLRETURN)>& in_answer)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const SQLHDBC dbc = io_shared.m_dbc.load();
    static thread_local unsigned s_round = 0;
    if (0 == ++s_round % 4)
    {
        const SQLRETURN disconnected = Api().SQLDisconnect(dbc);
        in_answer(disconnected);
        if (SQL_SUCCESS != disconnected)
        {
            return;
        }
        const std::string text = "DSN=" + DataSourceName() + ";";
        SQLSMALLINT length = 0;
        SQLCHAR out[512] = {0};
        in_answer(Api().SQLDriverConnect(dbc, nullptr, Text(text.c_str()), SQL_NTS, out, sizeof(out), &length,
                                         SQL_DRIVER_NOPROMPT));
    }
    else
    {
        const SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, io_shared.m_stmt.load());
        in_answer(freed);
        if (SQL_SUCCESS != freed)
        {
            return;
        }
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    const SQLRETURN allocated = Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    in_answer(allocated);
    if (SQL_SUCCESS == allocated)
    {
        io_shared.m_stmt.store(stmt);
    }
}

class WaitingTurnConcurrencyTest : public ::testing::Test
{
};

}  // namespace

// A thread runs executions and fetch loops back to back on a statement while others queue beside it for the
// connection's lock (information, attributes), another cancels the statement, and (loaded alone) others queue
// for the statement's lock and run (attributes, result descriptions) and another frees the statement, or
// disconnects, while calls wait their turn on it. Every call answers with a return code of ODBC (SQL_INVALID_HANDLE only where a
// handle was freed), each racer goes round at least once, and all are done within the hang check.
TEST_F(WaitingTurnConcurrencyTest, TurnsRacingCancelsFreesAndDisconnectsAllAnswer)
{
    const std::vector<Racer> racers = {
        {"executions and fetches", RunAndFetch, false, true},
        {"connection calls", ConnectionCalls, false, true},
        {"statement calls", StatementCalls, true, false},
        {"statement calls", StatementCalls, true, false},
        {"cancels", Cancels, false, false},
        {"frees and disconnects", Teardowns, true, false},
    };
    Handles handles;
    handles.Connect();
    Shared shared;
    shared.m_dbc.store(handles.m_dbc);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
    shared.m_stmt.store(stmt);

    const std::set<SQLRETURN> answers = {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR};
    std::atomic<long> strange{0};
    std::atomic<SQLRETURN> firstStrange{SQL_SUCCESS};
    std::atomic<long> unknownHandles{0};
    const Clock::time_point end = Clock::now() + RACE;
    std::vector<std::future<long>> threads;
    for (const Racer& racer : racers)
    {
        if ((racer.m_isDirectOnly && !IsDirect()) || (!racer.m_isBesideManager && !IsDirect()))
        {
            continue;
        }
        threads.push_back(std::async(std::launch::async,
                                     [&, racer]()
                                     {
                                         const std::function<void(SQLRETURN)> answer = [&](SQLRETURN in_result)
                                         {
                                             if (SQL_INVALID_HANDLE == in_result)
                                             {
                                                 ++unknownHandles;
                                             }
                                             else if (0 == answers.count(in_result))
                                             {
                                                 firstStrange.store(in_result);
                                                 ++strange;
                                             }
                                         };
                                         long rounds = 0;
                                         // Each round ends whatever the scheduler does: the waits are bounded
                                         // by the calls ahead, each of which ends by itself.
                                         while (Clock::now() < end)
                                         {
                                             racer.m_round(shared, answer);
                                             ++rounds;
                                         }
                                         return rounds;
                                     }));
    }
    for (std::future<long>& thread : threads)
    {
        if (std::future_status::ready != thread.wait_for(BOUND))
        {
            ADD_FAILURE() << "a call was still inside the driver after the bound";
            std::_Exit(1);
        }
        EXPECT_LT(0, thread.get());
    }
    EXPECT_EQ(0, strange.load()) << "first unexpected answer " << firstStrange.load();
    if (!IsDirect())
    {
        EXPECT_EQ(0, unknownHandles.load()) << "no handle was freed";
    }
    Api().SQLFreeHandle(SQL_HANDLE_STMT, shared.m_stmt.load());
}
