// Calls on a statement racing the free of its handle: each runs on the live statement or finds no handle.
#include "integration/Support/OdbcApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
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

// The calls that race the free, each as ODBC allows it from another thread
// (SQLCancel) or as an application bug makes it (the others).
struct RacingCall
{
    const char* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
};

const std::vector<RacingCall>& RacingCalls()
{
    static const std::vector<RacingCall> s_calls = {
        {"SQLCancel", [](SQLHSTMT in_stmt) { return Api().SQLCancel(in_stmt); }},
        {"SQLGetDiagRec",
         [](SQLHSTMT in_stmt)
         {
             SQLCHAR state[6] = {0};
             SQLCHAR message[256] = {0};
             SQLINTEGER native = 0;
             SQLSMALLINT length = 0;
             return Api().SQLGetDiagRec(SQL_HANDLE_STMT, in_stmt, 1, state, &native, message, sizeof(message),
                                        &length);
         }},
        {"SQLFetch", [](SQLHSTMT in_stmt) { return Api().SQLFetch(in_stmt); }},
        {"SQLGetData",
         [](SQLHSTMT in_stmt)
         {
             char cell[32] = {0};
             SQLLEN length = 0;
             return Api().SQLGetData(in_stmt, 1, SQL_C_CHAR, cell, sizeof(cell), &length);
         }},
    };
    return s_calls;
}

// Loaded directly, the driver meets all four. A driver manager uses its own
// structure of the statement after checking the handle and before passing the
// call on, so only the call that ODBC allows from another thread reaches the
// driver there safely: unixODBC itself fails on the others.
std::vector<RacingCall> CallsToRace()
{
    if (IsDirect())
    {
        return RacingCalls();
    }
    return {RacingCalls().front()};
}

bool IsAnAnswer(SQLRETURN in_result)
{
    static const std::set<SQLRETURN> s_answers = {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR,
                                                  SQL_INVALID_HANDLE};
    return 0 != s_answers.count(in_result);
}

// Rows enough that a fetching thread is still busy when the free comes.
std::string ManyRows()
{
    std::string rows = "FakeRows=";
    for (int i = 0; i < 200; ++i)
    {
        rows += std::string((0 == i) ? "" : "|") + "row" + std::to_string(i) + "," + std::to_string(i);
    }
    return rows + ";";
}

class HandleLifetimeTest : public ::testing::Test
{
protected:
    // The rows are the process's: the next test finds none again.
    void TearDown() override
    {
        Handles reset;
        reset.Connect("FakeRows=;");
    }
};

}  // namespace

// Two threads call the racing functions in turn on a statement with an open
// cursor while a third frees it after a varying number of their calls: the
// free succeeds (waiting for a cancel still running) or, when it meets a fetch
// or a read of data, answers HY010 and succeeds when made again; every call
// answers (SQL_INVALID_HANDLE once the handle is gone), and the process survives.
TEST_F(HandleLifetimeTest, CallsRacingTheFreeOfTheirStatementRunOrFindNoHandle)
{
    if ("unixODBC" == ManagerName())
    {
        // unixODBC's SQLCancel reads its own record of the statement without the statement's lock, so
        // one racing the manager's free of that record crashes inside the manager (about one run in
        // fifteen), whatever the driver does.
        GTEST_SKIP() << "unixODBC's own SQLCancel races its own SQLFreeHandle";
    }
    const int ROUNDS = 150;
    const int RACERS = 2;
    Handles handles;
    handles.Connect(ManyRows());
    int failedFrees = 0;
    int refusedFrees = 0;
    int strangeAnswers = 0;
    int answeredAfterTheFree = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt));
        ASSERT_EQ(SQL_SUCCESS, Api().SQLExecDirect(stmt, Text("SELECT rows"), SQL_NTS));
        std::atomic<int> calls{0};
        std::atomic<bool> isFreed{false};
        std::atomic<int> strange{0};
        std::atomic<int> afterFree{0};
        std::vector<std::thread> racers;
        for (int racer = 0; racer < RACERS; ++racer)
        {
            racers.emplace_back(
                [&, racer]()
                {
                    const std::vector<RacingCall> table = CallsToRace();
                    for (std::size_t i = racer;; ++i)
                    {
                        const bool wasFreed = isFreed.load();
                        const SQLRETURN result = table[i % table.size()].call(stmt);
                        ++calls;
                        strange += IsAnAnswer(result) ? 0 : 1;
                        if (wasFreed)
                        {
                            afterFree += (SQL_INVALID_HANDLE == result) ? 0 : 1;
                            return;
                        }
                    }
                });
        }
        // Anywhere from before the first call to well into the fetching.
        const int callsBeforeTheFree = round % 24;
        while (calls.load() < callsBeforeTheFree)
        {
            std::this_thread::yield();
        }
        // A free that meets a fetch or a read of data on the statement answers HY010 and changes
        // nothing; it is made again until it meets none. (The racers' own calls replace its record
        // at once, so the state is not read here.)
        SQLRETURN freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        for (int again = 0; (SQL_ERROR == freed) && (again < 100000); ++again)
        {
            ++refusedFrees;
            std::this_thread::yield();
            freed = Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        failedFrees += (SQL_SUCCESS == freed) ? 0 : 1;
        isFreed = true;
        for (std::thread& racer : racers)
        {
            racer.join();
        }
        strangeAnswers += strange.load();
        answeredAfterTheFree += afterFree.load();
    }
    EXPECT_EQ(0, failedFrees);
    RecordProperty("refusedFrees", refusedFrees);
    EXPECT_EQ(0, strangeAnswers);
    EXPECT_EQ(0, answeredAfterTheFree) << "a call made after the free returned reached a statement";
}
