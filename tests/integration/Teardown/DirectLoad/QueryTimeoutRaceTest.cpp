// A query timeout that fires while other threads cancel the statement and free it, round after round, at
// times around the deadline: while the query is polled and while its start is still under way,
// synchronous and asynchronous. Every call answers within the hang check; the execute ends with HYT00 or
// HY008, never with another record and never on a freed statement; a free that meets the run is refused;
// every round's query is stopped at the service; the driver serves the next connection. Only the driver
// alone lets an application call on a handle that another thread may have freed.
#include "fakes/ServiceClients/LocalDivero.h"
#include "integration/Support/OdbcApi.h"
#include "integration/Teardown/TeardownSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace InterfaceTest;

namespace
{

const SQLULEN TIMEOUT_SECONDS = 1;
// The rounds of each connection go on while this lasts, and at least MIN_ROUNDS run.
const milliseconds ROUNDS_FOR(8000);
const int MIN_ROUNDS = 4;
const int CONNECTIONS = 3;
// Each call of a round answers within this: a hang check with room for a loaded machine (a stop's
// requests end within twice the request timeout).
const milliseconds HANG_LIMIT(45000);
const std::string KEYS = "ConnectionTest=0;RequestTimeout=5;";

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

// What the service does with a round's query: keeps it RUNNING, or answers its start late as well, so that
// the deadline meets the start under way.
struct Hold
{
    const char* name;
    const char* members;
};
const Hold HOLDS[] = {
    {"polled", R"("states": [{"state": "RUNNING"}])"},
    {"started late",
     R"("states": [{"state": "RUNNING"}], "response_delay_seconds": {"StartQueryExecution": 1.5})"},
};

// The first record of the statement as the run's own thread reads it when the run has returned: "" when
// a cancel that came after the run had already cleared it, or the statement is gone.
std::string FirstState(SQLHSTMT in_stmt)
{
    const DiagRecord record = ReadDiagRec(SQL_HANDLE_STMT, in_stmt);
    return SQL_SUCCEEDED(record.m_result) ? record.m_state : std::string();
}

class QueryTimeoutRaceTest : public ::testing::Test
{
protected:
    const std::string m_basePath = "/" + LocalDivero::UniqueName("timeoutrace");

