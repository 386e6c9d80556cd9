// An application's teardown right after a cancelled execute, while the watchdog's cancel still sends its
// stop request: freeing the statement, disconnecting and freeing the connection and the environment succeed
// whatever the stop request does, and the process survives.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Service/ServiceTestSupport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// From the start of the execute to the watchdog's cancel: the query is polled by then.
const milliseconds CANCEL_DELAY(200);

// The stop request stalls this long in the stalled case; RequestTimeout is well above it, so the
// cancel returns with its answer.
const int STOP_STALL_SECONDS = 4;
const char* const REQUEST_TIMEOUT_KEYS = "RequestTimeout=10;";

// What an application's teardown met: results that are not SQL_SUCCESS, and the longest wait of
// the statement's free for the cancel.
struct Outcome
{
    std::atomic<int> failedSteps{0};
    std::atomic<int> executesNotCancelled{0};
    std::atomic<int> failedCancels{0};
    std::atomic<long long> longestFreeMs{0};
};

void Count(std::atomic<int>& io_counter, bool in_isFailure)
{
    io_counter += in_isFailure ? 1 : 0;
}

// The driver managers read their ini files into buffers of their own: connects of one process
// take turns, as pyodbc's do under its interpreter lock.
std::mutex s_connecting;

// One round on a connection of its own, as pyodbc's cursor.close(); conn.close() does it: the
// statement executes the query on this thread, a watchdog thread cancels it, and at the execute's
// HY008 the statement and the connection are freed at once, while the cancel may still be inside
// the driver.

void ExecuteCancelAndTearDown(SQLHENV in_env, const std::string& in_sql, Outcome& io_outcome)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    {
        std::lock_guard<std::mutex> turn(s_connecting);
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_DBC, in_env, &dbc));
        const std::string text = "DSN=" + DataSourceName() + ";" + REQUEST_TIMEOUT_KEYS + "UseResultsetStreaming=0;";
        ASSERT_TRUE(SQL_SUCCEEDED(Api().SQLDriverConnect(dbc, nullptr,
                                                         reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << ReadDiagRec(SQL_HANDLE_DBC, dbc).m_message;
    }
    ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));

    std::atomic<SQLRETURN> cancelResult{SQL_ERROR};
    std::thread watchdog(
        [&]()
        {
            std::this_thread::sleep_for(CANCEL_DELAY);
            cancelResult = Api().SQLCancel(stmt);
        });
    const SQLRETURN executed =
        Api().SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_sql.c_str())), SQL_NTS);
    const std::string state = ReadDiagRec(SQL_HANDLE_STMT, stmt).m_state;
    Count(io_outcome.executesNotCancelled, (SQL_ERROR != executed) || (("HY008" != state) && ("S1008" != state)));

    const Clock::time_point freeing = Clock::now();
    Count(io_outcome.failedSteps, SQL_SUCCESS != Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
    const long long freeMs =
        std::chrono::duration_cast<milliseconds>(Clock::now() - freeing).count();
    Count(io_outcome.failedSteps, SQL_SUCCESS != Api().SQLDisconnect(dbc));
    Count(io_outcome.failedSteps, SQL_SUCCESS != Api().SQLFreeHandle(SQL_HANDLE_DBC, dbc));
    watchdog.join();
    Count(io_outcome.failedCancels, SQL_SUCCESS != cancelResult.load());
    long long longest = io_outcome.longestFreeMs.load();
    while ((freeMs > longest) && !io_outcome.longestFreeMs.compare_exchange_weak(longest, freeMs))
    {
    }
}

class TeardownServiceTest : public ::testing::Test
{
};

}  // namespace

// Stalled, the stop request keeps the cancel inside the driver for seconds after the execute
// returned; answered at once, the teardown races the cancel's last steps. Several threads of one
// application run the pattern at once, each for some rounds, each on a connection of its own.
TEST_F(TeardownServiceTest, TheTeardownAfterACancelledExecuteSucceedsWhileTheCancelSendsItsStop)
{
    struct Case
    {
        const char* name;
        std::string stopMembers;  // of the query's script
        int applications;
        int rounds;
    };
    const Case cases[] = {
        {"stop stalled",
         R"(, "faults": [{"operation": "StopQueryExecution", "kind": "stall", "seconds": )" +
             std::to_string(STOP_STALL_SECONDS) + R"(, "count": 100}])",
         4, 1},
        {"stop answered at once", "", 4, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sql = LocalDivero::UniqueSql("SELECT n FROM teardown");
        LocalDivero::Script script(LocalDivero::UniqueName("teardown"),
                                   LocalDivero::ScriptedRows(sql, 5, R"("states": [{"state": "RUNNING", "seconds": 30}])" +
                                                                         c.stopMembers));
        Outcome outcome;
        SQLHENV env = SQL_NULL_HENV;
        ASSERT_EQ(SQL_SUCCESS, Api().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        ASSERT_EQ(SQL_SUCCESS,
                  Api().SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        std::vector<std::thread> applications;
        for (int a = 0; a < c.applications; ++a)
        {
            applications.emplace_back(
                [&]()
                {
                    for (int round = 0; round < c.rounds; ++round)
                    {
                        ExecuteCancelAndTearDown(env, sql, outcome);
                    }
                });
        }
        for (std::thread& application : applications)
        {
            application.join();
        }
        // The last connection's free may have unloaded the driver while a cancel was inside it.
        EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_ENV, env));
        EXPECT_EQ(0, outcome.failedSteps.load());
        EXPECT_EQ(0, outcome.executesNotCancelled.load());
        EXPECT_EQ(0, outcome.failedCancels.load());
        // The free waits for the cancel, which waits for its stop request: bounded by the stall
        // here, and by twice RequestTimeout at worst.
        EXPECT_LE(outcome.longestFreeMs.load(), 2 * 10 * 1000);
    }
}