    // The stop requests of this test's connection.
    std::size_t Stops() const
    {
        return LocalDivero::LoggedAt(m_basePath + "/", "ZazireDivero.StopQueryExecution").size();
    }
};

// One connection's rounds, each on a new statement, until in_end (at least MIN_ROUNDS); what each round
// ended with, counted into io_outcomes.
void RunRounds(const std::string& in_keys, const std::string& in_tag, const std::string& in_worker,
               unsigned in_seed, Clock::time_point in_end, std::map<std::string, int>& io_outcomes)
{
    Handles handles;
    handles.Connect(in_keys);
    std::mt19937 random(in_seed);
    // The cancel and the free come anywhere from before the deadline to after it, most near it.
    std::uniform_int_distribution<int> around(700, 1400);
    for (int round = 0; (round < MIN_ROUNDS) || (Clock::now() < in_end); ++round)
    {
        const Hold& hold = HOLDS[round % 2];
        const bool isAsynchronous = (0 != (round / 2) % 2);
        SCOPED_TRACE(std::string(hold.name) + (isAsynchronous ? ", asynchronous" : ", synchronous") +
                     ", round " + std::to_string(round));
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if ((SQL_SUCCESS != Api().SQLAllocHandle(SQL_HANDLE_STMT, handles.m_dbc, &stmt)) ||
            (SQL_SUCCESS != Api().SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                                                 reinterpret_cast<SQLPOINTER>(TIMEOUT_SECONDS), 0)) ||
            (isAsynchronous &&
             (SQL_SUCCESS != Api().SQLSetStmtAttr(stmt, SQL_ATTR_ASYNC_ENABLE,
                                                  reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0))))
        {
            ADD_FAILURE() << "the round's statement could not be set up";
            return;
        }
        const std::string sql =
            "SELECT 1 -- " + in_tag + "-" + hold.name + "-" + in_worker + "-" + std::to_string(round);
        const milliseconds cancelAt(around(random));
        const milliseconds freeAt(around(random));
        const auto runState = std::make_shared<std::string>();
        const Clock::time_point started = Clock::now();

        BoundedCall run(
            [stmt, sql, runState]()
            {
                const SQLRETURN result =
                    Poll([stmt, &sql]() { return Api().SQLExecDirect(stmt, Text(sql), SQL_NTS); });
                *runState = FirstState(stmt);
                return result;
            });
        BoundedCall cancel(
            [stmt, started, cancelAt]()
            {
                std::this_thread::sleep_until(started + cancelAt);
                return Api().SQLCancel(stmt);
            });
        BoundedCall free(
            [stmt, started, freeAt]()
            {
                std::this_thread::sleep_until(started + freeAt);
                return Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            });
        for (BoundedCall* call : {&run, &cancel, &free})
        {
            if (!call->WaitFor(HANG_LIMIT))
            {
                std::fprintf(stderr, "FAILED: a call of the round never returned\n");
                DumpThreadStacks("ending the process");
                std::_Exit(1);
            }
        }
        const bool wasFreed = (SQL_SUCCESS == free.Result());
        EXPECT_EQ(SQL_ERROR, run.Result()) << "the run ended on its statement, freed or not";
        const std::string state = *runState;
        EXPECT_TRUE(("HYT00" == state) || ("HY008" == state) || state.empty()) << state;
        ++io_outcomes[state.empty() ? "record cleared by a later call" : state];
        EXPECT_TRUE((SQL_SUCCESS == cancel.Result()) || (wasFreed && (SQL_INVALID_HANDLE == cancel.Result())))
            << cancel.Result();
        ++io_outcomes["rounds"];
        if (!wasFreed)
        {
            EXPECT_EQ(SQL_ERROR, free.Result());
            ++io_outcomes["free refused"];
            EXPECT_EQ(SQL_SUCCESS, Api().SQLFreeHandle(SQL_HANDLE_STMT, stmt));
        }
    }
}

}  // namespace

// Several connections at once, so that rounds of different statements overlap too.
TEST_F(QueryTimeoutRaceTest, ATimeoutRacingACancelAndAFreeEndsEveryCallAndStopsEveryQuery)
{
    const std::string tag = LocalDivero::UniqueName("timeoutrace");
    std::vector<std::unique_ptr<LocalDivero::Script>> scripts;
    for (const Hold& hold : HOLDS)
    {
        scripts.emplace_back(new LocalDivero::Script(
            LocalDivero::UniqueName("timeoutrace"),
            R"({"pattern": ")" + tag + "-" + std::string(hold.name) + R"(", )" + hold.members + "}"));
    }
    const std::string keys = KEYS + "EndpointOverride=" + LocalDivero::Get().endpoint + m_basePath + ";";
    const Clock::time_point end = Clock::now() + ROUNDS_FOR;
    std::vector<std::map<std::string, int>> outcomes(CONNECTIONS);
    std::vector<std::thread> workers;
    const unsigned seed = static_cast<unsigned>(std::random_device()());
    for (int i = 0; i < CONNECTIONS; ++i)
    {
        workers.emplace_back([&, i]()
                             { RunRounds(keys, tag, std::to_string(i), seed + i, end, outcomes[i]); });
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    std::map<std::string, int> total;
    for (const auto& each : outcomes)
    {
        for (const auto& outcome : each)
        {
            total[outcome.first] += outcome.second;
        }
    }
    std::printf("seed %u:", seed);
    for (const auto& outcome : total)
    {
        std::printf(" %s %d;", outcome.first.c_str(), outcome.second);
    }
    std::printf(" %zu stops sent\n", Stops());
    EXPECT_GE(Stops(), static_cast<std::size_t>(total["rounds"])) << "every round's query was stopped";
    // The cancel comes before the deadline in fewer than half of the rounds.
    EXPECT_LT(0, total["HYT00"]) << "the timeout ended no round";
    ExpectANewConnectionToQuery(KEYS);
}
